// Signals and closed standard streams end to end: SIGINT, SIGTERM and SIGHUP in the middle of a
// long sorting pass (reading a big file, writing to a FIFO that nobody reads); those and a Ctrl-C
// typed on a terminal while the input is a FIFO that waits for its writer, waits for more, or
// sends a line without end, and during the error screen's tone; each at every wait for the user
// (the prompt and both key waits, in transcript mode with the input held open and silent);
// SIGTERM in the middle of a long conversion; SIGKILL at many points of a run. Every file must be
// closed with what was written: whole recipes and records only, the same as a normal run up to
// the point the signal struck. A closed input never hangs the program, nor does a standard
// stream closed at start.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/live_program.h"
#include "tests/reliability/reliability_support.h"

namespace recipesort::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

struct TerminationSignal {
  int number;
  int status;
  const char* name;
};

void PrintTo(const TerminationSignal& each, std::ostream* out) {
  *out << each.name;
}

constexpr TerminationSignal kSignals[] = {
    {SIGINT, 130, "Interrupt"}, {SIGTERM, 143, "Terminate"}, {SIGHUP, 129, "HangUp"}};

std::string SignalName(const ::testing::TestParamInfo<TerminationSignal>& test) {
  return test.param.name;
}

std::uintmax_t SizeOf(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  return error ? 0 : size;
}

// Watches the files of a run as the program writes them: every write to a file of the directory
// wakes the watcher (inotify), which then adds up the files' sizes.
class WrittenFiles {
 public:
  WrittenFiles(const ScratchDirectory& directory, std::vector<std::string> names)
      : directory_(directory.Path()),
        names_(std::move(names)),
        watch_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    if (watch_ >= 0) ::inotify_add_watch(watch_, directory_.c_str(), IN_MODIFY | IN_CREATE);
  }
  ~WrittenFiles() {
    if (watch_ >= 0) ::close(watch_);
  }
  WrittenFiles(const WrittenFiles&) = delete;
  WrittenFiles& operator=(const WrittenFiles&) = delete;

  // The bytes the watched files hold together.
  std::uintmax_t Size() const {
    std::uintmax_t total = 0;
    for (const std::string& name : names_) total += SizeOf(directory_ + "/" + name);
    return total;
  }
  // Waits until the watched files hold at least `bytes` together: true then, false when the
  // program ends or kRunLimit passes first.
  bool WaitUntilTheyHold(std::uintmax_t bytes, LiveProgram& program) const {
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    for (;;) {
      if (Size() >= bytes) return true;
      if (!program.Running() || std::chrono::steady_clock::now() >= deadline) return false;
      // A write wakes the wait; the time limit only lets it see a program that has ended.
      pollfd wait{watch_, POLLIN, 0};
      if (::poll(&wait, 1, watch_ >= 0 ? 100 : 1) > 0) Drain();
    }
  }

 private:
  void Drain() const {
    std::array<char, 4096> events{};
    while (::read(watch_, events.data(), events.size()) > 0) {
    }
  }

  std::string directory_;
  std::vector<std::string> names_;
  int watch_;
};

class SignalDuringSorting : public ::testing::TestWithParam<TerminationSignal> {};

// A signal while the sorting pass reads: the run ends with the signal's status, and every file it
// writes is as the run found it: sorted files of an earlier run untouched, no new file left.
TEST_P(SignalDuringSorting, ReadingABigFileLeavesEveryFileAsItWas) {
  const TerminationSignal& signal = GetParam();
  const GeneratedCapture capture = MakeCapture(300000);
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());
  for (const std::string& name : kSortedFiles) directory.WriteFile(name, "earlier " + name);
  const std::map<std::string, std::string> before = FilesLeft(directory);

  LiveProgram program(RECIPESORT_BINARY, directory.Path());
  const WrittenFiles sorted(directory, {NewFileOf("OTHER")});
  program.Write("CAPTURE.TXT\n");
  // The first output buffer of OTHER reaches the disk early in the pass: strike then.
  EXPECT_TRUE(sorted.WaitUntilTheyHold(1, program)) << "OTHER was never written";
  program.Signal(signal.number);
  EXPECT_EQ(program.Wait(kRunLimit), signal.status) << program.Errors();

  EXPECT_NE(program.Errors().find("were left as they were"), std::string::npos) << program.Errors();
  EXPECT_EQ(directory.ReadFile(kCaptureName), capture.bytes);
  EXPECT_EQ(FilesLeft(directory), before);
}

