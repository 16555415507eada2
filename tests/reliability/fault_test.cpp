// Faults of the file system end to end: a full disk while the sorted files are written, a
// current directory that cannot be written, input names that reach no readable file (a
// directory, a missing file or directory, devices), a FIFO as the input, a transcript that nobody
// reads, and the input named through another spelling of a sorted file. Each test looks at the
// files left behind.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "tests/reliability/live_program.h"
#include "tests/reliability/reliability_support.h"

namespace recipesort::testing {
namespace {

namespace fs = std::filesystem;

void ExpectNoConvertedFile(const ScratchDirectory& directory) {
  for (const std::string& name : kConvertedFiles) {
    EXPECT_FALSE(directory.Exists(name)) << name;
  }
}

// --- A full disk -------------------------------------------------------------------------------

// A file of the run is a link to /dev/full: every write to it fails as on a full disk. (The
// identity check lets it open: nothing else open is /dev/full.) OTHER is written out when the
// conversion pass closes the sorted files; CC2PLOUT when the first converter's files are closed.
struct FullFile {
  const char* name;
  std::string file;
};

class FullDiskAtAClose : public ::testing::TestWithParam<FullFile> {};

TEST_P(FullDiskAtAClose, KeepsEveryFileWrittenBeforeWholeAndStops) {
  const std::string& full = GetParam().file;
  const std::string capture = EveryKindCapture();
  const auto reference = FilesOfNormalRun(capture, DefaultSettings());
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture);
  directory.WriteFile("DELP.CFG", DefaultSettings());
  fs::create_symlink("/dev/full", fs::path(directory.Path()) / full);

  const ProgramRun run = RunRecipesort(directory, "CAPTURE.TXT\n\n\n", kRunLimit);

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, "Disk full")) << LastScreen(run.standard_output);
  EXPECT_EQ(directory.ReadFile(kCaptureName), capture);
  EXPECT_TRUE(fs::is_symlink(fs::path(directory.Path()) / full));
  for (const std::string& name : kSortedFiles) {
    if (name != full) {
      EXPECT_EQ(directory.ReadFile(name), reference.at(name)) << name;
    }
  }
  // No converter runs after the failure.
  for (const std::string& name : kConvertedFiles) {
    if (name != full) {
      EXPECT_FALSE(directory.Exists(name)) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, FullDiskAtAClose,
                         ::testing::Values(FullFile{"SortedFile", "OTHER"},
                                           FullFile{"ConvertedFile", "CC2PLOUT"}),
                         [](const ::testing::TestParamInfo<FullFile>& test) {
                           return std::string(test.param.name);
                         });

TEST(FullDisk, WhileRecipesAreSortedLeavesWholeRecipesInTheOtherSortedFiles) {
  // Enough OTHER recipes that their output buffer is written out during the pass.
  const GeneratedCapture capture = MakeCapture(9000);
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());
  fs::create_symlink("/dev/full", fs::path(directory.Path()) / "OTHER");

  const ProgramRun run = RunRecipesort(directory, "CAPTURE.TXT\n\n\n", kRunLimit);

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, "Disk full")) << LastScreen(run.standard_output);
  EXPECT_FALSE(AnyScreenShows(run.standard_output, "E.O.F. at Line"));
  EXPECT_EQ(directory.ReadFile(kCaptureName), capture.bytes);
  bool closed = false;
  const int mrs = WholeRecipesIn(directory.ReadFile("MRS-MAST"), capture.mrs_recipes, closed);
  EXPECT_GT(mrs, 0) << "the MRS recipes sorted before the failure are lost";
  EXPECT_LT(mrs, static_cast<int>(capture.mrs_recipes.size()));
  EXPECT_FALSE(closed);
  for (const char* name : {"PLATTERO", "COMPCHEF", "MEALMAST", "VITTLES", "STEVENS"}) {
    EXPECT_EQ(directory.ReadFile(name), "") << name;
  }
  ExpectNoConvertedFile(directory);
}

TEST(SortedFileName, TakenByADirectoryStopsTheRunBeforeAnyLineIsRead) {
  const GeneratedCapture capture = MakeCapture(3);
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());
  fs::create_directory(fs::path(directory.Path()) / "MRS-MAST");

  const ProgramRun run = RunRecipesort(directory, "CAPTURE.TXT\n\n\n", kRunLimit);

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, "Path/File access error"))
      << LastScreen(run.standard_output);
  EXPECT_EQ(directory.ReadFile(kCaptureName), capture.bytes);
  for (const char* name : {"PLATTERO", "COMPCHEF", "MEALMAST"}) {
    EXPECT_EQ(directory.ReadFile(name), "") << name;
  }
  EXPECT_TRUE(fs::is_directory(fs::path(directory.Path()) / "MRS-MAST"));
  EXPECT_FALSE(directory.Exists("OTHER"));
}

