// Faults of the file system end to end: a full disk while the sorted files, REJECTS or the
// converted files are written, a current directory that cannot be written, input names that reach
// no readable file (a directory, a missing file or directory, devices), a FIFO as the input, a
// transcript that nobody reads, and the input named through another spelling of a sorted file. Each
// test looks at the files left behind.
#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/channels.h"
#include "tests/reliability/live_program.h"
#include "tests/reliability/reliability_support.h"

namespace recipesort::testing {
namespace {

namespace fs = std::filesystem;

// Writes every file a run writes as an earlier run might have left it, and gives the files of
// the directory then: what a run that changes nothing leaves.
std::map<std::string, std::string> EarlierRunIn(const ScratchDirectory& directory) {
  for (const std::string& name : kRunOutputs) {
    directory.WriteFile(name, "from an earlier run: " + name + "\r\n");
  }
  return FilesLeft(directory);
}

// --- A full disk -------------------------------------------------------------------------------

constexpr std::size_t kPage = 4096;

// A capture of this many recipes sorts into files of several output buffers each.
constexpr int kManyRecipes = 36000;

std::size_t PagesFor(std::size_t bytes) {
  return (bytes + kPage - 1) / kPage;
}

// A tmpfs of a given size mounted on a directory, in a mount namespace of this test process's
// own: nothing outside the process sees it. Mounted() is false where that is not allowed.
class SmallDisk {
 public:
  SmallDisk(const std::string& directory, std::size_t pages) : directory_(directory) {
    static const bool own_namespace =
        ::unshare(CLONE_NEWNS) == 0 &&
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    const std::string size = "size=" + std::to_string(pages * kPage);
    mounted_ = own_namespace && ::mount("tmpfs", directory.c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                                        size.c_str()) == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(directory_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }

 private:
  std::string directory_;
  bool mounted_ = false;
};

// The pages that the files of a run take on a tmpfs.
std::size_t PagesOf(const std::map<std::string, std::string>& files,
                    const std::vector<std::string>& names) {
  std::size_t pages = 0;
  for (const std::string& name : names) pages += PagesFor(files.at(name).size());
  return pages;
}

std::vector<std::string> SortedNames() {
  return {kSortedFiles.begin(), kSortedFiles.end()};
}

std::vector<std::string> ConvertedNames() {
  return {kConvertedFiles.begin(), kConvertedFiles.end()};
}

// The disk fills while recipes are sorted: the run stops with "Disk full", and every file it
// writes (the sorted and converted files, REJECTS) is as the run found it, with no new file left.
TEST(FullDisk, WhileRecipesAreSortedLeavesEveryFileAsItWas) {
  const GeneratedCapture capture = MakeCapture(kManyRecipes);
  const auto reference = FilesOfNormalRun(capture.bytes, DefaultSettings());
  const ScratchDirectory outside;  // the capture lies outside the small disk
  outside.WriteFile(kCaptureName, capture.bytes);
  const ScratchDirectory directory;
  const SmallDisk disk(directory.Path(), PagesOf(reference, SortedNames()) / 2);
  if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  directory.WriteFile("DELP.CFG", DefaultSettings());
  const std::map<std::string, std::string> before = EarlierRunIn(directory);

  const ProgramRun run = RunRecipesort(
      directory, outside.Path() + "/" + std::string(kCaptureName) + "\n\n\n", kRunLimit);

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, "Disk full")) << LastScreen(run.standard_output);
  EXPECT_FALSE(AnyScreenShows(run.standard_output, "E.O.F. at Line"));
  EXPECT_NE(run.standard_error.find("were left as they were"), std::string::npos)
      << run.standard_error;
  EXPECT_EQ(outside.ReadFile(kCaptureName), capture.bytes);
  EXPECT_EQ(FilesLeft(directory), before);
}

// The disk fills while records are converted: the sorted files hold this run's sorting, and
// every converted file is as the run found it, MM2PLOUT (appended to in place) rolled back to the
// records of earlier runs, its journal gone. Run again with room, the run converts once.
TEST(FullDisk, WhileRecordsAreConvertedLeavesEveryConvertedFileAsItWas) {
  constexpr int kCopies = 400;
  const std::string capture = RepeatedEveryKindCapture(kCopies);
  const auto reference = FilesOfNormalRun(capture, DefaultSettings());
  const std::string earlier = FirstRecordOf(reference.at("MM2PLOUT"));
  const ScratchDirectory outside;
  outside.WriteFile(kCaptureName, capture);
  const ScratchDirectory directory;
  // Room for the sorted files, the earlier files and MM2PLOUT's journal, and half the records.
  const std::size_t sorted_pages =
      PagesOf(reference, SortedNames()) + 4 + kRunOutputs.size() + PagesFor(earlier.size());
  const SmallDisk disk(directory.Path(), sorted_pages + PagesOf(reference, ConvertedNames()) / 2);
  if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  directory.WriteFile("DELP.CFG", DefaultSettings());
  std::map<std::string, std::string> expected = EarlierRunIn(directory);
  directory.WriteFile("MM2PLOUT", earlier);
  expected["MM2PLOUT"] = earlier;
  for (const std::string& name : kSortedFiles) expected[name] = reference.at(name);

  const ProgramRun run = RunRecipesort(
      directory, outside.Path() + "/" + std::string(kCaptureName) + "\n\n\n", kRunLimit);

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, "Disk full")) << LastScreen(run.standard_output);
  EXPECT_EQ(FilesLeft(directory), expected);
}

