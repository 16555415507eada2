// A whole run over a folder that holds one capture twice, with the recipes' copies looked for on
// disk past a bound of one recipe in memory: DUPLICATES lists every recipe as a group of two, and
// every file the run leaves, and the report's notes, are as in the run that looks for them in
// memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/run.h"
#include "console/outcome.h"
#include "platform/capture_list.h"
#include "sorter/duplicates.h"
#include "tests/support/fake_device.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_directory.h"

namespace recipesort::testing {
namespace {

// Every file of the run's directory, by name, with its bytes, and the report's notes.
struct RunResult {
  std::map<std::string, std::string> files;
  std::vector<std::string> notes;
  bool operator==(const RunResult&) const = default;
};

RunResult RunOverCaptureTwice(std::size_t duplicates_in_memory) {
  const ScratchDirectory dir(ScratchDirectory::Current::kYes);
  std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "col");
  const std::string capture =
      CrLfLines({"Hello all", "---Start", "  Soup", "---End", "chatter", "---Start", "  Stew",
                 "---End", "---Start", "  Bread", "---End", "bye"});
  dir.WriteFile("col/A.TXT", capture);
  dir.WriteFile("col/B.TXT", capture);
  dir.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));
  const std::vector<std::string> given = {"col"};
  SortingOptions options;
  options.captures = ListCaptures(given, {}).captures;
  options.duplicates_in_memory = duplicates_in_memory;
  FakeDevice device;
  RunResult result;
  RunOutcome outcome;
  EXPECT_EQ(RunProgram(device, options, outcome), 0);
  result.notes = outcome.notes;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.is_regular_file()) {
      const std::string name = entry.path().filename().string();
      result.files[name] = dir.ReadFile(name);
    }
  }
  return result;
}

TEST(CollectionRunTest, CopiesLookedForOnDiskAsInMemory) {
  const RunResult in_memory = RunOverCaptureTwice(kDuplicatesInMemory);
  ASSERT_TRUE(in_memory.files.contains("DUPLICATES"));
  EXPECT_EQ(in_memory.files.at("DUPLICATES"),
            CrLfLines({"col/A.TXT:2", "col/B.TXT:2", "", "col/A.TXT:6", "col/B.TXT:6", "",
                       "col/A.TXT:9", "col/B.TXT:9", ""}));
  EXPECT_NE(std::find(in_memory.notes.begin(), in_memory.notes.end(),
                      "3 recipes occur more than once, in 6 copies, each sorted and converted; "
                      "DUPLICATES lists where"),
            in_memory.notes.end());
  EXPECT_EQ(RunOverCaptureTwice(1), in_memory);
}

}  // namespace
}  // namespace recipesort::testing
