// Signal handling: the handlers record the signal and write one byte into a pipe, so that a
// wait for input that is about to start, or has started, ends at once. Everything else happens
// outside the handler, on the program's ending path or at the next present.
#include "platform/signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>

namespace recipesort {

namespace signal_flags {
std::atomic<int> pending_signal = 0;
}  // namespace signal_flags

namespace {

// The signals that end the program by default and can be caught, in the order of their numbers
// on Linux. SIGQUIT and SIGXCPU would also dump core; they are caught like the rest, so that the
// terminal is given back and the files are left as any other ending leaves them.
constexpr TerminationSignal kTerminationSignals[] = {
    {SIGHUP, "SIGHUP"},       {SIGINT, "SIGINT"},       {SIGQUIT, "SIGQUIT"}, {SIGUSR1, "SIGUSR1"},
    {SIGUSR2, "SIGUSR2"},     {SIGALRM, "SIGALRM"},     {SIGTERM, "SIGTERM"},
#ifdef SIGSTKFLT
    {SIGSTKFLT, "SIGSTKFLT"},
#endif
    {SIGXCPU, "SIGXCPU"},     {SIGVTALRM, "SIGVTALRM"}, {SIGPROF, "SIGPROF"}, {SIGIO, "SIGIO"},
#ifdef SIGPWR
    {SIGPWR, "SIGPWR"},
#endif
};

// The state a signal handler may touch: only lock-free flags (signal_flags::pending_signal and
// these) and the pipe's descriptors. The flags are atomics, not sig_atomic_t, as a handler may
// run on another thread than the one that takes them (a thread that does not block signals),
// and each is taken with one exchange, so that a signal between a look and a reset is not lost.
std::atomic<int> g_window_changed = 0;
std::atomic<int> g_suspend_requested = 0;
std::atomic<int> g_continued = 0;
int g_wake_read = -1;
int g_wake_write = -1;

// The first termination signal is the one the run ends by: one that comes after it, even in
// the instant a handler or a recorder takes, does not replace it.
void NoteFirstSignal(int signal_number) {
  int none = 0;
  signal_flags::pending_signal.compare_exchange_strong(none, signal_number,
                                                       std::memory_order_relaxed);
}

void WakeWaiter() {
  if (g_wake_write < 0) return;
  const char byte = 0;
  const ssize_t ignored = write(g_wake_write, &byte, 1);  // a full pipe is already awake
  static_cast<void>(ignored);
}

extern "C" void OnSignal(int signal_number) {
  const int saved_errno = errno;
  if (signal_number == SIGWINCH) {
    g_window_changed.store(1, std::memory_order_relaxed);
  } else if (signal_number == SIGTSTP) {
    g_suspend_requested.store(1, std::memory_order_relaxed);
  } else if (signal_number == SIGCONT) {
    g_continued.store(1, std::memory_order_relaxed);
  } else {
    NoteFirstSignal(signal_number);
  }
  WakeWaiter();
  errno = saved_errno;
}

bool MakeWakePipe() {
  std::array<int, 2> ends{};
  if (pipe(ends.data()) != 0) return false;
  for (const int end : ends) {
    fcntl(end, F_SETFL, fcntl(end, F_GETFL) | O_NONBLOCK);
    fcntl(end, F_SETFD, FD_CLOEXEC);
  }
  g_wake_read = ends[0];
  g_wake_write = ends[1];
  return true;
}

void DrainWakePipe() {
  std::array<char, 64> bytes{};
  while (read(g_wake_read, bytes.data(), bytes.size()) > 0) {
  }
}

void Handle(int signal_number) {
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns with EINTR
  sigaction(signal_number, &action, nullptr);
}

}  // namespace

std::span<const TerminationSignal> TerminationSignals() {
  return kTerminationSignals;
}

std::string SignalName(int signal_number) {
  for (const TerminationSignal& known : kTerminationSignals) {
    if (known.number == signal_number) return std::string(known.name);
  }
  if (signal_number == SIGPIPE) return "SIGPIPE";
  if (signal_number >= SIGRTMIN && signal_number <= SIGRTMAX) {
    return signal_number == SIGRTMIN ? "SIGRTMIN"
                                     : "SIGRTMIN+" + std::to_string(signal_number - SIGRTMIN);
  }
  return "signal " + std::to_string(signal_number);
}

void InstallSignalHandlers() {
  if (g_wake_read < 0) MakeWakePipe();
  for (const TerminationSignal& each : kTerminationSignals) Handle(each.number);
  for (int real_time = SIGRTMIN; real_time <= SIGRTMAX; ++real_time) Handle(real_time);
  Handle(SIGWINCH);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

void InstallSuspendHandlers() {
  if (g_wake_read < 0) MakeWakePipe();
  for (const int signal_number : {SIGTSTP, SIGCONT}) Handle(signal_number);
}

bool TakeSuspendRequest() {
  return g_suspend_requested.exchange(0, std::memory_order_relaxed) != 0;
}

bool TakeContinued() {
  return g_continued.exchange(0, std::memory_order_relaxed) != 0;
}

void StopThisProcess() {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(SIGTSTP, &standard, nullptr);
  // The whole process group stops, as at a Ctrl-Z the terminal itself turned into a signal, so
  // that the shell sees its job stopped.
  kill(0, SIGTSTP);
  Handle(SIGTSTP);
}

void RecordSignal(int signal_number) {
  NoteFirstSignal(signal_number);
  WakeWaiter();
}

SignalsBlocked::SignalsBlocked() {
  sigset_t every{};
  sigfillset(&every);
  pthread_sigmask(SIG_BLOCK, &every, &before_);
}

SignalsBlocked::~SignalsBlocked() {
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void ClearPendingSignal() {
  signal_flags::pending_signal.store(0, std::memory_order_relaxed);
}

bool TakeWindowChange() {
  return g_window_changed.exchange(0, std::memory_order_relaxed) != 0;
}

int StatusForSignal(int signal_number) {
  return 128 + signal_number;
}

// A window change, a stop or a continue not yet taken ends the wait as a signal does: the screen
// may need drawing again.
InputWait WaitForInput(int descriptor, int timeout_ms) {
  const bool terminal_event = g_window_changed.load(std::memory_order_relaxed) != 0 ||
                              g_suspend_requested.load(std::memory_order_relaxed) != 0 ||
                              g_continued.load(std::memory_order_relaxed) != 0;
  if (PendingSignal() != 0 || terminal_event) return InputWait::kSignal;
  std::array<pollfd, 2> waits{};
  waits[0] = {descriptor, POLLIN, 0};
  waits[1] = {g_wake_read, POLLIN, 0};  // a negative descriptor is passed over by poll
  const int ready = poll(waits.data(), waits.size(), timeout_ms);
  if (ready < 0) return errno == EINTR ? InputWait::kSignal : InputWait::kReadable;
  if (ready == 0) return InputWait::kTimeout;
  if (waits[1].revents != 0) {
    DrainWakePipe();
    return InputWait::kSignal;
  }
  return InputWait::kReadable;
}

void LookAtKeyboard(KeyboardWatch* keyboard) {
  if (keyboard == nullptr) return;
  pollfd wait{keyboard->Descriptor(), POLLIN, 0};
  if (poll(&wait, 1, 0) == 1) keyboard->TakeKeys();
  keyboard->KeepScreenCurrent(false);
}

namespace {

// Waits for `events` on `descriptor` (none when negative), the wake-up pipe and `keyboard`, up
// to `timeout_ms` (-1: no limit); a window change or keys without a Ctrl-C go on waiting. True
// when the descriptor is ready, false at a termination signal or when the time is up. With
// `keep_screen_current`, the keyboard's console is drawn before a wait that blocks and after
// every wake-up.
bool WaitWatchingKeyboard(int descriptor, short events, int timeout_ms, KeyboardWatch* keyboard,
                          bool keep_screen_current = false) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  bool watch_keyboard = keyboard != nullptr;
  for (;;) {
    if (PendingSignal() != 0) return false;
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      wait_ms = static_cast<int>(left.count());
    }
    std::array<pollfd, 3> waits{};
    waits[0] = {descriptor, events, 0};
    waits[1] = {g_wake_read, POLLIN, 0};
    waits[2] = {watch_keyboard ? keyboard->Descriptor() : -1, POLLIN, 0};
    int ready = poll(waits.data(), waits.size(), 0);
    if (ready == 0) {
      if (keep_screen_current && keyboard != nullptr) keyboard->KeepScreenCurrent(true);
      ready = poll(waits.data(), waits.size(), wait_ms);
    }
    if (ready < 0 && errno != EINTR) return true;  // the read that follows reports the fault
    if (ready <= 0) continue;
    if (waits[1].revents != 0) DrainWakePipe();
    if (watch_keyboard && waits[2].revents != 0) watch_keyboard = keyboard->TakeKeys();
    if (PendingSignal() != 0) return false;
    if (waits[0].revents != 0) return true;
  }
}

}  // namespace

InputWait WaitForFile(int descriptor, KeyboardWatch* keyboard) {
  return WaitWatchingKeyboard(descriptor, POLLIN, -1, keyboard, true) ? InputWait::kReadable
                                                                      : InputWait::kSignal;
}

InputWait WaitForOutput(int descriptor, KeyboardWatch* keyboard) {
  return WaitWatchingKeyboard(descriptor, POLLOUT, -1, keyboard) ? InputWait::kReadable
                                                                 : InputWait::kSignal;
}

void SleepUnlessSignalled(double seconds, KeyboardWatch* keyboard) {
  WaitWatchingKeyboard(-1, POLLIN, static_cast<int>(seconds * 1000), keyboard);
}

}  // namespace recipesort