// True when the process sleeps (in a wait, a read or a write).
bool ProgramSleeps(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string fields;
  std::getline(stat, fields);
  const std::size_t after_name = fields.rfind(')');
  return after_name != std::string::npos && fields.size() > after_name + 2 &&
         fields[after_name + 2] == 'S';
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringSorting, ::testing::ValuesIn(kSignals), SignalName);

// --- Blocked on the input, or reading a line without end ---------------------------------------

// A signal from outside, with the keys on pipes; or a Ctrl-C typed on the terminal the program
// runs on (in raw mode a key, not a signal, and nobody reads the keyboard while a file is read).
struct Interruption {
  const char* name;
  int signal_number;  // 0: Ctrl-C typed
  int status;
};

void PrintTo(const Interruption& each, std::ostream* out) {
  *out << each.name;
}

constexpr Interruption kInterruptions[] = {{"Interrupt", SIGINT, 130},
                                           {"Terminate", SIGTERM, 143},
                                           {"HangUp", SIGHUP, 129},
                                           {"CtrlCTyped", 0, 130}};

constexpr milliseconds kSetUpLimit{20000};
// Far more than the run needs to end: the fault this catches is an end that never comes.
constexpr milliseconds kEndLimit{10000};

// A directory holding the settings and the FIFO CAPTURE.FIFO, which the input is to be.
struct FifoInput {
  FifoInput() {
    directory.WriteFile("DELP.CFG", DefaultSettings());
    made = ::mkfifo(fifo.c_str(), 0600) == 0;
  }
  const ScratchDirectory directory;
  const std::string fifo = directory.Path() + "/CAPTURE.FIFO";
  bool made = false;
};

class InterruptedWhileReading : public ::testing::TestWithParam<Interruption> {
 protected:
  // Starts the program in `directory` and types the input's name: at the prompt of the terminal
  // when `streams` is one, else on the input pipe.
  static std::unique_ptr<LiveProgram> Start(const ScratchDirectory& directory,
                                            std::string_view input_name, Streams streams) {
    auto program =
        std::make_unique<LiveProgram>(RECIPESORT_BINARY, directory.Path(), nullptr, streams);
    if (streams == Streams::kTerminal) {
      EXPECT_TRUE(program->WaitForOutput("Input File?", kSetUpLimit)) << program->Errors();
      program->Write(std::string(input_name) + "\r");
    } else {
      program->Write(std::string(input_name) + "\n");
    }
    return program;
  }
  static std::unique_ptr<LiveProgram> Start(const ScratchDirectory& directory,
                                            std::string_view input_name) {
    const bool typed = GetParam().signal_number == 0;
    return Start(directory, input_name, typed ? Streams::kTerminal : Streams::kPipes);
  }
  // Interrupts the program and expects it to end with the interruption's status.
  static void InterruptAndExpectTheEnd(LiveProgram& program) {
    if (GetParam().signal_number == 0) {
      program.Write("\x03");
    } else {
      program.Signal(GetParam().signal_number);
    }
    EXPECT_EQ(program.Wait(kEndLimit), GetParam().status) << program.Errors();
  }
  // Starts the program on the FIFO of `input`; the FIFO's writer once the program has opened it,
  // or -1 when it does not.
  static int StartWriting(const FifoInput& input, std::unique_ptr<LiveProgram>& program) {
    program = Start(input.directory, "CAPTURE.FIFO");
    return OpenFifoForWriting(input.fifo, kSetUpLimit);
  }
  // Waits until `condition` holds, taking the program's output meanwhile.
  static bool WaitUntil(LiveProgram& program, const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + kSetUpLimit;
    while (!condition()) {
      if (!program.Running() || std::chrono::steady_clock::now() >= deadline) return false;
      program.Collect(5);
    }
    return true;
  }
};