// A capture of CompuChef recipes that each hold a tear line, so that --keep-going sets every one
// aside: REJECTS receives, per recipe, the line that says why and the recipe's lines, as one
// piece, and nothing else is written.
std::string TornRecipes(int recipes) {
  std::vector<std::string> lines;
  for (int recipe = 0; recipe < recipes; ++recipe) {
    lines.emplace_back("    **********");
    for (int line = 0; line < 100; ++line) {
      lines.push_back("  stir the pot slowly, step " + std::to_string(line));
    }
    lines.emplace_back("--- tear line");
  }
  return CrLfLines(lines);
}

// A run that fits on the disk as the sorting and conversion passes take it goes through, though
// converting the sorted files as they are written would hold more at once: with the files of an
// earlier run still there, the sorting pass has room for the new sorted files, and the conversion
// pass for the new converted files, but not for both before the sorting pass ends. The early
// conversions give their files up, and the run writes what a run with room writes.
TEST(FullDisk, WhereOnlyTheEarlyConversionsWouldNotFitTheRunGoesThrough) {
  constexpr int kCopies = 4000;  // every sorted file fills its output buffer a few times
  const std::string capture = RepeatedEveryKindCapture(kCopies);
  const auto reference = FilesOfNormalRun(capture, DefaultSettings());
  const ScratchDirectory outside;
  outside.WriteFile(kCaptureName, capture);
  // The earlier run's files: its sorted files, and its converted files but MM2PLOUT, which this
  // run then writes as a new file.
  std::vector<std::string> earlier = SortedNames();
  for (const std::string& name : ConvertedNames()) {
    if (name != "MM2PLOUT") earlier.push_back(name);
  }
  const std::size_t sorted_pages = PagesOf(reference, SortedNames());
  const std::size_t converted_pages = PagesOf(reference, ConvertedNames());
  constexpr std::size_t kSlack = 16;
  const std::size_t room = std::max(sorted_pages, converted_pages) + kSlack;
  ASSERT_GT(sorted_pages + converted_pages, room) << "both passes' files would fit at once";
  const ScratchDirectory directory;
  const SmallDisk disk(directory.Path(), PagesOf(reference, earlier) + 1 + room);
  if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  directory.WriteFile("DELP.CFG", DefaultSettings());
  for (const std::string& name : earlier) directory.WriteFile(name, reference.at(name));

  const ProgramRun run = RunRecipesort(
      directory, outside.Path() + "/" + std::string(kCaptureName) + "\n\n\n", kRunLimit);

  EXPECT_EQ(run.exit_status, 0) << LastScreen(run.standard_output);
  EXPECT_EQ(FilesLeft(directory), reference);
}

// The disk fills while recipes are set aside in REJECTS: REJECTS, and every other file, is as the
// run found it.
TEST(FullDisk, WhileRecipesAreSetAsideLeavesRejectsAsItWas) {
  const std::string capture = TornRecipes(500);
  const ScratchDirectory outside;  // the capture lies outside the small disk
  outside.WriteFile(kCaptureName, capture);
  const std::string capture_path = outside.Path() + "/" + std::string(kCaptureName);
  const std::vector<std::string> arguments = {"--keep-going", capture_path};
  std::string reference;
  {
    const ScratchDirectory run;
    run.WriteFile("DELP.CFG", DefaultSettings());
    const ProgramRun whole =
        RunBuiltProgram(RECIPESORT_BINARY, run.Path(), "\n\n", kRunLimit, arguments);
    EXPECT_TRUE(AnyScreenShows(whole.standard_output, "Recipes set aside in REJECTS"))
        << LastScreen(whole.standard_output);
    reference = run.ReadFile("REJECTS");
  }
  const ScratchDirectory directory;
  const SmallDisk disk(directory.Path(), 1 + kRunOutputs.size() + PagesFor(reference.size()) / 2);
  if (!disk.Mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here";
  directory.WriteFile("DELP.CFG", DefaultSettings());
  const std::map<std::string, std::string> before = EarlierRunIn(directory);

  const ProgramRun run =
      RunBuiltProgram(RECIPESORT_BINARY, directory.Path(), "\n\n", kRunLimit, arguments);

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, "Disk full")) << LastScreen(run.standard_output);
  EXPECT_EQ(FilesLeft(directory), before);
}

