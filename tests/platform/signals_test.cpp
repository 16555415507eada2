// Tests of the termination signals' record: the first signal is the one a run ends with, whether
// it came from outside (through the handler) or was recorded for a Ctrl-C typed in raw mode, and
// whatever comes after it.
#include "platform/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace recipesort {
namespace {

struct SignalOrder {
  const char* what;
  std::function<void()> first;
  std::function<void()> later;
  int recorded;
};

TEST(PendingSignal, TheFirstSignalStaysRecorded) {
  InstallSignalHandlers();
  const std::vector<SignalOrder> orders = {
      {"two signals from outside", [] { std::raise(SIGTERM); }, [] { std::raise(SIGINT); },
       SIGTERM},
      {"a signal from outside, then a Ctrl-C typed", [] { std::raise(SIGHUP); },
       [] { RecordSignal(SIGINT); }, SIGHUP},
      {"a Ctrl-C typed, then a signal from outside", [] { RecordSignal(SIGINT); },
       [] { std::raise(SIGTERM); }, SIGINT},
      {"a Ctrl-\\ typed, then a Ctrl-C typed", [] { RecordSignal(SIGQUIT); },
       [] { RecordSignal(SIGINT); }, SIGQUIT},
  };
  for (const SignalOrder& order : orders) {
    ClearPendingSignal();
    order.first();
    order.later();
    EXPECT_EQ(PendingSignal(), order.recorded) << order.what;
  }
  ClearPendingSignal();
}

// Every termination signal, from outside, is recorded, so that the run ends through its ending
// path and not by the signal's default action.
TEST(PendingSignal, EveryTerminationSignalIsRecorded) {
  InstallSignalHandlers();
  std::vector<int> sent = {SIGHUP,  SIGINT,  SIGQUIT, SIGTERM,   SIGUSR1, SIGUSR2,  SIGALRM,
                           SIGXCPU, SIGPROF, SIGIO,   SIGVTALRM, SIGPWR,  SIGRTMIN, SIGRTMAX};
  for (const int signal_number : sent) {
    ClearPendingSignal();
    std::raise(signal_number);
    EXPECT_EQ(PendingSignal(), signal_number) << SignalName(signal_number);
  }
  ClearPendingSignal();
}

TEST(SignalName, NamesEachSignalAsItsMacroDoes) {
  const std::vector<std::pair<int, std::string>> names = {
      {SIGUSR1, "SIGUSR1"},   {SIGVTALRM, "SIGVTALRM"}, {SIGPWR, "SIGPWR"},
      {SIGPIPE, "SIGPIPE"},   {SIGRTMIN, "SIGRTMIN"},   {SIGRTMIN + 3, "SIGRTMIN+3"},
      {SIGSEGV, "signal 11"}, {0, "signal 0"},
  };
  for (const auto& [signal_number, name] : names) EXPECT_EQ(SignalName(signal_number), name);
}

}  // namespace
}  // namespace recipesort
