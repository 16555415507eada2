// Tables of cases for each converter's line tests and title and keyword rewrites.
#include "convert/line_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/recipe_lines.h"

namespace recipesort {
namespace {

// Checks, format by format, how a line is sorted into a LineKind and how title and keyword lines
// are rewritten under a CaseStyle. A test builds a table of ClassifyCase or RewriteCase rows and
// hands it, with a pointer to the function under test, to ExpectKinds or ExpectRewrites, which
// call that function once per row. The helpers carry nothing from one row to the next, so rows can
// be added anywhere. S keeps the rows short by making a CaseStyle of three plain ints; its casts
// are there because brace initialisation refuses to narrow a non-constant int.
constexpr CaseStyle S(int first, int second, int third) {
  return CaseStyle{static_cast<std::int16_t>(first), static_cast<std::int16_t>(second),
                   static_cast<std::int16_t>(third)};
}

// The line is an owned string because many rows are put together at run time with Repeat and +; a
// view of such a temporary would dangle once the table was built.
struct ClassifyCase {
  std::string line;
  LineKind kind;
};

// The style stands first in a row, while the functions under test take the line first;
// ExpectRewrites puts them in the order of the call.
struct RewriteCase {
  CaseStyle style;
  std::string line;
  std::string expected;
};

// The character comes first here and the count second, the reverse of the std::string constructor.
// Both convert to each other silently, so a swapped call would still compile and give a wrong
// line.
std::string Repeat(char character, std::size_t count) {
  return std::string(count, character);
}

// A plain function pointer is enough because a classifier sees one line and no context, such as
// whether a recipe is open. EXPECT_EQ notes a mismatch and goes on, so a single run shows every
// wrong row of the table.
void ExpectKinds(LineKind (*classify)(std::string_view), const std::vector<ClassifyCase>& cases) {
  for (const ClassifyCase& test : cases) {
    EXPECT_EQ(classify(test.line), test.kind) << "line \"" << test.line << "\"";
  }
}

void ExpectRewrites(std::string (*rewrite)(std::string_view, const CaseStyle&),
                    const std::vector<RewriteCase>& cases) {
  for (const RewriteCase& test : cases) {
    // The result is compared whole, blanks included, so a row that expects "Beef Stew " also pins
    // the blank at its end. The style is printed as well, since the same line often appears under
    // several styles.
    EXPECT_EQ(rewrite(test.line, test.style), test.expected)
        << "line \"" << test.line << "\" with (" << test.style.first << ", " << test.style.second
        << ", " << test.style.third << ")";
  }
}

// ---- CompuChef ----

TEST(CompuChefLines, AreClassifiedByTheirStartsInOrder) {
  // Most rows sit just on one side of a limit. Four blanks and eleven asterisks make a star line;
  // five asterisks need a blank after them to make a title, so a star line cannot pass for one.
  // The terminator is known by its start up to "Compu-Chef", which leaves the closing asterisks
  // optional, and letter case counts: "via" is refused.
  ExpectKinds(
      ClassifyCompuChefLine,
      {
          {"    ***********", LineKind::kHeader},
          {"    *************************************************************", LineKind::kHeader},
          {"    **********", LineKind::kOther},  // ten asterisks: no star line
          {"   ***********", LineKind::kOther},
          {"    *****   CHICKEN POT PIE   *****", LineKind::kTitle},
          {"    ***** ", LineKind::kTitle},
          {"    *****", LineKind::kOther},
          {"    Categories: Poultry", LineKind::kKeywords},
          {"    Categories: ", LineKind::kKeywords},
          {"    Categories:", LineKind::kOther},
          {"    categories: Poultry", LineKind::kOther},
          {"    *** Recipe Via Compu-Chef ***", LineKind::kTerminator},
          {"    *** Recipe Via Compu-Chef", LineKind::kTerminator},
          {"    *** Recipe Via Compu-Che", LineKind::kOther},
          {"    *** Recipe via Compu-Chef", LineKind::kOther},
          {"    *** Recipe ", LineKind::kOther},
          {"", LineKind::kOther},
      });
}

// Ten characters go from the front (four blanks, five asterisks, a blank) and six from the end,
// then the blanks around what is left. "Apple pie deluxe" has 16 characters, so the cut leaves
// "Apple pie ", which ends up as "Apple Pie". The "abc" row has only 13 characters in all, fewer
// than the 16 to be removed, so the length has to be checked before any subtraction on an unsigned
// size.
TEST(CompuChefTitle, IsCutFromTheStarBoxInTheCaseOfTheTitleRule) {
  const std::string example = "    *****   CHICKEN POT PIE (FAMILY SIZE)                   *****";
  // The first number does not settle the case alone: (1, 0, 0) and (1, 1, 1) give capitals, but
  // (1, 2, 0) gives capitalised words, as the rows starting with 0 do. Capitalising also lowers
  // the rest of each word, and a hyphen or an opening bracket starts a new word, as in "Stir-Fry"
  // and "(Family".
  ExpectRewrites(CompuChefTitle, {
                                     {S(0, 1, 0), example, "Chicken Pot Pie (Family Size)"},
                                     {S(0, 0, 0), example, "Chicken Pot Pie (Family Size)"},
                                     {S(1, 0, 0), example, "CHICKEN POT PIE (FAMILY SIZE)"},
                                     {S(1, 1, 1), example, "CHICKEN POT PIE (FAMILY SIZE)"},
                                     {S(1, 2, 0), example, "Chicken Pot Pie (Family Size)"},
                                     // The last six characters go whatever they are.
                                     {S(0, 0, 0), "    ***** Apple pie deluxe", "Apple Pie"},
                                     {S(0, 0, 0), "    ***** stir-fry  *****", "Stir-Fry"},
                                     // Exactly 16 characters, and shorter: no title text.
                                     {S(0, 0, 0), "    ***** ******", ""},
                                     {S(0, 0, 0), "    ***** abc", ""},
                                     {S(0, 0, 0), "    ***** ", ""},
                                 });
}

// The label fills columns 1 to 16 and the fields have fixed places after it: 17 to 32, 33 to 48
// and 49 to 63. The split is by position, not at blanks. In the example, "Poultry" and nine blanks
// fill the first field, "Pies" and twelve blanks the second. A line that ends early simply has
// empty fields.
TEST(CompuChefKeywords, TakeTheFilledFieldsInOrderWithTheirCaseRule) {
  const std::string example = "    Categories: Poultry         Pies            Main-dishes";
  const std::string bare = "    Categories: ";
  // The 16 blanks take up the whole of field 1, so "Pies" starts at column 33, in field 2.
  const std::string only_second = bare + Repeat(' ', 16) + "Pies";
  // "Beef" and 12 blanks fill field 1 and the other 16 blanks are an empty field 2, so "Stews"
  // lies in field 3, where it must not reach the result.
  const std::string first_and_third = bare + "Beef" + Repeat(' ', 12 + 16) + "Stews";
  // Two blanks, nine characters and five blanks make exactly 16, which puts "Soups" at the start
  // of field 2.
  const std::string leading_blanks = bare + "  beef STEW     Soups";
  // The label's 16 characters and 16 + 16 + 15 letters reach column 63, so the first D is the
  // first character outside the third field.
  const std::string beyond_63 = bare + Repeat('A', 16) + Repeat('B', 16) + Repeat('C', 15) + "DDD";
  // Filled fields and the default keyword follow different case tables. Under (0, 1, 1) the fields
  // become "Poultry, Pies, Main-dishes" while the default stays "misc"; under (1, 0, 1) both are
  // capitalised. Merging the two tables would break one of these rows. Only a field's first
  // character is raised, so "Main-dishes" keeps its small d, unlike a title.
  ExpectRewrites(CompuChefKeywords,
                 {
                     {S(0, 1, 0), example, "Poultry, Pies, Main-dishes"},
                     {S(0, 0, 0), example, "poultry, pies, main-dishes"},
                     {S(0, 0, 1), example, "poultry, pies, main-dishes"},
                     {S(1, 0, 0), example, "poultry, pies, main-dishes"},
                     {S(0, 1, 1), example, "Poultry, Pies, Main-dishes"},
                     {S(1, 0, 1), example, "Poultry, Pies, Main-dishes"},
                     {S(2, 0, 0), example, "Poultry, Pies, Main-dishes"},
                     {S(1, 1, 0), example, "POULTRY, PIES, MAIN-DISHES"},
                     {S(1, 1, 1), example, "POULTRY, PIES, MAIN-DISHES"},
                     // Field 1 empty: the default keyword, whatever follows.
                     {S(0, 0, 0), only_second, "misc"},
                     {S(0, 1, 0), only_second, "Misc"},
                     {S(1, 0, 1), only_second, "Misc"},
                     {S(0, 1, 1), only_second, "misc"},
                     {S(1, 1, 0), only_second, "MISC"},
                     {S(1, 1, 1), only_second, "MISC"},
                     {S(0, 1, 0), bare, "Misc"},
                     // Field 2 empty: field 1 alone.
                     {S(0, 0, 0), first_and_third, "beef"},
                     // Blanks at a field's start stay; FirstCapital then capitalises the blank.
                     {S(0, 1, 0), leading_blanks, "  beef stew, Soups"},
                     {S(1, 1, 0), leading_blanks, "  BEEF STEW, SOUPS"},
                     // The third field is 15 characters; nothing beyond column 63 counts.
                     {S(1, 1, 0), beyond_63,
                      Repeat('A', 16) + ", " + Repeat('B', 16) + ", " + Repeat('C', 15)},
                 });
}

// ---- Meal-Master ----

TEST(MealMasterLines, StartLinesMatchOnlyWhole) {
  const std::string importable(kMealMasterImportableHeader);
  const std::string v614(kMealMasterV614Header);
  const std::string v615(kMealMasterV615Header);
  // The shortened rows below depend on these lengths: substr(0, 73) and substr(0, 76) drop just
  // one character only while the headers have 74 and 77. ASSERT ends the test here if a constant
  // changes, because those rows would then no longer probe the limit.
  ASSERT_EQ(importable.size(), 74U);
  ASSERT_EQ(v614.size(), 77U);
  ASSERT_EQ(v615.size(), 79U);
  // The extracted form's start lines are foreign to this classifier, just as the importable one is
  // to the other, so a recipe is opened by its own converter and not by both.
  ExpectKinds(ClassifyImportableMealMasterLine, {
                                                    {importable, LineKind::kHeader},
                                                    {importable + " ", LineKind::kOther},
                                                    {importable.substr(0, 73), LineKind::kOther},
                                                    {v614, LineKind::kOther},
                                                    {v615, LineKind::kOther},
                                                });
  // Two start lines are accepted here. The row that reads v6.16 shows that the version is compared
  // like the rest of the line and not skipped.
  ExpectKinds(ClassifyExtractedMealMasterLine,
              {
                  {v615, LineKind::kHeader},
                  {v614, LineKind::kHeader},
                  {v615 + "-", LineKind::kOther},
                  {v614.substr(0, 76), LineKind::kOther},
                  {"------------- Recipe Extracted from Meal-Master (tm) v6.16 "
                   "--------------------",
                   LineKind::kOther},
                  {importable, LineKind::kOther},
              });
}

// Only the start lines differ between the two forms. Running one table through both classifiers
// keeps them from drifting apart in how they know titles, keywords and closing lines.
TEST(MealMasterLines, BodyLinesAreTheSameForBothForms) {
  // Blanks before a label are skipped, whether there are none or eight, but a tab is not, and the
  // blank after the colon belongs to the label. A closing line is all hyphens and 77 or 79 long;
  // 76, 78 and 80 fail. The rows with one odd byte have an accepted length, for instance 8 + 1 +
  // 70 = 79, so only a look at the contents can refuse them. "Title: " with 72 hyphens is 79 long
  // too and must stay a title.
  const std::vector<ClassifyCase> cases = {
      {"     Title: Beef Stew", LineKind::kTitle},
      {"     Title: ", LineKind::kTitle},
      {"     Title:", LineKind::kOther},
      {"    Title: Beef Stew", LineKind::kTitle},
      {"Title: Beef Stew", LineKind::kTitle},
      {" Categories: Soups", LineKind::kKeywords},
      {"  Title:Soup", LineKind::kOther},
      {" Categories:", LineKind::kOther},
      {"\tTitle: Soup", LineKind::kOther},
      {"Categories: Soups", LineKind::kKeywords},
      {"Categories: ", LineKind::kKeywords},
      {"Categories:", LineKind::kOther},
      {"Categories:Soups", LineKind::kOther},
      {Repeat('-', 79), LineKind::kTerminator},
      {Repeat('-', 77), LineKind::kTerminator},
      {Repeat('-', 78), LineKind::kOther},
      {Repeat('-', 80), LineKind::kOther},
      {Repeat('-', 76), LineKind::kOther},
      {Repeat('-', 78) + "=", LineKind::kOther},
      {"  Servings: 6", LineKind::kOther},
      // Labels are told apart by their first letter, then compared whole.
      {"", LineKind::kOther},
      {"     ", LineKind::kOther},
      {"T", LineKind::kOther},
      {"   C", LineKind::kOther},
      {"Title", LineKind::kOther},
      {"Categories", LineKind::kOther},
      {"title: Soup", LineKind::kOther},
      {"CATEGORIES: Soups", LineKind::kOther},
      {"Tilte: Soup", LineKind::kOther},
      {"Category: Soups", LineKind::kOther},
      {" \tCategories: Soups", LineKind::kOther},
      {"        Categories: Soups", LineKind::kKeywords},
      {"Title: " + Repeat('-', 72), LineKind::kTitle},
      // A line of hyphens with one other byte, at the start, across a word of eight bytes or
      // at the end, is none.
      {"=" + Repeat('-', 78), LineKind::kOther},
      {Repeat('-', 8) + " " + Repeat('-', 70), LineKind::kOther},
      {Repeat('-', 7) + "=" + Repeat('-', 69), LineKind::kOther},
      {Repeat('-', 76) + " ", LineKind::kOther},
      {" " + Repeat('-', 78), LineKind::kOther},
  };
  ExpectKinds(ClassifyImportableMealMasterLine, cases);
  ExpectKinds(ClassifyExtractedMealMasterLine, cases);
}

// The text is trimmed before the cut, not after it: "Beef Stew + Dumplings" keeps the blank in
// front of the plus sign and gives "Beef Stew ". A second trim would change the output. The cut is
// at the first plus sign, so "a+b+c" gives "A", and a text that starts with one gives an empty
// title.
TEST(MealMasterTitle, IsSmallThenCutAtThePlusSignThenCased) {
  // A first number of 2 does not count as 1: (2, 1, 0) gives capitalised words where (1, 0, 0)
  // gives capitals.
  ExpectRewrites(MealMasterTitle,
                 {
                     {S(0, 1, 0), "     Title: Beef Stew + Dumplings", "Beef Stew "},
                     {S(1, 0, 0), "     Title: Beef Stew + Dumplings", "BEEF STEW "},
                     {S(1, 1, 1), "     Title: Beef Stew + Dumplings", "BEEF STEW "},
                     {S(2, 1, 0), "     Title: Beef Stew + Dumplings", "Beef Stew "},
                     {S(0, 0, 0), "     Title: Pickled Beets", "Pickled Beets"},
                     {S(0, 0, 0), "     Title:   +Plus First  ", ""},
                     {S(0, 0, 0), "     Title: a+b+c", "A"},
                     {S(0, 0, 0), "     Title:    ", ""},
                     {S(0, 0, 0), "     Title: LOW-FAT (easy) soup", "Low-Fat (Easy) Soup"},
                     // The text is what follows the label, whatever the blanks before it.
                     {S(0, 0, 0), "Title: Soup", "Soup"},
                     {S(0, 0, 0), "        Title:   Soup  ", "Soup"},
                     {S(0, 0, 0), "      Title: Soup", "Soup"},
                 });
}

// The text is trimmed first; then each blank and each comma is replaced on its own, without
// merging neighbours. Two blanks in "Meat loaf  Easy", or the comma and blank in "Soups, Poultry",
// therefore leave an empty keyword between them. A comma at the very end becomes ", " and keeps
// its blank, since trimming is already done.
TEST(MealMasterKeywords, BlanksBecomeCommaAndBlankOutsideALeadingSpecialCategory) {
  // "Main dish", "Side dish", "Ground beef" and "Meat loaf" keep their inner blank at the start of
  // the text, in small or capital letters alike. Further on they are split: "Beef Main dish" gives
  // three keywords. The style is not read as for CompuChef: (0, 1, 1) gives small letters here but
  // capitalises CompuChef's filled fields. A text of nothing but blanks gives the default keyword.
  ExpectRewrites(MealMasterKeywords,
                 {
                     {S(0, 1, 0), "Categories: Main dish Beef Stews", "Main Dish, Beef, Stews"},
                     {S(0, 0, 0), "Categories: Vegetables Canning", "vegetables, canning"},
                     {S(0, 0, 0), "Categories: Soups Poultry Beef", "soups, poultry, beef"},
                     {S(0, 0, 0), "Categories: Beef Main dish", "beef, main, dish"},
                     {S(0, 0, 0), "Categories: Ground beef Chili", "ground beef, chili"},
                     {S(0, 0, 0), "Categories: Side dish", "side dish"},
                     {S(0, 0, 0), "Categories: Meat loaf  Easy", "meat loaf, , easy"},
                     {S(0, 0, 0), "Categories: Soups, Poultry", "soups, , poultry"},
                     {S(0, 0, 0), "Categories: Soups,", "soups, "},
                     {S(0, 1, 0), "Categories: Soups,", "Soups, "},
                     {S(0, 0, 0), "Categories: a b c d e", "a, b, c, d, e"},
                     {S(0, 0, 0), "Categories:   Soups   ", "soups"},
                     {S(0, 1, 0), "Categories:     ", "Misc"},
                     {S(0, 0, 0), "Categories: ", "misc"},
                     {S(1, 1, 0), "Categories: ", "MISC"},
                     {S(1, 1, 1), "Categories: main dish beef", "MAIN DISH, BEEF"},
                     {S(1, 0, 1), "Categories: main dish beef", "Main Dish, Beef"},
                     {S(1, 0, 0), "Categories: Main Dish Beef", "main dish, beef"},
                     {S(0, 1, 1), "Categories: Main Dish Beef", "main dish, beef"},
                     {S(2, 1, 0), "Categories: Main Dish Beef", "main dish, beef"},
                     {S(0, 0, 0), " Categories: Main dish Beef", "main dish, beef"},
                     {S(0, 0, 0), "        Categories: Soups", "soups"},
                     // A letter after a separator is cased as one after a blank; a hyphen or an
                     // opening bracket inside a category starts a word too.
                     {S(0, 1, 0), "Categories: low-fat,(quick) soups", "Low-Fat, (Quick), Soups"},
                     {S(1, 1, 0), "Categories: low-fat,(quick) soups", "LOW-FAT, (QUICK), SOUPS"},
                     {S(0, 0, 0), "Categories: LOW-FAT,(QUICK) SOUPS", "low-fat, (quick), soups"},
                     {S(0, 1, 0), "Categories: main dish,side dish", "Main Dish, Side, Dish"},
                 });
}

// ---- MRS ----

TEST(MrsLines, AreClassifiedByTheirStartsInOrder) {
  // The blanks that end a label are part of it: five after "TITLE:" and two after "KEYWORDS:",
  // which brings both texts to column 12. The terminator may have one blank in front, not two, and
  // needs the blank after its three hyphens, so a bare "---" inside a recipe does not end it.
  ExpectKinds(ClassifyMrsLine, {
                                   {"MRS: MASTER RECIPE SYSTEM 3.0", LineKind::kHeader},
                                   {"MRS: MASTER RECIPE SYSTEM", LineKind::kHeader},
                                   {"MRS: MASTER RECIPE", LineKind::kOther},
                                   {"MRS: MASTER recipe system", LineKind::kOther},
                                   {"TITLE:     Beef", LineKind::kTitle},
                                   {"TITLE:     ", LineKind::kTitle},
                                   {"TITLE:    Beef", LineKind::kOther},
                                   {"KEYWORDS:  beef", LineKind::kKeywords},
                                   {"KEYWORDS:  ", LineKind::kKeywords},
                                   {"KEYWORDS: beef", LineKind::kOther},
                                   {"--- ", LineKind::kTerminator},
                                   {"--- MRS", LineKind::kTerminator},
                                   {" --- ", LineKind::kTerminator},
                                   {" --- Export", LineKind::kTerminator},
                                   {"---", LineKind::kOther},
                                   {" ---", LineKind::kOther},
                                   {"  --- ", LineKind::kOther},
                                   {"----", LineKind::kOther},
                               });
}

// The label's 11 characters go first, then the blanks at both ends, and then the case is set by
// the same numbers as for CompuChef: (1, 2, 0) again gives capitalised words.
TEST(MrsTitle, IsTakenFromColumn12InTheCaseOfTheTitleRule) {
  // In the tab row the first character is the tab itself, so the s behind it stays small, while
  // "pot" follows a blank and is raised. Trimming or splitting at all white space instead of
  // blanks would change this result.
  ExpectRewrites(MrsTitle, {
                               {S(0, 0, 0), "TITLE:     beef stew (quick)", "Beef Stew (Quick)"},
                               {S(0, 0, 0), "TITLE:     stir-fry", "Stir-Fry"},
                               {S(1, 0, 0), "TITLE:     beef stew (quick)", "BEEF STEW (QUICK)"},
                               {S(1, 2, 0), "TITLE:     beef stew", "Beef Stew"},
                               {S(0, 0, 0), "TITLE:        SOUP   ", "Soup"},
                               {S(0, 0, 0), "TITLE:     ", ""},
                               // Only blanks are removed; a tab is no separator.
                               {S(0, 0, 0), "TITLE:     \tsoup pot\t", "\tsoup Pot\t"},
                           });
}

// This differs from Meal-Master in three ways: "Main dish" is split even at the start, a comma
// already in the text is left as it is, and an empty text stays empty instead of becoming the
// default keyword. In "beef, pork" the old comma stays and the blank gets its own, hence "beef,,
// pork".
TEST(MrsKeywords, GetACommaInFrontOfEveryBlank) {
  const std::string line = "KEYWORDS:  Main dish Beef";
  // Trimming comes before the commas go in. In the row with five blanks two belong to the label,
  // and the three left over would otherwise turn into commas.
  ExpectRewrites(MrsKeywords, {
                                  {S(0, 0, 0), line, "main, dish, beef"},
                                  {S(1, 0, 0), line, "main, dish, beef"},
                                  {S(1, 1, 0), line, "MAIN, DISH, BEEF"},
                                  {S(1, 1, 1), line, "MAIN, DISH, BEEF"},
                                  {S(0, 1, 0), line, "Main, Dish, Beef"},
                                  {S(1, 0, 1), line, "Main, Dish, Beef"},
                                  {S(0, 0, 0), "KEYWORDS:  a  b", "a, , b"},
                                  {S(0, 0, 0), "KEYWORDS:  beef,pork", "beef,pork"},
                                  {S(0, 0, 0), "KEYWORDS:  beef, pork", "beef,, pork"},
                                  {S(0, 0, 0), "KEYWORDS:     ", ""},
                                  {S(0, 1, 0), "KEYWORDS:  ", ""},
                              });
}

// ---- OTHER ----

TEST(OtherLines, StartAndEndMatchOnlyWhole) {
  // Nothing may stand before or after the two marks, so even one blank at the end makes the line
  // kOther. No row expects a title, since this format gives its title no label to be known by.
  ExpectKinds(ClassifyOtherLine, {
                                     {"---Start", LineKind::kHeader},
                                     {"---Start ", LineKind::kOther},
                                     {" ---Start", LineKind::kOther},
                                     {"---START", LineKind::kOther},
                                     {"---End", LineKind::kTerminator},
                                     {"---End ", LineKind::kOther},
                                     {"---Ending", LineKind::kOther},
                                     {"---", LineKind::kOther},
                                 });
}

// There is no label to cut off: the line is trimmed and cased, and an empty or blank line gives an
// empty title.
TEST(OtherTitle, IsTheWholeLineInTheCaseOfRuleT1) {
  // The (1, 2, 0) row sets this rule apart from the one for CompuChef and MRS titles. A first
  // number of 1 is enough for capitals here, whatever the second is; there the same style gives
  // capitalised words.
  ExpectRewrites(OtherTitle,
                 {
                     {S(0, 0, 0), "  quick BREAD-sticks (easy)  ", "Quick Bread-Sticks (Easy)"},
                     {S(1, 0, 0), "  quick BREAD-sticks (easy)  ", "QUICK BREAD-STICKS (EASY)"},
                     {S(1, 2, 0), "quick bread", "QUICK BREAD"},
                     {S(0, 1, 0), "quick bread", "Quick Bread"},
                     {S(0, 0, 0), "", ""},
                     {S(0, 0, 0), "    ", ""},
                 });
}

// ---- Stevens ----

TEST(StevensLines, AreClassifiedByTheirStartsInOrder) {
  // Fifteen percent signs or more make a header. Fourteen are not a title either, because a title
  // start needs a blank after its fifth sign. The terminator may not have a blank in front, unlike
  // the MRS one.
  ExpectKinds(ClassifyStevensLine, {
                                       {Repeat('%', 15), LineKind::kHeader},
                                       {Repeat('%', 40), LineKind::kHeader},
                                       {Repeat('%', 14), LineKind::kOther},
                                       {Repeat('%', 12), LineKind::kOther},
                                       {"%%%%%  hot potato salad  %%%%%", LineKind::kTitle},
                                       {"%%%%% ", LineKind::kTitle},
                                       {"%%%%%hot", LineKind::kOther},
                                       {"--- ", LineKind::kTerminator},
                                       {"--- end", LineKind::kTerminator},
                                       {"---", LineKind::kOther},
                                       {" --- ", LineKind::kOther},
                                   });
}

// The closing signs are removed by count and not by looking for them, so a title without them
// loses five characters of its own text.
TEST(StevensTitle, LosesTheClosingFiveCharacters) {
  const std::string line = "%%%%%  hot POTATO salad  %%%%%";
  // "Apple pie deluxe" loses "eluxe" and ends in a lone D; "abcdefg" keeps two letters and "abcde"
  // none. The "abcd" row guards the subtraction: 4 - 5 in an unsigned size would wrap round to a
  // huge length.
  ExpectRewrites(StevensTitle, {
                                   {S(0, 0, 0), line, "Hot Potato Salad"},
                                   {S(1, 0, 0), line, "HOT POTATO SALAD"},
                                   {S(1, 1, 1), line, "HOT POTATO SALAD"},
                                   {S(0, 0, 0), "%%%%%  Apple pie deluxe", "Apple Pie D"},
                                   {S(0, 0, 0), "%%%%%   abcdefg", "Ab"},
                                   {S(0, 0, 0), "%%%%% abcde", ""},
                                   // Fewer than five characters to remove: no title text.
                                   {S(0, 0, 0), "%%%%% abcd", ""},
                                   {S(0, 0, 0), "%%%%%      ", ""},
                                   {S(0, 0, 0), "%%%%% ", ""},
                               });
}

// ---- Vittles ----

TEST(VittlesLines, AreClassifiedByTheirStartsInOrder) {
  // The header is known by its first 17 characters, up to "EXT", so the rest of that line is free.
  // The title's label needs its four leading blanks; with three the line is kOther.
  ExpectKinds(ClassifyVittlesLine, {
                                       {"=====< RECIPE EXTRACT >=====", LineKind::kHeader},
                                       {"=====< RECIPE EXT", LineKind::kHeader},
                                       {"=====< RECIPE EX", LineKind::kOther},
                                       {"=====< RECIPE FILE", LineKind::kOther},
                                       {"    RECIPE NAME: Pot Pie", LineKind::kTitle},
                                       {"    RECIPE NAME: ", LineKind::kTitle},
                                       {"   RECIPE NAME: Pot Pie", LineKind::kOther},
                                       {"KEY INGREDIENTS: chicken", LineKind::kKeywords},
                                       {"KEY INGREDIENTS: ", LineKind::kKeywords},
                                       {"KEY INGREDIENTS:", LineKind::kOther},
                                       {"--- ", LineKind::kTerminator},
                                       {"---", LineKind::kOther},
                                       {" --- ", LineKind::kOther},
                                   });
}

// The label is 17 characters long, its four blanks included. The style is read as for OTHER
// titles: (1, 0, 1) and (1, 1, 0) both give capitals because the first number is 1.
TEST(VittlesTitle, IsTakenFromColumn18InTheCaseOfRuleT1) {
  const std::string line = "    RECIPE NAME: chicken POT pie  ";
  ExpectRewrites(VittlesTitle, {
                                   {S(0, 0, 0), line, "Chicken Pot Pie"},
                                   {S(0, 1, 0), line, "Chicken Pot Pie"},
                                   {S(1, 1, 0), line, "CHICKEN POT PIE"},
                                   {S(1, 0, 1), line, "CHICKEN POT PIE"},
                                   {S(0, 0, 0), "    RECIPE NAME: ", ""},
                               });
}

// Blanks do not separate keywords in this format, so "Chicken Peas (frozen)" comes through as one
// text and changes only in case. The 69 characters are counted from column 18, behind the label,
// and end at column 86.
TEST(VittlesKeywords, KeepTheirBlanksAndTakeAtMost69Characters) {
  const std::string line = "KEY INGREDIENTS: Chicken Peas (frozen)";
  const std::string bare = "KEY INGREDIENTS: ";
  // The b is the 69th character and has to survive, which shows that the limit is not one too low;
  // the z's behind it have to go.
  const std::string long_line = bare + Repeat('a', 68) + "b" + "zzz";
  // Here the 69th character is a blank. The expected 68 letters without it show that blanks are
  // trimmed after the cut; trimming first would leave this one at the end.
  const std::string blank_at_86 = bare + Repeat('a', 68) + " " + "zzz";
  // The "beef-" row ends right where a new word would start, so the casing must cope with a hyphen
  // that has no letter behind it. An empty or blank text gives the default keyword, cased by the
  // style.
  ExpectRewrites(VittlesKeywords, {
                                      {S(0, 0, 0), line, "chicken peas (frozen)"},
                                      {S(1, 1, 0), line, "CHICKEN PEAS (FROZEN)"},
                                      {S(1, 1, 1), line, "CHICKEN PEAS (FROZEN)"},
                                      {S(0, 1, 0), line, "Chicken Peas (Frozen)"},
                                      {S(1, 0, 1), line, "Chicken Peas (Frozen)"},
                                      {S(1, 0, 0), line, "chicken peas (frozen)"},
                                      {S(0, 1, 0), bare + "beef-", "Beef-"},
                                      {S(0, 0, 0), bare, "misc"},
                                      {S(0, 0, 0), bare + "     ", "misc"},
                                      {S(1, 1, 0), bare, "MISC"},
                                      {S(1, 1, 1), bare, "MISC"},
                                      {S(0, 1, 0), bare, "Misc"},
                                      {S(1, 0, 1), bare, "Misc"},
                                      {S(0, 0, 0), long_line, Repeat('a', 68) + "b"},
                                      {S(0, 0, 0), blank_at_86, Repeat('a', 68)},
                                  });
}

}  // namespace
}  // namespace recipesort
