// Every signal that ends the program, sent to it while it waits at the prompt on a terminal: a
// termination signal goes through the ending path (the terminal given back in its own modes and
// off the alternate screen, "recipesort: ended by SIG... (...)" on standard error, exit status
// 128 + the signal); a signal of a crash gives the terminal back from its handler and then ends
// the program as that signal does.
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <ostream>
#include <string>
#include <vector>

#include "tests/reliability/live_program.h"
#include "tests/reliability/reliability_support.h"

namespace recipesort::testing {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kStartLimit{20000};
constexpr milliseconds kEndLimit{10000};

constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";

struct SentSignal {
  int number;
  std::string name;  // as the message names it
};

void PrintTo(const SentSignal& each, std::ostream* out) {
  *out << each.name;
}

std::string TestName(const ::testing::TestParamInfo<SentSignal>& test) {
  std::string name = test.param.name;
  for (char& character : name) {
    if (character == '+') character = '_';
  }
  return name;
}

// The catchable signals whose default action ends the program; the real-time ones are numbered
// at run time.
std::vector<SentSignal> TerminationSignalsToSend() {
  std::vector<SentSignal> signals = {
      {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"},
      {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"}, {SIGXCPU, "SIGXCPU"},
      {SIGPROF, "SIGPROF"}, {SIGVTALRM, "SIGVTALRM"}, {SIGIO, "SIGIO"},     {SIGPWR, "SIGPWR"},
  };
  signals.push_back({SIGRTMIN, "SIGRTMIN"});
  signals.push_back({SIGRTMIN + 1, "SIGRTMIN+1"});
  signals.push_back({SIGRTMAX, "SIGRTMIN+" + std::to_string(SIGRTMAX - SIGRTMIN)});
  return signals;
}

// The signals of a fault, whose default action ends the program with a core dump.
const std::vector<SentSignal> kCrashSignals = {{SIGSEGV, "SIGSEGV"}, {SIGBUS, "SIGBUS"},
                                               {SIGILL, "SIGILL"},   {SIGFPE, "SIGFPE"},
                                               {SIGABRT, "SIGABRT"}, {SIGSYS, "SIGSYS"}};

// No core file from the crashes sent on purpose.
bool NoCoreDump(const char*) {
  const rlimit none{0, 0};
  return ::setrlimit(RLIMIT_CORE, &none) == 0;
}

// Starts the program on a terminal in a directory with its settings, and waits for the prompt.
class AtThePrompt {
 public:
  AtThePrompt() : program_(RECIPESORT_BINARY, Directory().Path(), NoCoreDump, Streams::kTerminal) {
    prompted_ = program_.WaitForOutput("Input File?", kStartLimit);
  }
  LiveProgram& Program() { return program_; }
  bool Prompted() const { return prompted_; }

 private:
  const ScratchDirectory& Directory() {
    directory_.WriteFile("DELP.CFG", DefaultSettings());
    return directory_;
  }
  ScratchDirectory directory_;
  LiveProgram program_;
  bool prompted_ = false;
};

// The terminal as the program found it: off the alternate screen it took, and in the modes of a
// new terminal (a line at a time, echoed, with the keys that send signals).
void ExpectTheTerminalGivenBack(const LiveProgram& program) {
  const std::string& received = program.Output();
  ASSERT_NE(received.find(kEnterAlternateScreen), std::string::npos) << "never took the terminal";
  const std::size_t left = received.rfind(kLeaveAlternateScreen);
  EXPECT_NE(left, std::string::npos) << "still on the alternate screen";
  if (left != std::string::npos) {
    EXPECT_GT(left, received.rfind(kEnterAlternateScreen)) << "taken again after it was given back";
  }
  termios modes{};
  ASSERT_TRUE(program.TerminalModes(modes));
  constexpr tcflag_t kCooked = ICANON | ECHO | ISIG;
  EXPECT_EQ(modes.c_lflag & kCooked, kCooked) << "left in raw mode";
}

class TerminationSignalOnATerminal : public ::testing::TestWithParam<SentSignal> {};

TEST_P(TerminationSignalOnATerminal, EndsThroughTheEndingPath) {
  AtThePrompt run;
  ASSERT_TRUE(run.Prompted()) << run.Program().Errors();
  run.Program().Signal(GetParam().number);

  EXPECT_EQ(run.Program().Wait(kEndLimit), 128 + GetParam().number);
  EXPECT_EQ(run.Program().EndingSignal(), 0) << "ended by the signal's default action";
  EXPECT_EQ(run.Program().Errors().rfind("recipesort: ended by " + GetParam().name + " (", 0), 0U)
      << run.Program().Errors();
  ExpectTheTerminalGivenBack(run.Program());
}

INSTANTIATE_TEST_SUITE_P(Signals, TerminationSignalOnATerminal,
                         ::testing::ValuesIn(TerminationSignalsToSend()), TestName);

class CrashSignalOnATerminal : public ::testing::TestWithParam<SentSignal> {};

TEST_P(CrashSignalOnATerminal, GivesTheTerminalBackAndEndsByTheSignal) {
  AtThePrompt run;
  ASSERT_TRUE(run.Program().Running());
  ASSERT_TRUE(run.Prompted()) << run.Program().Errors();
  run.Program().Signal(GetParam().number);

  EXPECT_EQ(run.Program().Wait(kEndLimit), 128 + GetParam().number);
  EXPECT_EQ(run.Program().EndingSignal(), GetParam().number);
  ExpectTheTerminalGivenBack(run.Program());
}

INSTANTIATE_TEST_SUITE_P(Signals, CrashSignalOnATerminal, ::testing::ValuesIn(kCrashSignals),
                         TestName);

}  // namespace
}  // namespace recipesort::testing
