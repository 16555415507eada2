// A whole run over a folder that holds one capture twice: DUPLICATES lists every recipe as a
// group of two, and every file the run leaves, and the report's notes, are the same whether the
// recipes' copies are looked for in memory or on disk past a bound of one recipe, and whether the
// recipes are hashed on the writer thread (the system's files) or where they are written (files
// that serve no threads). The large capture fills many of a sorted file's buffers, and holds a
// recipe larger than one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/run.h"
#include "console/outcome.h"
#include "platform/capture_list.h"
#include "platform/channels.h"
#include "platform/file_system.h"
#include "sorter/duplicates.h"
#include "tests/support/fake_device.h"
#include "tests/support/run_program.h"
#include "tests/support/scratch_directory.h"

namespace recipesort::testing {
namespace {

// The system's files, through a wrapper that does not say it serves threads: the run writes
// at once and hashes every recipe where it is written.
class UnthreadedFiles final : public ForwardingFiles {
 public:
  UnthreadedFiles() : ForwardingFiles(SystemFiles()) {}
};

// A capture, and the DUPLICATES that a folder holding it twice (col/A.TXT, col/B.TXT) gives.
struct CaptureTwice {
  std::string capture;
  std::string duplicates;
};

// Recipes of three lines and chatter between them.
CaptureTwice SmallCapture() {
  return {CrLfLines({"Hello all", "---Start", "  Soup", "---End", "chatter", "---Start", "  Stew",
                     "---End", "---Start", "  Bread", "---End", "bye"}),
          CrLfLines({"col/A.TXT:2", "col/B.TXT:2", "", "col/A.TXT:6", "col/B.TXT:6", "",
                     "col/A.TXT:9", "col/B.TXT:9", ""})};
}

// Many different recipes, together several of a sorted file's buffers, with one recipe larger
// than a buffer among them.
CaptureTwice LargeCapture() {
  std::vector<std::string> lines = {"Hello all"};
  std::vector<std::string> listed;
  constexpr int kRecipes = 600;
  constexpr int kLargeRecipe = 250;
  for (int recipe = 0; recipe < kRecipes; ++recipe) {
    const std::string header_line = std::to_string(lines.size() + 1);
    listed.insert(listed.end(), {"col/A.TXT:" + header_line, "col/B.TXT:" + header_line, ""});
    lines.push_back("---Start");
    const bool large = recipe == kLargeRecipe;
    const std::size_t width = large ? 1500 : 40;
    for (int line = 0; line < 40; ++line) {
      const std::string text = "  dish " + std::to_string(recipe) + " line " + std::to_string(line);
      lines.push_back(text + std::string(width - text.size(), large ? 'x' : ' '));
    }
    if (large) {
      for (int line = 40; line < 190; ++line) lines.push_back("  " + std::string(1500, 'y'));
    }
    lines.push_back("---End");
  }
  lines.push_back("bye");
  return {CrLfLines(lines), CrLfLines(listed)};
}

// Every file of the run's directory, by name, with its bytes, and the report's notes.
struct RunResult {
  std::map<std::string, std::string> files;
  std::vector<std::string> notes;
  bool operator==(const RunResult&) const = default;
};

RunResult RunOverCaptureTwice(const std::string& capture, std::size_t duplicates_in_memory,
                              FileSystem& system) {
  const ScratchDirectory dir(ScratchDirectory::Current::kYes);
  std::filesystem::create_directories(std::filesystem::path(dir.Path()) / "col");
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
  EXPECT_EQ(RunProgram(device, options, outcome, system), 0);
  result.notes = outcome.notes;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
    if (entry.is_regular_file()) {
      const std::string name = entry.path().filename().string();
      result.files[name] = dir.ReadFile(name);
    }
  }
  return result;
}

std::string CopiesNote(std::size_t recipes) {
  return std::to_string(recipes) + " recipes occur more than once, in " +
         std::to_string(2 * recipes) + " copies, each sorted and converted; DUPLICATES lists where";
}

TEST(CollectionRunTest, CopiesAreTheSameHashedAnywhereAndLookedForAnywhere) {
  struct Case {
    const char* what;
    CaptureTwice twice;
    std::size_t recipes;
    std::size_t least_size;  // of the capture
  };
  const Case cases[] = {{"small capture", SmallCapture(), 3, 0},
                        {"large capture", LargeCapture(), 600, 2 * kDefaultWriteBufferSize}};
  UnthreadedFiles unthreaded;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ASSERT_GE(test.twice.capture.size(), test.least_size);
    const RunResult in_memory =
        RunOverCaptureTwice(test.twice.capture, kDuplicatesInMemory, unthreaded);
    ASSERT_TRUE(in_memory.files.contains("DUPLICATES"));
    EXPECT_EQ(in_memory.files.at("DUPLICATES"), test.twice.duplicates);
    EXPECT_NE(std::find(in_memory.notes.begin(), in_memory.notes.end(), CopiesNote(test.recipes)),
              in_memory.notes.end());
    EXPECT_EQ(RunOverCaptureTwice(test.twice.capture, 1, unthreaded), in_memory) << "spilled";
    EXPECT_EQ(RunOverCaptureTwice(test.twice.capture, kDuplicatesInMemory, SystemFiles()),
              in_memory)
        << "hashed on the writer thread";
    EXPECT_EQ(RunOverCaptureTwice(test.twice.capture, 1, SystemFiles()), in_memory)
        << "hashed on the writer thread, spilled";
  }
}

}  // namespace
}  // namespace recipesort::testing