bool NothingUnreadIn(int fifo_writer) {
  int unread = 0;
  return ::ioctl(fifo_writer, FIONREAD, &unread) == 0 && unread == 0;
}

// The descriptor of the process that is open on the file at `path`, as its /proc name; empty
// when there is none.
std::string DescriptorOn(pid_t pid, const std::string& path) {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    std::error_code link_error;
    if (fs::read_symlink(entry.path(), link_error) == path) return entry.path().filename();
  }
  return {};
}

bool HoldsOpen(pid_t pid, const std::string& path) {
  return !DescriptorOn(pid, path).empty();
}

// How far the process has read the file at `path` (0 when it has not opened it).
std::uint64_t ReadOffset(pid_t pid, const std::string& path) {
  const std::string descriptor = DescriptorOn(pid, path);
  if (descriptor.empty()) return 0;
  std::ifstream info("/proc/" + std::to_string(pid) + "/fdinfo/" + descriptor);
  std::string field;
  std::uint64_t offset = 0;
  while (info >> field) {
    if (field == "pos:" && info >> offset) return offset;
  }
  return 0;
}

// What a run that stops in the sorting pass leaves: every output as it found it, here absent,
// and no new file.
std::map<std::string, std::string> NothingOfThePass() {
  return {{"DELP.CFG", DefaultSettings()}};
}

TEST_P(InterruptedWhileReading, AFifoThatWaitsForItsWriterEndsTheRunWithNothingSorted) {
  const FifoInput input;
  ASSERT_TRUE(input.made);
  const ScratchDirectory& directory = input.directory;
  const std::unique_ptr<LiveProgram> program = Start(directory, "CAPTURE.FIFO");
  // The wait begins once the FIFO and every sorted file are open.
  EXPECT_TRUE(WaitUntil(*program, [&] {
    return HoldsOpen(program->Pid(), input.fifo) && directory.Exists(NewFileOf("IMPORT.MMF")) &&
           ProgramSleeps(program->Pid());
  })) << "the program did not open the FIFO";
  InterruptAndExpectTheEnd(*program);

  EXPECT_EQ(FilesLeft(directory), NothingOfThePass());
}

TEST_P(InterruptedWhileReading, ABlockedFifoReadLeavesNoFileOfThePass) {
  const GeneratedCapture capture = MakeCapture(600);
  const FifoInput input;
  ASSERT_TRUE(input.made);
  std::unique_ptr<LiveProgram> program;
  const int writer = StartWriting(input, program);
  ASSERT_GE(writer, 0) << "the program did not open the FIFO";
  WriteToFifo(writer, capture.bytes);
  // Every recipe has been read once the program sleeps with nothing left in the FIFO; the
  // writer stays open, so no end of the input is seen.
  int steady = 0;
  EXPECT_TRUE(WaitUntil(*program, [&] {
    steady = NothingUnreadIn(writer) && ProgramSleeps(program->Pid()) ? steady + 1 : 0;
    return steady >= 5;
  }));
  InterruptAndExpectTheEnd(*program);
  ::close(writer);

  EXPECT_EQ(FilesLeft(input.directory), NothingOfThePass());
}

