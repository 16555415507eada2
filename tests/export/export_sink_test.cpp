// The three writers: one folder per recipe with its recipe.json, the zip of exactly those files,
// and the array; all read back and their types checked. DIR is created when missing and refused
// when it holds anything, and no title reaches outside it.
#include "export/export_sink.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/export/export_reader.h"
#include "tests/support/scratch_directory.h"

namespace recipesort {
namespace {

namespace fs = std::filesystem;
using testing::ReadRecipe;
using testing::ScratchDirectory;

const std::string kMinus79(79, '-');

// `yield_line` goes in whole, label and indent included, and "" leaves the recipe without a yield.
// The ingredient line has two columns: the first item takes 23 characters and 18 spaces pad it to
// 41, where the second begins.
FinishedRecord MealMasterRecord(const std::string& title, const std::string& yield_line,
                                std::int64_t header_line) {
  return {RecipeKind::kMealMast,
          {"----- Recipe in Meal-Master v6.2 and above Importable Format from DELP 4.4", "",
           "     Title: " + title, "Categories: Soups Main dish", yield_line, "",
           "      1 c  Pearl barley" + std::string(18, ' ') + "      2 tb Butter", "",
           "  Simmer the barley.", kMinus79},
          {"CAPTURE.TXT", header_line}};
}

// Null means either that no decoder could be opened, which leaves `failure` untouched, or that
// ExportSink::Open gave no sink.
std::unique_ptr<ExportSink> OpenSink(const std::string& directory, ExportFailure& failure) {
  std::optional<TextDecoder> decoder = TextDecoder::Open();
  if (!decoder) return nullptr;
  return ExportSink::Open(directory, std::move(*decoder), failure);
}

// Paths are relative to `root`, and the set makes the order of iteration irrelevant. Directories
// are not listed, so an empty one goes unnoticed.
std::set<std::string> FilesBelow(const fs::path& root) {
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_directory()) files.insert(fs::relative(entry.path(), root).string());
  }
  return files;
}

class ExportSinkTest : public ::testing::Test {
 protected:
  // Must stay declared before dir_, whose initializer calls scratch_.Path(); members are
  // initialized in order of declaration.
  ScratchDirectory scratch_;
  fs::path dir_ = fs::path(scratch_.Path()) / "json";

  // Returns void because the ASSERT macros need it. A failed ASSERT leaves only this helper, not
  // the test that called it. The sink is destroyed on return, so the tests read the files after it
  // is gone.
  void Export(const std::vector<FinishedRecord>& records) {
    ExportFailure failure;
    std::unique_ptr<ExportSink> sink = OpenSink(dir_.string(), failure);
    ASSERT_NE(sink, nullptr) << failure.error_number << " " << failure.file;
    for (const FinishedRecord& record : records) ASSERT_TRUE(sink->Add(record));
    ASSERT_TRUE(sink->Finish());
    summary_ = sink->Summary();
  }
  std::string Read(const fs::path& relative) const {
    return scratch_.ReadFile((fs::path("json") / relative).string());
  }
  ExportSummary summary_;
};

