// The whole-run fuzz target runs the program over files held in memory. Those files must behave
// as the system's do for everything a run does: the same run on disk and in memory ends the same
// way and leaves the same files, byte for byte.
#include "tests/fuzz/in_memory_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/run.h"
#include "tests/reliability/reliability_support.h"
#include "tests/support/case_names.h"
#include "tests/support/fake_device.h"
#include "tests/support/scratch_directory.h"

namespace recipesort::testing {
namespace {

using fuzz::InMemoryFiles;

// Every CR goes, a lone one as well as those before an LF: "A\r\nB" becomes "A\nB".
std::string WithLineFeedEnds(std::string bytes) {
  std::erase(bytes, '\r');
  return bytes;
}

// A capture cut in the middle of a recipe: an error screen without --keep-going, a recipe set
// aside with it.
std::string CutInARecipe(const std::string& bytes) {
  // The result holds the first "MMMMM" and ends just before the second. The search for the second
  // starts 5 past the first, so with the first at 100 it starts at 105 and can't find the same
  // five letters again. With no second one, find gives npos and the capture comes back whole.
  return bytes.substr(0, bytes.find("MMMMM", bytes.find("MMMMM") + 5));
}

struct RunCase {
  // Also the source of the test's name, so it must differ from case to case.
  const char* what;
  std::string capture;
  bool keep_going = false;
  std::string typed_name = "CAPTURE.TXT";            // as the user types it at the question
  std::map<std::string, std::string> earlier_files;  // what earlier runs left
};

// GoogleTest finds this by argument lookup and prints a failing case with it, so the message names
// the case instead of dumping the bytes of the struct.
void PrintTo(const RunCase& each, std::ostream* out) {
  *out << each.what;
}

std::vector<RunCase> Cases() {
  const std::string sample = SourceFile("examples/SAMPLE.TXT");
  return {
      {"the example capture", sample, false, "CAPTURE.TXT", {}},
      {"the example with LF line ends", WithLineFeedEnds(sample), false, "CAPTURE.TXT", {}},
      {"the example with --keep-going", sample, true, "CAPTURE.TXT", {}},
      {"a recipe cut off", CutInARecipe(sample), false, "CAPTURE.TXT", {}},
      {"a recipe cut off, with --keep-going", CutInARecipe(sample), true, "CAPTURE.TXT", {}},
      {"the name typed in other letters", sample, false, "capture.txt", {}},
      {"a name that is no file", sample, false, "NONE.TXT", {}},
      {"over the longer files of an earlier run, an export ending in SUB among them",
       sample,
       false,
       "CAPTURE.TXT",
       {{"MM2PLOUT", "-Begin Recipe Export- earlier\r\n-End Recipe Export-\r\n\x1a\x1a"},
        {"OTHER", std::string(100'000, 'o')},
        {"CC2PLOUT", std::string(100'000, 'c')},
        {"REJECTS", "of an earlier run\r\n"}}},
  };
}

using Files = std::map<std::string, std::string>;

// The map orders the files by name, so the order in which the directory lists them can't make two
// equal sets differ.
Files FilesOnDisk(const ScratchDirectory& directory) {
  Files files;
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    const std::string name = entry.path().filename().string();
    files.emplace(name, directory.ReadFile(name));
  }
  return files;
}

Files FilesInMemory(InMemoryFiles& memory) {
  Files files;
  const std::vector<DirectoryEntry> entries = memory.Entries(".").value();
  for (const DirectoryEntry& entry : entries) {
    // The disk side's directory_iterator leaves these two out, so they must not count here either.
    if (entry.name == "." || entry.name == "..") continue;
    files.emplace(entry.name, std::string(memory.Bytes(entry.name).value()));
  }
  return files;
}

// A null `memory` selects the overload that works on the real disk. It is given no directory, so
// the files must lie in the current one.
int RunWith(const RunCase& run, FileSystem* memory) {
  FakeDevice device;
  device.keep_screens = false;
  device.typed_lines.push_back(run.typed_name);
  SortingOptions options;
  options.keep_going = run.keep_going;
  return memory == nullptr ? RunProgram(device, options) : RunProgram(device, options, *memory);
}

class InMemoryFilesTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(InMemoryFilesTest, ARunLeavesTheSameFilesAsOnDisk) {
  const RunCase& run = GetParam();
  const std::string settings = SourceFile("examples/DELP.CFG");

  // Made the current directory, because the disk run looks for its files there.
  const ScratchDirectory disk(ScratchDirectory::Current::kYes);
  disk.WriteFile("CAPTURE.TXT", run.capture);
  disk.WriteFile("DELP.CFG", settings);
  for (const auto& [name, bytes] : run.earlier_files) disk.WriteFile(name, bytes);
  const int status_on_disk = RunWith(run, nullptr);

  InMemoryFiles memory;
  memory.Put("CAPTURE.TXT", run.capture);
  memory.Put("DELP.CFG", settings);
  for (const auto& [name, bytes] : run.earlier_files) memory.Put(name, bytes);
  const int status_in_memory = RunWith(run, &memory);

  // The two runs are compared with each other, not with a fixed status, so cases that end in an
  // error screen need no expected value of their own.
  EXPECT_EQ(status_in_memory, status_on_disk);
  EXPECT_EQ(FilesInMemory(memory), FilesOnDisk(disk));
  // Holds for the runs that fail too: each way out of a run must close what it opened.
  EXPECT_EQ(memory.OpenDescriptors(), 0U);
}

INSTANTIATE_TEST_SUITE_P(Runs, InMemoryFilesTest, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<RunCase>& each) {
                           // GoogleTest takes only letters, digits and underscores in a test name,
                           // while `what` holds spaces and dashes.
                           return TestName(each.param.what);
                         });

// The calls answer as the system's do where the file layer looks at the answer.
TEST(InMemoryFiles, AnswerAsTheSystemDoes) {
  InMemoryFiles files;
  struct stat info {};
  EXPECT_EQ(files.Open("MISSING", O_RDONLY, 0), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(files.Status("MISSING", info), -1);
  EXPECT_EQ(errno, ENOENT);

  const int writer = files.Open("OUT", O_RDWR | O_CREAT, 0666);
  ASSERT_GE(writer, 0);
  EXPECT_EQ(files.WriteAll(writer, "abcdef", nullptr), 0);
  // Cuts "abcdef" to "abcd" but leaves the descriptor's offset at 6.
  EXPECT_EQ(files.Truncate(writer, 4), 0);
  // Without this seek "XY" would land at offset 6, behind a gap of two NULs.
  EXPECT_EQ(files.Seek(writer, 0, SEEK_END), 4);
  EXPECT_EQ(files.WriteAll(writer, "XY", nullptr), 0);
  char bytes[8] = {};
  // Asks for 8 bytes from offset 3 of a file of 6, so a short read of 3 is the right answer.
  EXPECT_EQ(files.ReadAt(writer, bytes, sizeof bytes, 3), 3);
  EXPECT_EQ(std::string(bytes, 3), "dXY");
  EXPECT_EQ(files.Bytes("OUT"), "abcdXY");

  // A second descriptor on the same file, with its own offset: its reads start at 0 wherever the
  // writer stands.
  const int reader = files.Open("OUT", O_RDONLY, 0);
  struct stat by_name {};
  ASSERT_EQ(files.Status("OUT", by_name), 0);
  ASSERT_EQ(files.DescriptorStatus(reader, info), 0);
  EXPECT_EQ(info.st_ino, by_name.st_ino) << "one file, one identity";
  EXPECT_EQ(info.st_size, 6);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // WriteAll returns the error number itself, unlike the calls that return -1 and set errno.
  EXPECT_EQ(files.WriteAll(reader, "no", nullptr), EBADF);
  EXPECT_EQ(files.Read(reader, bytes, 4), 4);
  EXPECT_EQ(files.Read(reader, bytes, 4), 2);
  // Six bytes in reads of 4 give 4, then 2, then 0 for the end of the file.
  EXPECT_EQ(files.Read(reader, bytes, 4), 0);

  // Both descriptors are still open: the name goes at once, yet each must still close normally.
  EXPECT_EQ(files.Unlink("OUT"), 0);
  EXPECT_FALSE(files.Bytes("OUT").has_value());
  EXPECT_EQ(files.Close(reader), 0);
  // A second close of the same descriptor must fail and leave the writer's descriptor alone, which
  // the next close relies on.
  EXPECT_EQ(files.Close(reader), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(files.Close(writer), 0);
  EXPECT_EQ(files.OpenDescriptors(), 0U);
}

}  // namespace
}  // namespace recipesort::testing