TEST_P(InterruptedWhileReading, ALineWithoutEndLeavesNoFileOfThePass) {
  const GeneratedCapture capture = MakeCapture(60);
  const FifoInput input;
  ASSERT_TRUE(input.made);
  std::unique_ptr<LiveProgram> program;
  const int writer = StartWriting(input, program);
  ASSERT_GE(writer, 0) << "the program did not open the FIFO";
  // The recipes, then bytes 0 for as long as the program reads: one line that never ends.
  std::atomic<std::size_t> zeros_taken{0};
  std::thread feeder([&] {
    std::string_view rest = capture.bytes;
    const std::string zeros(65536, '\0');
    for (;;) {
      const std::string_view bytes = rest.empty() ? std::string_view(zeros) : rest;
      const ssize_t put = ::write(writer, bytes.data(), bytes.size());
      if (put <= 0) break;  // the reader has gone
      if (rest.empty()) {
        zeros_taken += static_cast<std::size_t>(put);
      } else {
        rest.remove_prefix(static_cast<std::size_t>(put));
      }
    }
  });
  EXPECT_TRUE(WaitUntil(*program, [&] { return zeros_taken >= std::size_t{4} << 20; }));
  InterruptAndExpectTheEnd(*program);
  feeder.join();
  ::close(writer);

  EXPECT_EQ(FilesLeft(input.directory), NothingOfThePass());
}

// A regular file whose recipes are followed by gigabytes of bytes 0 (a hole, so it costs no
// disk): one line that takes minutes to read in a debug build.
TEST_P(InterruptedWhileReading, ALongLineOfARegularFileLeavesNoFileOfThePass) {
  const GeneratedCapture capture = MakeCapture(60);
  const ScratchDirectory directory;
  directory.WriteFile("DELP.CFG", DefaultSettings());
  directory.WriteFile(kCaptureName, capture.bytes);
  const std::string path = directory.Path() + "/" + std::string(kCaptureName);
  fs::resize_file(path, std::uintmax_t{8} << 30);

  const std::unique_ptr<LiveProgram> program = Start(directory, kCaptureName);
  EXPECT_TRUE(WaitUntil(*program, [&] {
    return ReadOffset(program->Pid(), path) >= capture.bytes.size() + (std::size_t{4} << 20);
  })) << "the program did not read on into the long line";
  InterruptAndExpectTheEnd(*program);

  EXPECT_EQ(FilesLeft(directory), NothingOfThePass());
}

// The error screen's tone sounds only on a terminal; the sweep lasts about a second.
TEST_P(InterruptedWhileReading, TheErrorScreensToneEndsTheRunAsTheErrorScreenWould) {
  std::string capture = MakeCapture(30).bytes + CrLfLines({"---Start", "Endless soup"});
  for (int line = 0; line < 250; ++line) capture += CrLfLines({"Stir."});
  std::map<std::string, std::string> reference;
  {
    const ScratchDirectory run;
    run.WriteFile(kCaptureName, capture);
    run.WriteFile("DELP.CFG", DefaultSettings());
    ASSERT_EQ(RunRecipesort(run, "CAPTURE.TXT\n\n\n", kRunLimit).exit_status, 1);
    reference = FilesLeft(run);
  }
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture);
  directory.WriteFile("DELP.CFG", DefaultSettings());

  const std::unique_ptr<LiveProgram> program = Start(directory, kCaptureName, Streams::kTerminal);
  ASSERT_TRUE(program->WaitForOutput("\a", kSetUpLimit)) << "no tone";
  InterruptAndExpectTheEnd(*program);

  EXPECT_EQ(FilesLeft(directory), reference);
}

INSTANTIATE_TEST_SUITE_P(Ways, InterruptedWhileReading, ::testing::ValuesIn(kInterruptions),
                         [](const ::testing::TestParamInfo<Interruption>& test) {
                           return std::string(test.param.name);
                         });