TEST_F(ExportSinkTest, WritesEachRecipeInAllThreeForms) {
  Export(
      {MealMasterRecord("Barley Soup", "  Servings: 6", 9),
       MealMasterRecord("Barley Soup", "     Yield: 2 loaves", 40),
       {RecipeKind::kOther, {"---Start", "", "Just text.", " ", "---End"}, {"CAPTURE.TXT", 77}}});
  EXPECT_EQ(summary_.recipes, 3);
  EXPECT_EQ(summary_.without_ingredients, 1);
  EXPECT_EQ(summary_.unfit, 0);

  // The second recipe of the same title gets " (2)", and the one without a title is named after
  // its source file and line.
  const std::vector<std::string> folders = {"Barley Soup", "Barley Soup (2)",
                                            "Untitled (CAPTURE.TXT, line 77)"};
  std::set<std::string> expected_files = {"recipes.json", "recipes.zip"};
  for (const std::string& folder : folders) expected_files.insert(folder + "/recipe.json");
  // Compares the whole set, so a stray temporary file would fail it too.
  EXPECT_EQ(FilesBelow(dir_), expected_files);

  std::string zip_error;
  const std::map<std::string, std::string> entries =
      testing::ReadZipEntries((dir_ / "recipes.zip").string(), zip_error);
  EXPECT_EQ(zip_error, "");
  ASSERT_EQ(entries.size(), folders.size());

  std::string array_error;
  const std::vector<ReadRecipe> array =
      testing::ParseRecipeArray(Read("recipes.json"), array_error);
  EXPECT_EQ(array_error, "");
  // Fatal, because the loop below indexes `array` by folder.
  ASSERT_EQ(array.size(), folders.size());

  for (std::size_t index = 0; index < folders.size(); ++index) {
    const std::string file = folders[index] + "/recipe.json";
    const std::string json = Read(file);
    EXPECT_EQ(entries.at(file), json) << "the zip holds the folder's bytes";
    const ReadRecipe folder_form = testing::ParseRecipe(json, RecipeForm::kFolder);
    EXPECT_EQ(folder_form.type_errors, std::vector<std::string>{}) << file;
    EXPECT_EQ(array[index].type_errors, std::vector<std::string>{}) << file;
    // The JSON name is the folder's name, so it carries the " (2)" as well.
    EXPECT_EQ(folder_form.name, folders[index]);
    EXPECT_EQ(array[index].name, folders[index]);
    EXPECT_EQ(array[index].ingredients, folder_form.ingredients);
    EXPECT_EQ(array[index].steps, folder_form.steps);
    EXPECT_EQ(array[index].description, folder_form.description);
  }

  const ReadRecipe soup =
      testing::ParseRecipe(Read(folders[0] + "/recipe.json"), RecipeForm::kFolder);
  // "  Servings: 6" becomes the number 6 in the folder form and the text "6 servings" in the array
  // form.
  EXPECT_EQ(soup.yield_number, 6);
  EXPECT_EQ(soup.description, "From CAPTURE.TXT, line 9.");
  EXPECT_EQ(soup.ingredients, (std::vector<std::string>{"1 c Pearl barley", "2 tb Butter"}));
  // The category is the first of the keywords.
  EXPECT_EQ(soup.category, "Soups");
  EXPECT_EQ(soup.keywords, "Soups, Main dish");
  EXPECT_EQ(array[0].yield_text, "6 servings");

  // The array form keeps "2 loaves" as text. The folder form takes only a whole number, and the
  // description, equal in both forms, keeps the yield line.
  EXPECT_EQ(array[1].yield_text, "2 loaves");
  EXPECT_EQ(array[1].description, "From CAPTURE.TXT, line 40.\nYield: 2 loaves");

  // No yield: 1 in the folder form, none in the array form; no categories: neither field.
  const ReadRecipe untitled =
      testing::ParseRecipe(Read(folders[2] + "/recipe.json"), RecipeForm::kFolder);
  EXPECT_EQ(untitled.yield_number, 1);
  EXPECT_FALSE(array[2].yield_text.has_value());
  EXPECT_FALSE(untitled.category.has_value());
  // The "---Start" and "---End" lines and the blank ones are no steps.
  EXPECT_EQ(untitled.steps, std::vector<std::string>{"Just text."});
}

TEST_F(ExportSinkTest, AnEmptyRunWritesAnEmptyArrayAndZip) {
  Export({});
  EXPECT_EQ(FilesBelow(dir_), (std::set<std::string>{"recipes.json", "recipes.zip"}));
  std::string error;
  EXPECT_TRUE(testing::ParseRecipeArray(Read("recipes.json"), error).empty());
  // A failed parse returns an empty vector too, so this check is what proves that the file holds a
  // valid empty array.
  EXPECT_EQ(error, "");
}

// The titles cover parent and root paths, a name far too long, a control character and the name of
// the sink's own zip.
TEST_F(ExportSinkTest, NoTitleReachesOutsideDir) {
  const std::vector<std::string> titles = {"../../etc", "/",          "..",
                                           ".",         "a/../../b",  std::string(10000, 'x'),
                                           "tab\there", "recipes.zip"};
  std::vector<FinishedRecord> records;
  for (const std::string& title : titles) records.push_back(MealMasterRecord(title, "", 1));
  Export(records);
  // Counts from the scratch root, not dir_, so a file written beside "json" would show up. Eight
  // titles give eight recipe.json files plus recipes.json and recipes.zip, ten in all; two titles
  // sharing a folder would lower the count.
  EXPECT_EQ(FilesBelow(scratch_.Path()).size(), titles.size() + 2);
  for (const std::string& file : FilesBelow(dir_)) {
    const fs::path path(file);
    // An empty parent path means a file directly in dir_, which lets recipes.json and recipes.zip
    // pass.
    EXPECT_TRUE(path.filename() == "recipe.json" || path.parent_path().empty()) << file;
    for (const fs::path& part : path) {
      EXPECT_NE(part, "..") << file;
      // The title of 10000 letters must therefore have been shortened.
      EXPECT_LE(part.string().size(), kLongestFolderName) << file;
    }
  }
}

TEST(ExportDirectoryTest, CreatedWhenMissingRefusedWhenNotEmpty) {
  ScratchDirectory scratch;
  ExportFailure failure;
  EXPECT_NE(OpenSink(scratch.Path() + "/new", failure), nullptr);

  fs::create_directory(fs::path(scratch.Path()) / "full");
  scratch.WriteFile("full/keep.txt", "");
  const std::unique_ptr<ExportSink> refused = OpenSink(scratch.Path() + "/full", failure);
  EXPECT_EQ(refused, nullptr);
  EXPECT_EQ(failure.error_number, ENOTEMPTY);
  // The refusal left the directory as it was, with nothing removed or added.
  EXPECT_EQ(FilesBelow(fs::path(scratch.Path()) / "full"), std::set<std::string>{"keep.txt"});

  // Only the last part of the path is created; a missing parent is an error. `failure` still holds
  // ENOTEMPTY from above, so the next check also shows that it is overwritten.
  EXPECT_EQ(OpenSink(scratch.Path() + "/no/such/parent", failure), nullptr);
  EXPECT_EQ(failure.error_number, ENOENT);
}

}  // namespace
}  // namespace recipesort