// Past a file-size limit (ulimit -f) a write fails instead of ending the program: it reports
// "Disk full" and, as on a full disk, leaves no file of the pass. The limit lets each file take
// one whole output buffer, so that the files hold recipes when the first of them reaches it.
bool LimitFileSize(const char*) {
  constexpr rlim_t kLimit = kDefaultWriteBufferSize;
  const rlimit limit{kLimit, kLimit};
  return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

TEST(FileSizeLimit, StopsWithDiskFullAndLeavesNoFileOfThePass) {
  const GeneratedCapture capture = MakeCapture(kManyRecipes);
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());

  LiveProgram program(RECIPESORT_BINARY, directory.Path(), LimitFileSize);
  program.Write("CAPTURE.TXT\n\n\n");
  program.CloseInput();
  const int status = program.Wait(kRunLimit);
  if (status == kSetUpFailed) GTEST_SKIP() << "the file-size limit cannot be set";

  EXPECT_EQ(status, 255) << "153 is death by SIGXFSZ";
  EXPECT_TRUE(AnyScreenShows(program.Output(), "Disk full")) << LastScreen(program.Output());
  // No disk is full: the advice names the limit and the file that reached it.
  const std::string errors = program.Errors();
  EXPECT_NE(errors.find(": File too large (Disk full)\nrecipesort: "), std::string::npos) << errors;
  EXPECT_NE(errors.find(" reached the largest file size allowed (ulimit -f); raise the limit"),
            std::string::npos)
      << errors;
  EXPECT_EQ(errors.find("free some space"), std::string::npos) << errors;
  EXPECT_EQ(directory.ReadFile(kCaptureName), capture.bytes);
  EXPECT_EQ(FilesLeft(directory),
            (std::map<std::string, std::string>{{"DELP.CFG", DefaultSettings()}}));
}

// --- Output names that are symbolic links ------------------------------------------------------

class OutputNameIsALink : public ::testing::TestWithParam<std::string> {};