// A signal in the conversion pass: the sorted files hold this run's sorting, and every converted
// file is as the run found it, MM2PLOUT rolled back to its earlier records; no new file or
// journal is left.
TEST(SignalDuringConversion, LeavesEveryConvertedFileAsItWas) {
  const GeneratedCapture capture = MakeCapture(150000);
  const auto reference = FilesOfNormalRun(capture.bytes, DefaultSettings());
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());
  std::map<std::string, std::string> expected = {{"DELP.CFG", DefaultSettings()}};
  for (const std::string& name : kSortedFiles) expected[name] = reference.at(name);
  for (const std::string& name : kConvertedFiles) {
    expected[name] =
        name == "MM2PLOUT" ? FirstRecordOf(reference.at("MM2PLOUT")) : "from an earlier run\r\n";
    directory.WriteFile(name, expected[name]);
  }

  LiveProgram program(RECIPESORT_BINARY, directory.Path());
  const WrittenFiles records(directory, {NewFileOf("OT2PLOUT")});
  program.Write("CAPTURE.TXT\n");
  // OTHER written again at the summary: the conversion pass converts it record by record (its
  // early conversion, of the file as the sorting pass wrote it, is not taken), so that the signal
  // comes while OT2PLOUT is being written.
  ASSERT_TRUE(program.WaitForOutput("Press ANY key to begin conversion", kRunLimit));
  directory.WriteFile("OTHER", directory.ReadFile("OTHER"));
  program.Write("x");
  EXPECT_TRUE(records.WaitUntilTheyHold(1, program)) << "OT2PLOUT was never written";
  program.Signal(SIGTERM);
  EXPECT_EQ(program.Wait(kRunLimit), 143) << program.Errors();

  EXPECT_EQ(FilesLeft(directory), expected);
}

// With --json DIR the export is an output of the conversion pass, put in place with the
// converted files: a signal while records are converted leaves neither DIR nor its staging tree
// (and MM2PLOUT as it was); one at the last key wait, after the commit, leaves DIR whole.
TEST(SignalDuringConversion, TheExportIsCommittedWithTheConvertedFiles) {
  struct ExportCase {
    const char* what;
    bool at_last_key;
    int recipes;
  };
  const ExportCase cases[] = {{"while converting", false, 20000}, {"at the last key", true, 30}};
  for (const ExportCase& each : cases) {
    SCOPED_TRACE(each.what);
    const GeneratedCapture capture = MakeCapture(each.recipes);
    const ScratchDirectory directory;
    directory.WriteFile(kCaptureName, capture.bytes);
    directory.WriteFile("DELP.CFG", DefaultSettings());
    directory.WriteFile("MM2PLOUT", "from an earlier run\r\n");

    LiveProgram program(RECIPESORT_BINARY, directory.Path(), nullptr, Streams::kPipes,
                        {"--json", "cookbook"});
    const WrittenFiles records(directory, {NewFileOf("MR2PLOUT")});
    program.Write("CAPTURE.TXT\nx");
    if (each.at_last_key) {
      ASSERT_TRUE(program.WaitForOutput("Press any key to Exit to DOS", kRunLimit));
    } else {
      ASSERT_TRUE(records.WaitUntilTheyHold(1, program)) << "MR2PLOUT was never written";
    }
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(kRunLimit), 143) << program.Errors();

    EXPECT_EQ(fs::exists(directory.Path() + "/cookbook/recipes.json"), each.at_last_key);
    std::vector<std::string> staging;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory.Path())) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(".cookbook")) staging.push_back(name);
    }
    EXPECT_EQ(staging, std::vector<std::string>{});
    if (!each.at_last_key) {
      EXPECT_EQ(directory.ReadFile("MM2PLOUT"), "from an earlier run\r\n");
      EXPECT_FALSE(fs::exists(directory.Path() + "/cookbook"));
    }
  }
}

// --- The waits for the user --------------------------------------------------------------------

enum class WaitPoint { kPrompt, kSummaryKey, kFinalKey };

struct UserWait {
  WaitPoint point;
  const char* name;
  const char* typed;         // what the user has typed before the wait
  const char* screen_shows;  // the transcript's sign that the program waits
};

void PrintTo(const UserWait& each, std::ostream* out) {
  *out << each.name;
}

constexpr UserWait kWaits[] = {
    {WaitPoint::kPrompt, "Prompt", "", "What is the name of the Input File?"},
    {WaitPoint::kSummaryKey, "SummaryKey", "CAPTURE.TXT\n",
     "Press ANY key to begin conversion to Plattero"},
    {WaitPoint::kFinalKey, "FinalKey", "CAPTURE.TXT\nx", "Press any key to Exit to DOS"},
};