// --- A current directory that cannot be written -----------------------------------------------

// Runs in the child: as root, become nobody, so that the directory's permissions apply.
bool BecomeUnprivileged(const char*) {
  if (::geteuid() != 0) return true;
  constexpr gid_t kNobodyGroup = 65534;
  constexpr uid_t kNobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyGroup) == 0 && ::setuid(kNobody) == 0;
}

// Runs in the child: in a mount namespace of its own, the directory becomes a read-only mount
// of itself. Nothing outside the child sees it.
bool MountDirectoryReadOnly(const char* directory) {
  return ::unshare(CLONE_NEWNS) == 0 &&
         ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount(directory, directory, nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, directory, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

struct UnwritableCase {
  const char* name;
  ChildSetUp set_up;
  bool remove_write_permission;
};

class UnwritableDirectory : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(UnwritableDirectory, StopsBeforeCreatingAnyFileAndLeavesTheCaptureAlone) {
  const UnwritableCase& unwritable = GetParam();
  const GeneratedCapture capture = MakeCapture(3);
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());
  if (unwritable.remove_write_permission) {
    fs::permissions(directory.Path(), fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  }

  LiveProgram program(RECIPESORT_BINARY, directory.Path(), unwritable.set_up);
  program.Write("CAPTURE.TXT\n\n\n");
  program.CloseInput();
  const int status = program.Wait(kRunLimit);
  fs::permissions(directory.Path(), fs::perms::owner_all);
  if (status == kSetUpFailed) GTEST_SKIP() << unwritable.name << " cannot be set up here";

  EXPECT_EQ(status, 255) << program.Errors();
  EXPECT_TRUE(AnyScreenShows(program.Output(), "Path/File access error"))
      << LastScreen(program.Output());
  EXPECT_EQ(directory.ReadFile(kCaptureName), capture.bytes);
  EXPECT_EQ(FilesLeft(directory).size(), 1u) << "only DELP.CFG may be there";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UnwritableDirectory,
    ::testing::Values(UnwritableCase{"NoWritePermission", BecomeUnprivileged, true},
                      UnwritableCase{"ReadOnlyMount", MountDirectoryReadOnly, false}),
    [](const ::testing::TestParamInfo<UnwritableCase>& test) { return test.param.name; });

// --- Input names that reach no readable file ---------------------------------------------------

// The first block device under /dev, if there is one.
std::optional<std::string> SomeBlockDevice() {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator("/dev", ignored)) {
    if (entry.is_block_file(ignored)) return entry.path().string();
  }
  return std::nullopt;
}

struct RefusedInput {
  const char* name;
  std::string typed;
  const char* message;
};

class RefusedInputName : public ::testing::TestWithParam<RefusedInput> {};

TEST_P(RefusedInputName, StopsWithItsMessageAndLeavesEarlierSortedFilesAlone) {
  const RefusedInput& refused = GetParam();
  const ScratchDirectory directory;
  directory.WriteFile("DELP.CFG", DefaultSettings());
  fs::create_directory(fs::path(directory.Path()) / "SUBDIR");
  // A sorted file of an earlier run: it stays as it was, since no sorted file is opened yet.
  directory.WriteFile("OTHER", CrLfLines({"---Start", "from the last run", " ", "---End"}));

  const ProgramRun run =
      RunRecipesort(directory, refused.typed + "\n\n\n", std::chrono::milliseconds(20000));

  EXPECT_FALSE(run.timed_out) << "reading " << refused.typed << " did not end";
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, refused.message))
      << LastScreen(run.standard_output);
  EXPECT_EQ(directory.ReadFile("OTHER"),
            CrLfLines({"---Start", "from the last run", " ", "---End"}));
  for (const std::string& name : kSortedFiles) {
    if (name != "OTHER") {
      EXPECT_FALSE(directory.Exists(name)) << name;
    }
  }
}

std::vector<RefusedInput> RefusedInputs() {
  std::vector<RefusedInput> inputs = {
      {"Directory", "SUBDIR", "Path/File access error"},
      {"MissingFile", "MISSING.TXT", "File not found"},
      {"MissingDirectory", "NODIR/CAPTURE.TXT", "Path not found"},
      {"EmptyName", "", "Bad file name or number"},
      {"DevNull", "/dev/null", "Path/File access error"},
      {"DevZero", "/dev/zero", "Path/File access error"},
      {"Terminal", "/dev/tty", "Path/File access error"},
  };
  if (const std::optional<std::string> block = SomeBlockDevice()) {
    inputs.push_back({"BlockDevice", *block, "Path/File access error"});
  }
  return inputs;
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedInputName, ::testing::ValuesIn(RefusedInputs()),
                         [](const ::testing::TestParamInfo<RefusedInput>& test) {
                           return test.param.name;
                         });

