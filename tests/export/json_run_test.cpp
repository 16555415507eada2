// Whole runs with --json DIR: the example capture in all three forms, every converted record
// (and every PLATTERO recipe) one recipe in DIR with the line of its header; the screens and
// the files of the run the same as without --json; and DIR all or nothing: refused when it
// holds anything, absent after a run that ends early, and a dead run's staging tree removed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/recipe_lines.h"
#include "tests/export/export_reader.h"
#include "tests/support/run_program.h"

namespace recipesort {
namespace {

namespace fs = std::filesystem;
using testing::CrLfLines;
using testing::ProgramRun;
using testing::ReadRecipe;
using testing::ScratchDirectory;
using testing::SplitLines;

const std::vector<std::string> kRunFiles = {
    "PLATTERO",   "COMPCHEF", "MEALMAST", "MRS-MAST", "VITTLES",  "OTHER",    "STEVENS",
    "IMPORT.MMF", "CC2PLOUT", "MM2PLOUT", "MR2PLOUT", "OT2PLOUT", "SS2PLOUT", "VT2PLOUT"};
// The files whose records become recipes: the converted files, and PLATTERO, already records.
const std::vector<std::string> kRecordFiles = {"PLATTERO", "CC2PLOUT", "MM2PLOUT", "MR2PLOUT",
                                               "OT2PLOUT", "SS2PLOUT", "VT2PLOUT"};

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::size_t RecordsIn(const std::string& bytes) {
  std::size_t records = 0;
  for (const std::string& line : SplitLines(bytes))
    records += line.starts_with(kBeginMark) ? 1u : 0u;
  return records;
}

// The entries of `directory` whose names begin with `prefix`.
std::vector<std::string> EntriesBeginningWith(const std::string& directory,
                                              const std::string& prefix) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix)) names.push_back(name);
  }
  return names;
}

ProgramRun RunWith(const ScratchDirectory& dir, const std::vector<std::string>& arguments) {
  return testing::RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "\n\n\n",
                                  testing::kDefaultRunTimeLimit, arguments);
}

std::string SampleCapture() {
  return ReadWhole(fs::path(RECIPESORT_SOURCE_DIR) / "examples" / "SAMPLE.TXT");
}

void PrepareExample(const ScratchDirectory& dir) {
  dir.WriteFile("SAMPLE.TXT", SampleCapture());
  dir.WriteFile("DELP.CFG", ReadWhole(fs::path(RECIPESORT_SOURCE_DIR) / "examples" / "DELP.CFG"));
}

// The line number in "From SAMPLE.TXT, line 66." and the like.
std::int64_t HeaderLineOf(const std::string& description) {
  const std::string first = description.substr(0, description.find('\n'));
  const std::string marker = "From SAMPLE.TXT, line ";
  EXPECT_TRUE(first.starts_with(marker)) << first;
  return std::stoll(first.substr(marker.size()));
}