// What a run that ends at `point` leaves: nothing before the input is named; after the summary
// the sorted files of a normal run; at the final key every file of a normal run.
void ExpectFilesOfAnEndAt(WaitPoint point, const ScratchDirectory& directory,
                          const std::map<std::string, std::string>& reference) {
  const std::map<std::string, std::string> left = FilesLeft(directory);
  std::map<std::string, std::string> expected = {{"DELP.CFG", reference.at("DELP.CFG")}};
  if (point == WaitPoint::kFinalKey) expected = reference;
  if (point == WaitPoint::kSummaryKey) {
    for (const std::string& name : kSortedFiles) expected[name] = reference.at(name);
  }
  EXPECT_EQ(left, expected);
}

struct SignalAtWait {
  UserWait wait;
  TerminationSignal signal;
};

void PrintTo(const SignalAtWait& each, std::ostream* out) {
  *out << each.signal.name << " at " << each.wait.name;
}

class SignalAtUserWait : public ::testing::TestWithParam<SignalAtWait> {};

// A Ctrl-C (SIGINT) at the last key, once everything is written, answers it as a key does: the
// normal end.
TEST_P(SignalAtUserWait, EndsWithTheSignalsStatusAndEveryFileWritten) {
  const auto& [wait, signal] = GetParam();
  const GeneratedCapture capture = MakeCapture(30);
  const auto reference = FilesOfNormalRun(capture.bytes, DefaultSettings());
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());

  LiveProgram program(RECIPESORT_BINARY, directory.Path());
  program.Write(wait.typed);
  ASSERT_TRUE(program.WaitForOutput(wait.screen_shows, kRunLimit)) << program.Output();
  program.Signal(signal.number);
  const bool ends_normally = wait.point == WaitPoint::kFinalKey && signal.number == SIGINT;
  EXPECT_EQ(program.Wait(milliseconds(20000)), ends_normally ? 0 : signal.status)
      << program.Errors();
  if (ends_normally) {
    EXPECT_EQ(program.Errors(), "");
  }

  EXPECT_EQ(directory.ReadFile(kCaptureName), capture.bytes);
  ExpectFilesOfAnEndAt(wait.point, directory, reference);
}