// --- A FIFO as the input -----------------------------------------------------------------------

// Opens the FIFO for writing once the program has opened it for reading.
int OpenFifoForWriting(const std::string& path, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor >= 0) {
      ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
      return descriptor;
    }
    if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    ASSERT_GT(put, 0) << "the FIFO's reader went away";
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

TEST(FifoInput, IsReadToItsEndLikeAFile) {
  // More than a pipe holds, so the program reads while the test writes.
  const GeneratedCapture capture = MakeCapture(3000);
  const auto reference = FilesOfNormalRun(capture.bytes, DefaultSettings());
  const ScratchDirectory directory;
  directory.WriteFile("DELP.CFG", DefaultSettings());
  const std::string fifo = directory.Path() + "/CAPTURE.FIFO";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

  LiveProgram program(RECIPESORT_BINARY, directory.Path());
  program.Write("CAPTURE.FIFO\n\n\n");
  program.CloseInput();
  const int writer = OpenFifoForWriting(fifo, std::chrono::milliseconds(20000));
  ASSERT_GE(writer, 0) << "the program did not open the FIFO";
  WriteAll(writer, capture.bytes);
  ::close(writer);

  EXPECT_EQ(program.Wait(kRunLimit), 0) << LastScreen(program.Output());
  EXPECT_EQ(FilesLeft(directory), reference);
}

// --- Nobody reads the transcript -------------------------------------------------------------

TEST(ClosedStandardOutput, CostsTheFilesNothing) {
  const std::string capture = EveryKindCapture();
  const auto reference = FilesOfNormalRun(capture, DefaultSettings());
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture);
  directory.WriteFile("DELP.CFG", DefaultSettings());

  LiveProgram program(RECIPESORT_BINARY, directory.Path());
  program.CloseOutput();  // as `recipesort | head -1` once head has ended
  program.Write("CAPTURE.TXT\n\n\n");
  program.CloseInput();

  EXPECT_EQ(program.Wait(kRunLimit), 0) << program.Errors();
  EXPECT_EQ(FilesLeft(directory), reference);
}

// --- The input named through another spelling of a sorted file ---------------------------------

struct OtherSpelling {
  const char* name;
  std::string (*typed)(const ScratchDirectory& directory);
};

class InputIsASortedFile : public ::testing::TestWithParam<OtherSpelling> {};

TEST_P(InputIsASortedFile, StopsWithFileAlreadyOpenAndLeavesTheInputUntouched) {
  const GeneratedCapture capture = MakeCapture(4);
  const ScratchDirectory directory;
  directory.WriteFile("DELP.CFG", DefaultSettings());
  directory.WriteFile("OTHER", capture.bytes);
  fs::create_symlink("OTHER", fs::path(directory.Path()) / "LINK.TXT");
  fs::create_hard_link(fs::path(directory.Path()) / "OTHER",
                       fs::path(directory.Path()) / "HARD.TXT");

  const ProgramRun run =
      RunRecipesort(directory, GetParam().typed(directory) + "\n\n\n", kRunLimit);

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, "File already open"))
      << LastScreen(run.standard_output);
  EXPECT_EQ(directory.ReadFile("OTHER"), capture.bytes);
  // The sorted files opened before OTHER are created empty; the later ones not at all.
  for (const char* name : {"PLATTERO", "COMPCHEF", "MEALMAST", "MRS-MAST", "VITTLES"}) {
    EXPECT_EQ(directory.ReadFile(name), "") << name;
  }
  EXPECT_FALSE(directory.Exists("STEVENS"));
  EXPECT_FALSE(directory.Exists("IMPORT.MMF"));
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, InputIsASortedFile,
    ::testing::Values(
        OtherSpelling{"SameName", [](const ScratchDirectory&) { return std::string("OTHER"); }},
        OtherSpelling{"DotSlash", [](const ScratchDirectory&) { return std::string("./OTHER"); }},
        OtherSpelling{"SmallLetters", [](const ScratchDirectory&) { return std::string("other"); }},
        OtherSpelling{
            "AbsolutePath",
            [](const ScratchDirectory& directory) { return directory.Path() + "/OTHER"; }},
        OtherSpelling{"ThroughParent",
                      [](const ScratchDirectory& directory) {
                        return "../" + fs::path(directory.Path()).filename().string() + "/OTHER";
                      }},
        OtherSpelling{"SymbolicLink",
                      [](const ScratchDirectory&) { return std::string("LINK.TXT"); }},
        OtherSpelling{"HardLink", [](const ScratchDirectory&) { return std::string("HARD.TXT"); }}),
    [](const ::testing::TestParamInfo<OtherSpelling>& test) { return test.param.name; });

}  // namespace
}  // namespace recipesort::testing