// A link among the outputs stops the run before any file is created or emptied, and the file it
// points to, outside the directory, is left alone.
TEST_P(OutputNameIsALink, StopsBeforeAnyFileIsEmptiedAndLeavesItsTargetAlone) {
  const std::string& link = GetParam();
  const GeneratedCapture capture = MakeCapture(4);
  const ScratchDirectory outside;
  outside.WriteFile("notes.txt", "my notes\r\n");
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());
  for (const std::string& name : kSortedFiles) {
    if (name != link) directory.WriteFile(name, "from an earlier run\r\n");
  }
  fs::create_symlink(fs::path(outside.Path()) / "notes.txt", fs::path(directory.Path()) / link);

  const ProgramRun run = RunRecipesort(directory, "CAPTURE.TXT\n\n\n", kRunLimit);

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, "Path/File access error"))
      << LastScreen(run.standard_output);
  EXPECT_EQ(outside.ReadFile("notes.txt"), "my notes\r\n");
  EXPECT_TRUE(fs::is_symlink(fs::path(directory.Path()) / link));
  for (const std::string& name : kSortedFiles) {
    if (name != link) {
      EXPECT_EQ(directory.ReadFile(name), "from an earlier run\r\n") << name;
    }
  }
  for (const std::string& name : kConvertedFiles) {
    if (name != link) {
      EXPECT_FALSE(directory.Exists(name)) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Names, OutputNameIsALink,
                         ::testing::Values("PLATTERO", "IMPORT.MMF", "MM2PLOUT", "VT2PLOUT"),
                         [](const ::testing::TestParamInfo<std::string>& test) {
                           std::string name = test.param;
                           std::erase(name, '.');
                           return name;
                         });

// --- Output names that are no regular file -----------------------------------------------------

struct NotRegular {
  const char* name;  // the test's
  const char* output;
  void (*make)(const std::string& path);
};

void PrintTo(const NotRegular& each, std::ostream* out) {
  *out << each.name;
}

void MakeFifo(const std::string& path) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
}
void MakeDirectory(const std::string& path) {
  fs::create_directory(path);
}
void MakeSocket(const std::string& path) {
  const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(socket, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  std::copy(path.begin(), path.end(), address.sun_path);
  EXPECT_EQ(::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ::close(socket);  // the name stays
}
void MakeDeviceLink(const std::string& path) {
  fs::create_symlink("/dev/null", path);
}

class OutputNameNotRegular : public ::testing::TestWithParam<NotRegular> {};

// An output name that exists and is no regular file stops the run at once, naming it, before
// anything changes: no open waits on a FIFO that nobody reads, nothing is written through it.
TEST_P(OutputNameNotRegular, IsRefusedByNameBeforeAnythingChanges) {
  const NotRegular& output = GetParam();
  const GeneratedCapture capture = MakeCapture(3);
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());
  output.make(directory.Path() + "/" + output.output);
  const std::map<std::string, std::string> before = FilesLeft(directory);

  const ProgramRun run = RunRecipesort(directory, "CAPTURE.TXT\n\n\n", kRunLimit);

  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, "Path/File access error"))
      << LastScreen(run.standard_output);
  EXPECT_TRUE(run.standard_error.starts_with("recipesort: " + std::string(output.output) +
                                             ": not a regular file\n"))
      << run.standard_error;
  EXPECT_EQ(directory.ReadFile(kCaptureName), capture.bytes);
  EXPECT_EQ(FilesLeft(directory), before);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, OutputNameNotRegular,
    ::testing::Values(NotRegular{"FifoAsMr2plout", "MR2PLOUT", MakeFifo},
                      NotRegular{"FifoAsOther", "OTHER", MakeFifo},
                      NotRegular{"FifoAsMm2plout", "MM2PLOUT", MakeFifo},
                      NotRegular{"DirectoryAsMrsMast", "MRS-MAST", MakeDirectory},
                      NotRegular{"DirectoryAsMr2plout", "MR2PLOUT", MakeDirectory},
                      NotRegular{"SocketAsCc2plout", "CC2PLOUT", MakeSocket},
                      NotRegular{"DeviceLinkAsVittles", "VITTLES", MakeDeviceLink}),
    [](const ::testing::TestParamInfo<NotRegular>& test) { return std::string(test.param.name); });

// --- A current directory that cannot be written -----------------------------------------------

// Runs in the child: as root, become nobody, so that the directory's permissions apply. Fails
// (and the test skips) when nobody cannot enter the scratch directory, as when the temporary
// directory lies inside one that only root may enter.
bool BecomeUnprivileged(const char* directory) {
  if (::geteuid() != 0) return true;
  constexpr gid_t kNobodyGroup = 65534;
  constexpr uid_t kNobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyGroup) == 0 && ::setuid(kNobody) == 0 &&
         ::access(directory, X_OK) == 0;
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
  const char* why_set_up_fails;  // the usual reason, for the message of a skip
  std::vector<std::string> arguments;
  // The start of standard error: the file that could not be written, and why.
  std::string error_begins;
};