std::vector<SignalAtWait> SignalsAtWaits() {
  std::vector<SignalAtWait> cases;
  for (const UserWait& wait : kWaits) {
    for (const TerminationSignal& signal : kSignals) cases.push_back({wait, signal});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Waits, SignalAtUserWait, ::testing::ValuesIn(SignalsAtWaits()),
                         [](const ::testing::TestParamInfo<SignalAtWait>& test) {
                           return std::string(test.param.wait.name) + test.param.signal.name;
                         });

// What a run whose input closed before `point` leaves and ends with: at the prompt an empty name
// ("Bad file name or number") and nothing written; at a key wait, which then returns at once,
// the normal end.
void ExpectAnEndWithTheInputClosedAt(WaitPoint point, const ProgramRun& run,
                                     const ScratchDirectory& directory,
                                     const std::map<std::string, std::string>& reference) {
  ASSERT_FALSE(run.timed_out) << "the program waited for ever";
  if (point == WaitPoint::kPrompt) {
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_TRUE(AnyScreenShows(run.standard_output, "Bad file name or number"))
        << LastScreen(run.standard_output);
    ExpectFilesOfAnEndAt(WaitPoint::kPrompt, directory, reference);
  } else {
    EXPECT_EQ(run.exit_status, 0) << LastScreen(run.standard_output);
    ExpectFilesOfAnEndAt(WaitPoint::kFinalKey, directory, reference);
  }
}

// A directory with a capture of 30 recipes and the settings, and what a normal run leaves.
struct SmallRun {
  SmallRun() {
    directory.WriteFile(kCaptureName, capture.bytes);
    directory.WriteFile("DELP.CFG", DefaultSettings());
  }
  const GeneratedCapture capture = MakeCapture(30);
  const std::map<std::string, std::string> reference =
      FilesOfNormalRun(capture.bytes, DefaultSettings());
  const ScratchDirectory directory;
};

class ClosedInputAtUserWait : public ::testing::TestWithParam<UserWait> {};

TEST_P(ClosedInputAtUserWait, GoesOnWithoutHanging) {
  const UserWait& wait = GetParam();
  const SmallRun small;

  const ProgramRun run = RunRecipesort(small.directory, wait.typed, milliseconds(30000));

  EXPECT_EQ(small.directory.ReadFile(kCaptureName), small.capture.bytes);
  ExpectAnEndWithTheInputClosedAt(wait.point, run, small.directory, small.reference);
}

INSTANTIATE_TEST_SUITE_P(Waits, ClosedInputAtUserWait, ::testing::ValuesIn(kWaits),
                         [](const ::testing::TestParamInfo<UserWait>& test) {
                           return std::string(test.param.name);
                         });

// --- SIGKILL ----------------------------------------------------------------------------------

// A kill leaves each output as the run found it or whole: an output is written as a new file
// and renamed into place when its pass ends, and MM2PLOUT, appended to in place, is rolled back
// by the next run from its journal. Killed at 100 moments spread over both passes (each when the
// files being written hold the next random share of what a whole run writes), and then run
// again, MM2PLOUT always holds the earlier records and one run's records, none cut and none
// twice; every other file is the whole run's, and nothing else is left in the directory.
TEST(SigKill, AtAHundredMomentsLeavesMm2ploutWithEachRunsRecordsOnce) {
  constexpr int kCopies = 400;
  constexpr int kKills = 100;
  const std::string capture = RepeatedEveryKindCapture(kCopies);
  const auto reference = FilesOfNormalRun(capture, DefaultSettings());
  const std::string& records = reference.at("MM2PLOUT");  // one run's
  const std::string earlier = FirstRecordOf(records);
  std::vector<std::string> outputs(kSortedFiles.begin(), kSortedFiles.end());
  outputs.insert(outputs.end(), kConvertedFiles.begin(), kConvertedFiles.end());
  // The files grow as new files, then under their names; MM2PLOUT in place.
  std::vector<std::string> watched;
  std::uintmax_t whole_run = earlier.size();
  for (const std::string& name : outputs) {
    watched.push_back(name);
    watched.push_back(NewFileOf(name));
    whole_run += reference.at(name).size();
  }
  std::mt19937 random(23);  // a fixed seed: the same moments on every run of the test
  std::uniform_int_distribution<std::uintmax_t> moment(earlier.size() + 1, whole_run - 1);

  int in_conversion = 0;
  int rolled_back = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    const ScratchDirectory directory;
    directory.WriteFile(kCaptureName, capture);
    directory.WriteFile("DELP.CFG", DefaultSettings());
    directory.WriteFile("MM2PLOUT", earlier);
    const WrittenFiles files(directory, watched);
    LiveProgram program(RECIPESORT_BINARY, directory.Path());
    program.Write("CAPTURE.TXT\n\n\n");
    const std::uintmax_t share = moment(random);
    EXPECT_TRUE(files.WaitUntilTheyHold(share, program)) << "the files never held " << share;
    program.Signal(SIGKILL);
    const int status = program.Wait(kRunLimit);
    if (status != 0) {
      EXPECT_EQ(status, 128 + SIGKILL);
    }

    // Every output but MM2PLOUT is as the run found it (absent) or whole.
    for (const std::string& name : outputs) {
      if (name != "MM2PLOUT" && directory.Exists(name)) {
        EXPECT_EQ(directory.ReadFile(name), reference.at(name)) << name << " is not whole";
      }
    }
    if (directory.Exists("PLATTERO")) ++in_conversion;  // the sorting pass had ended
    // Without a journal, MM2PLOUT holds none of the run's records or all of them.
    const bool journal = directory.Exists(JournalOf("MM2PLOUT"));
    const std::string left = directory.ReadFile("MM2PLOUT");
    EXPECT_TRUE(left.starts_with(earlier)) << "the earlier records were touched";
    if (!journal) {
      EXPECT_TRUE(left == earlier || left == earlier + records) << "MM2PLOUT is cut";
    }
    const bool committed = !journal && left == earlier + records;

    const ProgramRun next = RunRecipesort(directory, "CAPTURE.TXT\n\n\n", kRunLimit);
    EXPECT_EQ(next.exit_status, 0) << next.standard_error;
    const bool reported = next.standard_error.find("MM2PLOUT: rolled back") != std::string::npos;
    EXPECT_TRUE(journal || !reported) << "a roll-back reported without a journal";
    if (reported) ++rolled_back;
    std::map<std::string, std::string> expected = reference;
    expected["MM2PLOUT"] = earlier + (committed ? records : "") + records;
    EXPECT_EQ(FilesLeft(directory), expected);
  }
  EXPECT_GT(in_conversion, 0) << "no kill struck the conversion pass";
  EXPECT_GT(rolled_back, 0) << "no kill struck while MM2PLOUT was appended to";
  std::cout << "kills after the sorting pass ended: " << in_conversion << " of " << kKills
            << "; MM2PLOUT rolled back by the next run: " << rolled_back << "\n";
}