TEST(JsonRun, TheExampleIsInDirInAllThreeFormsAndTheRunIsUnchanged) {
  ScratchDirectory plain;
  ScratchDirectory exported;
  PrepareExample(plain);
  PrepareExample(exported);
  const ProgramRun without = RunWith(plain, {"SAMPLE.TXT"});
  const ProgramRun with = RunWith(exported, {"--json", "cookbook", "SAMPLE.TXT"});
  ASSERT_EQ(with.exit_status, 0) << with.standard_error;
  EXPECT_EQ(with.exit_status, without.exit_status);
  EXPECT_EQ(with.standard_output, without.standard_output);  // every screen
  EXPECT_EQ(with.standard_error, "");
  std::size_t records = 0;
  for (const std::string& name : kRunFiles) {
    EXPECT_EQ(exported.ReadFile(name), plain.ReadFile(name)) << name;
  }
  for (const std::string& name : kRecordFiles) records += RecordsIn(plain.ReadFile(name));
  ASSERT_GT(records, 7u);

  const std::string directory = exported.Path() + "/cookbook";
  std::string error;
  const std::vector<ReadRecipe> array =
      testing::ParseRecipeArray(ReadWhole(directory + "/recipes.json"), error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(array.size(), records);
  const std::map<std::string, std::string> zip =
      testing::ReadZipEntries(directory + "/recipes.zip", error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(zip.size(), records);

  // One folder per record, each with its recipe.json, the zip's entry of the same name.
  const std::vector<std::string> capture = SplitLines(SampleCapture());
  std::set<std::int64_t> header_lines;
  std::set<std::string> names;
  std::size_t folders = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (!entry.is_directory()) continue;
    ++folders;
    const std::string folder = entry.path().filename().string();
    const std::string json = ReadWhole(entry.path() / "recipe.json");
    EXPECT_EQ(zip.count(folder + "/recipe.json") == 1 ? zip.at(folder + "/recipe.json") : "", json)
        << folder;
    const ReadRecipe recipe = testing::ParseRecipe(json, RecipeForm::kFolder);
    EXPECT_EQ(recipe.type_errors, std::vector<std::string>{}) << folder;
    names.insert(recipe.name);
    const std::int64_t line = HeaderLineOf(recipe.description);
    header_lines.insert(line);
    ASSERT_GE(line, 1);
    ASSERT_LE(static_cast<std::size_t>(line), capture.size());
    EXPECT_FALSE(capture[static_cast<std::size_t>(line) - 1].empty()) << folder << " " << line;
  }
  EXPECT_EQ(folders, records);
  EXPECT_EQ(header_lines.size(), records);  // every recipe its own header line
  for (const ReadRecipe& recipe : array) EXPECT_TRUE(names.contains(recipe.name)) << recipe.name;
  EXPECT_EQ(EntriesBeginningWith(exported.Path(), ".cookbook"), std::vector<std::string>{});
}

// The header line named is the recipe's own: a recipe lower in the capture names its line.
TEST(JsonRun, EachRecipeNamesTheLineOfItsHeader) {
  ScratchDirectory dir;
  dir.WriteFile("DELP.CFG", CrLfLines({"0", "1", "0"}));
  dir.WriteFile("CAPTURE.TXT", CrLfLines({"chatter", "---Start", "Pea soup", "Cook peas.", "---End",
                                          "more chatter", "", "---Start", "Bean soup",
                                          "Cook beans.", "---End", "the end"}));
  const ProgramRun run = RunWith(dir, {"--json", "out", "CAPTURE.TXT"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  std::string error;
  const std::vector<ReadRecipe> array =
      testing::ParseRecipeArray(ReadWhole(dir.Path() + "/out/recipes.json"), error);
  ASSERT_EQ(array.size(), 2u) << error;
  EXPECT_EQ(array[0].name, "Pea soup");
  EXPECT_TRUE(array[0].description.starts_with("From CAPTURE.TXT, line 2."))
      << array[0].description;
  EXPECT_EQ(array[1].name, "Bean soup");
  EXPECT_TRUE(array[1].description.starts_with("From CAPTURE.TXT, line 8."))
      << array[1].description;
}

TEST(JsonRun, ADirectoryThatHoldsAFileIsRefusedBeforeAnythingIsTouched) {
  ScratchDirectory dir;
  PrepareExample(dir);
  fs::create_directory(dir.Path() + "/out");
  dir.WriteFile("out/notes.txt", "mine\n");
  const ProgramRun run = RunWith(dir, {"--json", "out", "SAMPLE.TXT"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_EQ(run.standard_error,
            "recipesort: 'out' is not an empty directory; name a new or empty one\n"
            "Try 'recipesort --help' for more information.\n");
  EXPECT_FALSE(dir.Exists("OTHER"));
  EXPECT_EQ(dir.ReadFile("out/notes.txt"), "mine\n");
  EXPECT_EQ(EntriesBeginningWith(dir.Path(), ".out"), std::vector<std::string>{});
}

// An empty DIR is taken, and replaced by the export.
TEST(JsonRun, AnEmptyDirectoryTakesTheExport) {
  ScratchDirectory dir;
  PrepareExample(dir);
  fs::create_directory(dir.Path() + "/out");
  const ProgramRun run = RunWith(dir, {"--json", "out/", "SAMPLE.TXT"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_TRUE(dir.Exists("out/recipes.json"));
  EXPECT_TRUE(dir.Exists("out/recipes.zip"));
}

// Runs that end before the conversion pass has finished leave no DIR and no staging tree: an
// error screen, a capture that is missing, and a DIR that could not be renamed onto.
TEST(JsonRun, AnEarlyEndLeavesNoDirectoryAndNoStagingTree) {
  ScratchDirectory dir;
  dir.WriteFile("DELP.CFG", CrLfLines({"0", "1", "0"}));
  std::vector<std::string> long_recipe = {"---Start", "Endless soup"};
  long_recipe.resize(230, "stir");
  dir.WriteFile("LONG.TXT", CrLfLines({"---Start", "Pea soup", "---End"}) + CrLfLines(long_recipe) +
                                CrLfLines({"---End", "x"}));

  const ProgramRun error_screen = RunWith(dir, {"--json", "out", "LONG.TXT"});
  EXPECT_EQ(error_screen.exit_status, 1);
  const ProgramRun missing = RunWith(dir, {"--json", "out", "MISSING.TXT"});
  EXPECT_EQ(missing.exit_status, 2) << "refused before anything is touched";
  EXPECT_FALSE(dir.Exists("out"));
  EXPECT_EQ(EntriesBeginningWith(dir.Path(), ".out"), std::vector<std::string>{});

  // A fatal stop once the run is under way: no settings file.
  ScratchDirectory unset;
  unset.WriteFile("LONG.TXT", CrLfLines({"---Start", "Pea soup", "---End", "x"}));
  const ProgramRun no_settings = RunWith(unset, {"--json", "out", "LONG.TXT"});
  EXPECT_EQ(no_settings.exit_status, 255);
  EXPECT_FALSE(unset.Exists("out"));
  EXPECT_EQ(EntriesBeginningWith(unset.Path(), ".out"), std::vector<std::string>{});
}

// A staging tree whose run was killed is removed by the next run; one that a live run holds
// locked is left alone.
TEST(JsonRun, ADeadRunsStagingTreeIsRemovedAndALiveOnesKept) {
  ScratchDirectory dir;
  PrepareExample(dir);
  const std::string dead = dir.Path() + "/.out.recipesort-dead01";
  const std::string live = dir.Path() + "/.out.recipesort-live01";
  fs::create_directories(dead + "/Pea soup");
  dir.WriteFile(".out.recipesort-dead01/Pea soup/recipe.json", "{}\n");
  fs::create_directories(live);
  const int live_lock = ::open(live.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(live_lock, 0);
  ASSERT_EQ(::flock(live_lock, LOCK_EX | LOCK_NB), 0);

  const ProgramRun run = RunWith(dir, {"--json", "out", "SAMPLE.TXT"});
  ::close(live_lock);
  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_FALSE(fs::exists(dead));
  EXPECT_TRUE(fs::exists(live));
  EXPECT_TRUE(dir.Exists("out/recipes.json"));
}

// The captures' code page: latin1's é is 0xE9, code page 437's is 0x82.
TEST(JsonRun, TheCharsetNamesTheCapturesCodePage) {
  struct CharsetCase {
    std::vector<std::string> charset_arguments;
    std::string title_bytes;
  };
  const std::vector<CharsetCase> cases = {{{}, "Caf\x82 soup"},
                                          {{"--charset", "latin1"}, "Caf\xE9 soup"},
                                          {{"--charset", "cp850"}, "Caf\x82 soup"}};
  for (const CharsetCase& each : cases) {
    ScratchDirectory dir;
    dir.WriteFile("DELP.CFG", CrLfLines({"0", "1", "0"}));
    dir.WriteFile("CAPTURE.TXT", CrLfLines({"---Start", each.title_bytes, "Stir.", "---End", "x"}));
    std::vector<std::string> arguments = each.charset_arguments;
    arguments.insert(arguments.end(), {"--json", "out", "CAPTURE.TXT"});
    const ProgramRun run = RunWith(dir, arguments);
    ASSERT_EQ(run.exit_status, 0) << run.standard_error;
    std::string error;
    const std::vector<ReadRecipe> array =
        testing::ParseRecipeArray(ReadWhole(dir.Path() + "/out/recipes.json"), error);
    ASSERT_EQ(array.size(), 1u) << error;
    EXPECT_EQ(array[0].name, "Caf\xC3\xA9 soup") << each.title_bytes;
  }
}

}  // namespace
}  // namespace recipesort