void PrintTo(const UnwritableCase& each, std::ostream* out) {
  *out << each.name;
}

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

  LiveProgram program(RECIPESORT_BINARY, directory.Path(), unwritable.set_up, Streams::kPipes,
                      unwritable.arguments);
  program.Write("CAPTURE.TXT\n\n\n");
  program.CloseInput();
  const int status = program.Wait(kRunLimit);
  fs::permissions(directory.Path(), fs::perms::owner_all);
  if (status == kSetUpFailed) {
    GTEST_SKIP() << unwritable.name << " cannot be set up here: " << unwritable.why_set_up_fails;
  }

  EXPECT_EQ(status, 255) << program.Errors();
  EXPECT_TRUE(AnyScreenShows(program.Output(), "Path/File access error"))
      << LastScreen(program.Output());
  EXPECT_EQ(program.Errors().rfind(unwritable.error_begins, 0), 0U) << program.Errors();
  EXPECT_EQ(directory.ReadFile(kCaptureName), capture.bytes);
  EXPECT_EQ(FilesLeft(directory).size(), 1u) << "only DELP.CFG may be there";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, UnwritableDirectory,
    ::testing::Values(
        UnwritableCase{"NoWritePermission",
                       BecomeUnprivileged,
                       true,
                       "user nobody cannot enter the temporary directory",
                       {},
                       "recipesort: PLATTERO: Permission denied (Path/File access error)\n"
                       "recipesort: you may not open PLATTERO; "},
        UnwritableCase{"ReadOnlyMount",
                       MountDirectoryReadOnly,
                       false,
                       "no mount namespace can be made",
                       {},
                       "recipesort: PLATTERO: Read-only file system (Path/File access error)\n"
                       "recipesort: PLATTERO is on a read-only file system; "},
        // With -k, REJECTS of an earlier run is removed only when the run's outputs are
        // committed, so the first sorted file's new file is refused first here too.
        UnwritableCase{"NoWritePermissionKeepGoing",
                       BecomeUnprivileged,
                       true,
                       "user nobody cannot enter the temporary directory",
                       {"-k"},
                       "recipesort: PLATTERO: Permission denied (Path/File access error)\n"
                       "recipesort: you may not open PLATTERO; "},
        UnwritableCase{"ReadOnlyMountKeepGoing",
                       MountDirectoryReadOnly,
                       false,
                       "no mount namespace can be made",
                       {"-k"},
                       "recipesort: PLATTERO: Read-only file system (Path/File access error)\n"
                       "recipesort: PLATTERO is on a read-only file system; "}),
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

void PrintTo(const RefusedInput& each, std::ostream* out) {
  *out << each.name;
}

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
  // Standard error names the file, except for a name that names none.
  if (!refused.typed.empty()) {
    EXPECT_EQ(run.standard_error.rfind("recipesort: " + refused.typed + ": ", 0), 0U)
        << run.standard_error;
  }
  EXPECT_EQ(run.standard_error.find("fault of recipesort"), std::string::npos)
      << run.standard_error;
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
  WriteToFifo(writer, capture.bytes);
  ::close(writer);

  EXPECT_EQ(program.Wait(kRunLimit), 0) << LastScreen(program.Output());
  EXPECT_EQ(FilesLeft(directory), reference);
}

// --- A transcript that cannot be written -------------------------------------------------------

// Standard output becomes /dev/full: every write to it fails with ENOSPC.
void OutputToFullDevice() {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full >= 0) ::dup2(full, STDOUT_FILENO);
}

// Standard output becomes a pipe whose reader has gone: every write to it fails with EPIPE.
void OutputToClosedPipe() {
  int ends[2];
  if (::pipe(ends) != 0) return;
  ::close(ends[0]);
  ::dup2(ends[1], STDOUT_FILENO);
  ::close(ends[1]);
}

struct LostTranscript {
  const char* name;
  ChildAdjustment lose_it;
  int status;
  std::string_view error;  // how standard error begins
};

void PrintTo(const LostTranscript& each, std::ostream* out) {
  *out << each.name;
}

class UnwritableTranscript : public ::testing::TestWithParam<LostTranscript> {};

// The first screen cannot be written: the run ends there, with the reason on standard error,
// before it has touched any file.
TEST_P(UnwritableTranscript, EndsTheRunWithItsStatusAndTheReason) {
  const GeneratedCapture capture = MakeCapture(4);
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());

  const ProgramRun run = RunBuiltProgram(RECIPESORT_BINARY, directory.Path(), "CAPTURE.TXT\n\n\n",
                                         kRunLimit, {}, GetParam().lose_it);

  EXPECT_EQ(run.exit_status, GetParam().status) << run.standard_error;
  EXPECT_EQ(run.standard_error.rfind(GetParam().error, 0), 0U) << run.standard_error;
  EXPECT_EQ(directory.ReadFile(kCaptureName), capture.bytes);
  for (const std::string& name : kSortedFiles) EXPECT_FALSE(directory.Exists(name)) << name;
  for (const std::string& name : kConvertedFiles) EXPECT_FALSE(directory.Exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, UnwritableTranscript,
    ::testing::Values(LostTranscript{"FullDevice", OutputToFullDevice, 255,
                                     "recipesort: write error: No space left on device\n"},
                      LostTranscript{"ClosedPipe", OutputToClosedPipe, 141,
                                     "recipesort: ended by SIGPIPE (Broken pipe)"}),
    [](const ::testing::TestParamInfo<LostTranscript>& test) {
      return std::string(test.param.name);
    });

