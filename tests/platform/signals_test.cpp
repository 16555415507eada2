// Tests of the termination signals' record: the first signal is the one a run ends with, whether
// it came from outside (through the handler) or was recorded for a Ctrl-C typed in raw mode, and
// whatever comes after it.
#include "platform/signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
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

}  // namespace
}  // namespace recipesort
