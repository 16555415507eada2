// Names of the exported recipes: unique once case, accents and punctuation are folded away;
// "Untitled" and where the recipe came from; folder names that stay inside DIR.
#include "export/recipe_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recipesort {
namespace {

// Every claim in these tests shares this origin. It enters a name only when the title is blank, so
// it cannot by itself keep two names apart.
const RecordOrigin kOrigin{"CAPTURE.TXT", 42};

struct CollisionCase {
  const char* what;
  std::vector<std::string> titles;
  std::vector<std::string> names;
};

class NameCollisionTest : public ::testing::TestWithParam<CollisionCase> {};

// One RecipeNames takes all the titles of a row, because the names already given are what a later
// title collides with. Order matters: the first claim keeps its title and later ones get the
// number.
TEST_P(NameCollisionTest, LaterNamesGetANumber) {
  const CollisionCase& row = GetParam();
  RecipeNames names;
  std::vector<std::string> given;
  for (const std::string& title : row.titles) given.push_back(names.Claim(title, kOrigin).name);
  EXPECT_EQ(given, row.names) << row.what;
}

// In the numbered-form case the third title would become "Apple Pie (2)", which is taken, so
// counting goes on to (3). The accented literals are split before the final "e" because a hex
// escape takes in every hex digit that follows, and "\xA9e" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Collisions, NameCollisionTest,
    ::testing::Values(
        CollisionCase{"the same title",
                      {"Apple Pie", "Apple Pie", "Apple Pie"},
                      {"Apple Pie", "Apple Pie (2)", "Apple Pie (3)"}},
        CollisionCase{"by letter case", {"Apple Pie", "APPLE PIE"}, {"Apple Pie", "APPLE PIE (2)"}},
        CollisionCase{
            "by punctuation", {"Apple-Pie!", "apple pie"}, {"Apple-Pie!", "apple pie (2)"}},
        CollisionCase{"by accents",
                      {"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                       "e",
                       "creme-brulee"},
                      {"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                       "e",
                       "creme-brulee (2)"}},
        CollisionCase{"a title that is the numbered form of another",
                      {"Apple Pie (2)", "Apple Pie", "Apple Pie"},
                      {"Apple Pie (2)", "Apple Pie", "Apple Pie (3)"}},
        CollisionCase{"different titles", {"Apple Pie", "Apple Tart"}, {"Apple Pie", "Apple Tart"}},
        CollisionCase{"blanks at the ends", {"  Soup  ", "Soup"}, {"Soup", "Soup (2)"}}));

// Blanks alone count as no title. The second claim has the same file and line, so even the
// fallback name needs a number.
TEST(RecipeNamesTest, UntitledNamesWhereTheRecipeCameFrom) {
  RecipeNames names;
  EXPECT_EQ(names.Claim("   ", kOrigin).name, "Untitled (CAPTURE.TXT, line 42)");
  EXPECT_EQ(names.Claim("", kOrigin).name, "Untitled (CAPTURE.TXT, line 42) (2)");
}

// The export puts a file recipes.json in DIR, so a recipe of that title needs another folder name.
// Reserve has to come before the claims it is to affect.
TEST(RecipeNamesTest, ReservedNamesAreNeverFolders) {
  RecipeNames names;
  names.Reserve("recipes.json");
  EXPECT_EQ(names.Claim("recipes.json", kOrigin).folder, "recipes.json (2)");
}

struct FolderCase {
  const char* what;
  std::string title;
  std::string folder;
};

class FolderNameTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(FolderNameTest, StaysOneSafeComponent) {
  const FolderCase& row = GetParam();
  EXPECT_EQ(FolderNameOf(row.title), row.folder) << row.what;
}

// In "../../etc" each slash becomes a hyphen and each leading dot an underscore, giving
// "__-..-etc". The inner dots may stay, since they are no longer a path component of their own.
// The bytes C2 85 are one control character in UTF-8 and go together.
INSTANTIATE_TEST_SUITE_P(
    Titles, FolderNameTest,
    ::testing::Values(FolderCase{"a slash", "Salt/Pepper Mix", "Salt-Pepper Mix"},
                      FolderCase{"a climb out of DIR", "../../etc", "__-..-etc"},
                      FolderCase{"dot", ".", "_"}, FolderCase{"dot dot", "..", "__"},
                      FolderCase{"a hidden name", ".profile", "_profile"},
                      FolderCase{"a backslash", "a\\b", "a-b"},
                      FolderCase{"control characters",
                                 std::string("a\x01"
                                             "b\x7F"
                                             "c\xC2\x85"
                                             "d"),
                                 "abcd"},
                      FolderCase{"nothing left", std::string("\x01\x02"), "Untitled"}));

TEST(FolderNameTest, LongNameCutAtACharactersEndWithin200Bytes) {
  std::string title;
  for (int i = 0; i < 5000; ++i) title += "\xC3\xA9";  // 10,000 bytes of e acute
  // The one-byte "x" makes the limit fall inside a character: 1 + 99 * 2 is 199, and a hundredth e
  // acute would end at 201.
  title = "x" + title;
  const std::string folder = FolderNameOf(title);
  EXPECT_EQ(folder.size(), 199u);  // one byte and 99 two-byte characters
  RecipeNames names;
  (void)names.Claim(title, kOrigin);
  const RecipeName second = names.Claim(title, kOrigin);
  // The number has to fit within the limit too, so the stem is cut further to make room for it,
  // while the name keeps the whole title.
  EXPECT_LE(second.folder.size(), kLongestFolderName);
  EXPECT_TRUE(second.folder.ends_with(" (2)"));
  EXPECT_EQ(second.name, title + " (2)");
}

// The two titles differ only in their 301st character, so the names are distinct but both folders
// are cut to the same 200 letters. Folders therefore need a collision check of their own.
// Comparing them folded also covers file systems that ignore letter case.
TEST(FolderNameTest, NamesDifferingOnlyPastTheCutStillGetTheirOwnFolders) {
  RecipeNames names;
  const std::string stem(300, 'a');
  const RecipeName first = names.Claim(stem + "1", kOrigin);
  const RecipeName second = names.Claim(stem + "2", kOrigin);
  EXPECT_NE(FoldName(first.folder), FoldName(second.folder));
  EXPECT_EQ(first.folder.size(), kLongestFolderName);
}

// Sharp s becomes two letters, while blanks and curly quotes vanish and digits stay. The Cyrillic
// word comes back unchanged, capital included; were such letters dropped, all titles in that
// script would fold to nothing and collide.
TEST(FoldNameTest, FoldsCaseAccentsAndPunctuation) {
  EXPECT_EQ(FoldName("Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9"
                     "e!"),
            "cremebrulee");
  EXPECT_EQ(FoldName("Stra\xC3\x9F"
                     "e \xE2\x80\x9C"
                     "1\xE2\x80\x9D"),
            "strasse1");
  EXPECT_EQ(FoldName("\xD0\x91\xD0\xBE\xD1\x80\xD1\x89"), "\xD0\x91\xD0\xBE\xD1\x80\xD1\x89");
}

}  // namespace
}  // namespace recipesort