// As `recipesort | head -1` once head has ended: the next screen finds the pipe closed, and the
// run ends as SIGPIPE would end it, through the ending path, with the message.
TEST(ClosedStandardOutput, EndsTheRunAsSigpipe) {
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, EveryKindCapture());
  directory.WriteFile("DELP.CFG", DefaultSettings());

  LiveProgram program(RECIPESORT_BINARY, directory.Path());
  ASSERT_TRUE(program.WaitForOutput("Input File?", kRunLimit)) << program.Errors();
  program.CloseOutput();
  program.Write("CAPTURE.TXT\n\n\n");
  program.CloseInput();

  EXPECT_EQ(program.Wait(kRunLimit), 141) << program.Errors();
  EXPECT_EQ(program.EndingSignal(), 0) << "ended by SIGPIPE's default action";
  EXPECT_EQ(program.Errors().rfind("recipesort: ended by SIGPIPE (Broken pipe)", 0), 0U)
      << program.Errors();
  EXPECT_EQ(directory.ReadFile(kCaptureName), EveryKindCapture());
}

// --- The input named through another spelling of a sorted file ---------------------------------

struct OtherSpelling {
  const char* name;
  const char* file;  // the sorted file that holds the capture
  std::string (*typed)(const ScratchDirectory& directory);
};

void PrintTo(const OtherSpelling& spelling, std::ostream* out) {
  *out << spelling.name;
}

class InputIsASortedFile : public ::testing::TestWithParam<OtherSpelling> {};

// Every output name is compared with the input before any output is opened, so the sorted files
// of an earlier run all stay as they were, and no missing one is created.
TEST_P(InputIsASortedFile, StopsWithFileAlreadyOpenAndLeavesEveryFileAsItWas) {
  const OtherSpelling& spelling = GetParam();
  const GeneratedCapture capture = MakeCapture(4);
  const ScratchDirectory directory;
  directory.WriteFile("DELP.CFG", DefaultSettings());
  for (const std::string& name : kSortedFiles) {
    if (name != "COMPCHEF") directory.WriteFile(name, "from an earlier run: " + name + "\r\n");
  }
  directory.WriteFile(spelling.file, capture.bytes);
  fs::create_symlink(spelling.file, fs::path(directory.Path()) / "LINK.TXT");
  fs::create_hard_link(fs::path(directory.Path()) / spelling.file,
                       fs::path(directory.Path()) / "HARD.TXT");

  const ProgramRun run = RunRecipesort(directory, spelling.typed(directory) + "\n\n\n", kRunLimit);

  EXPECT_EQ(run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(run.standard_output, "File already open"))
      << LastScreen(run.standard_output);
  EXPECT_EQ(directory.ReadFile(spelling.file), capture.bytes);
  for (const std::string& name : kSortedFiles) {
    if (name == spelling.file) continue;
    if (name == "COMPCHEF") {
      EXPECT_FALSE(directory.Exists(name));
    } else {
      EXPECT_EQ(directory.ReadFile(name), "from an earlier run: " + name + "\r\n") << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Spellings, InputIsASortedFile,
    ::testing::Values(
        OtherSpelling{"SameName", "OTHER",
                      [](const ScratchDirectory&) { return std::string("OTHER"); }},
        OtherSpelling{"DotSlash", "STEVENS",
                      [](const ScratchDirectory&) { return std::string("./STEVENS"); }},
        OtherSpelling{"SmallLetters", "OTHER",
                      [](const ScratchDirectory&) { return std::string("other"); }},
        OtherSpelling{"SmallLettersOfTheLastOpened", "IMPORT.MMF",
                      [](const ScratchDirectory&) { return std::string("import.mmf"); }},
        OtherSpelling{"TheFirstOpened", "PLATTERO",
                      [](const ScratchDirectory&) { return std::string("PLATTERO"); }},
        OtherSpelling{
            "AbsolutePath", "OTHER",
            [](const ScratchDirectory& directory) { return directory.Path() + "/OTHER"; }},
        OtherSpelling{"ThroughParent", "OTHER",
                      [](const ScratchDirectory& directory) {
                        return "../" + fs::path(directory.Path()).filename().string() + "/OTHER";
                      }},
        OtherSpelling{"SymbolicLink", "MRS-MAST",
                      [](const ScratchDirectory&) { return std::string("LINK.TXT"); }},
        OtherSpelling{"HardLink", "VITTLES",
                      [](const ScratchDirectory&) { return std::string("HARD.TXT"); }}),
    [](const ::testing::TestParamInfo<OtherSpelling>& test) { return test.param.name; });

}  // namespace
}  // namespace recipesort::testing