// At the summary's key wait the sorting pass has ended: a kill there leaves the sorted files
// whole, and nothing of the conversion pass.
TEST(SigKill, AtTheSummaryLeavesTheSortedFilesWhole) {
  const GeneratedCapture capture = MakeCapture(300);
  const auto reference = FilesOfNormalRun(capture.bytes, DefaultSettings());
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture.bytes);
  directory.WriteFile("DELP.CFG", DefaultSettings());

  LiveProgram program(RECIPESORT_BINARY, directory.Path());
  program.Write("CAPTURE.TXT\n");
  ASSERT_TRUE(program.WaitForOutput("Press ANY key to begin conversion to Plattero", kRunLimit))
      << program.Output();
  program.Signal(SIGKILL);
  EXPECT_EQ(program.Wait(kRunLimit), 128 + SIGKILL);

  std::map<std::string, std::string> expected = {{"DELP.CFG", DefaultSettings()}};
  for (const std::string& name : kSortedFiles) expected[name] = reference.at(name);
  EXPECT_EQ(FilesLeft(directory), expected);
}

// --- Standard streams closed at start ----------------------------------------------------------

void CloseStandardInput() {
  ::close(STDIN_FILENO);
}
void CloseStandardOutput() {
  ::close(STDOUT_FILENO);
}
void CloseStandardError() {
  ::close(STDERR_FILENO);
}

struct ClosedStream {
  const char* name;
  ChildAdjustment close_it;
  WaitPoint input_closed_at;  // where the input reads as closed
};

void PrintTo(const ClosedStream& each, std::ostream* out) {
  *out << each.name;
}

class ClosedStandardStream : public ::testing::TestWithParam<ClosedStream> {};

// A closed descriptor must not be taken by the program's own pipe or files: a closed input reads
// as the end of input (an empty name), closed output costs the files nothing.
TEST_P(ClosedStandardStream, ActsAsDevNull) {
  const ClosedStream& closed = GetParam();
  const SmallRun small;

  const ProgramRun run =
      RunBuiltProgram(RECIPESORT_BINARY, small.directory.Path(), "CAPTURE.TXT\n\n\n",
                      milliseconds(20000), {}, closed.close_it);

  EXPECT_EQ(small.directory.ReadFile(kCaptureName), small.capture.bytes);
  ExpectAnEndWithTheInputClosedAt(closed.input_closed_at, run, small.directory, small.reference);
}

INSTANTIATE_TEST_SUITE_P(
    Streams, ClosedStandardStream,
    ::testing::Values(ClosedStream{"Input", CloseStandardInput, WaitPoint::kPrompt},
                      ClosedStream{"Output", CloseStandardOutput, WaitPoint::kFinalKey},
                      ClosedStream{"Error", CloseStandardError, WaitPoint::kFinalKey}),
    [](const ::testing::TestParamInfo<ClosedStream>& test) {
      return std::string(test.param.name);
    });

}  // namespace
}  // namespace recipesort::testing
