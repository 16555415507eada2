// Termination signals. The handler only records the signal (and wakes a waiting read through a
// pipe); the program notices it at its next read or key wait and leaves through the ending path.
#pragma once

#include <signal.h>

#include <atomic>
#include <csignal>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

namespace recipesort {

// A catchable signal whose default action ends the program, and the name messages give it.
struct TerminationSignal {
  int number;
  std::string_view name;
};

// Every such signal but the real-time ones (SIGRTMIN to SIGRTMAX, which end the program too) and
// SIGPIPE (ignored: a write to a closed pipe fails with EPIPE instead, which the writer reports).
std::span<const TerminationSignal> TerminationSignals();

// "SIGUSR1", "SIGRTMIN+3"; "signal N" for a number that is neither.
std::string SignalName(int signal_number);

namespace signal_flags {
// Set by the handler to the first termination signal; read through PendingSignal, on the
// converter threads too: an atomic, lock-free so that a handler may store it.
extern std::atomic<int> pending_signal;
static_assert(std::atomic<int>::is_always_lock_free);
}  // namespace signal_flags

// Installs handlers for every termination signal and the real-time signals (without SA_RESTART,
// so a blocked read returns) and for SIGWINCH, and ignores SIGPIPE (a write to a closed pipe then
// fails with EPIPE: a sorted file that is a FIFO fails as a file, a closed transcript ends the run
// as SIGPIPE would) and SIGXFSZ (past a file-size limit a write fails with EFBIG, which the
// failure table reports).
void InstallSignalHandlers();

// Installs handlers for SIGTSTP and SIGCONT, for a program that owns a terminal: a stop request
// is only recorded, so that the terminal can be given back before the program stops.
void InstallSuspendHandlers();

// True once after every SIGTSTP: give the terminal back, then StopThisProcess.
bool TakeSuspendRequest();

// True once after every SIGCONT: the terminal's modes and screen may have been changed meanwhile.
bool TakeContinued();

// Stops the process group as SIGTSTP does by default; returns once it is continued.
void StopThisProcess();

// Blocks every signal on the calling thread while it lives, so that threads started meanwhile
// inherit the mask and leave signals to the program's own thread, whose waits notice them; the
// mask is put back after.
class SignalsBlocked {
 public:
  SignalsBlocked();
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t before_{};
};

// The termination signal recorded so far, or 0. Inline: the file layer asks at every line read.
inline int PendingSignal() {
  return signal_flags::pending_signal.load(std::memory_order_relaxed);
}

// Records a signal as if it had arrived (Ctrl-C typed in raw mode takes this path).
void RecordSignal(int signal_number);

// Starts `body` on a thread of its own with every signal blocked, so that signals keep reaching
// the main thread, whose handlers and waits notice them.
template <typename Body>
std::thread StartThreadWithoutSignals(Body&& body) {
  const SignalsBlocked blocked;
  return std::thread(std::forward<Body>(body));
}

// Forgets a recorded termination signal: a Ctrl-C that answered the last key wait, when nothing
// was left to stop, and one that a test recorded on purpose.
void ClearPendingSignal();

// True once after every SIGWINCH: the terminal should draw the whole screen again.
bool TakeWindowChange();

// Exit status for a termination signal: 128 + its number (130, 143, 129, 131, 138 ...).
int StatusForSignal(int signal_number);

// What waiting for input on a descriptor ended with.
enum class InputWait {
  kReadable,  // a read will not block
  kSignal,    // a signal arrived (termination, window change, stop or continue); look at what
              // was recorded
  kTimeout,
};

// Waits until `descriptor` can be read, a signal arrives, or `timeout_ms` passes (-1: no limit).
// A signal recorded before the call ends the wait at once, so none is ever missed.
InputWait WaitForInput(int descriptor, int timeout_ms);

// The keyboard of a terminal in raw mode, where Ctrl-C is a key and not a signal. While a file
// is read or waited for, nobody else reads the keyboard; the file layer, which is handed the
// watch, hands it what was typed, so that a Ctrl-C still ends the run.
class KeyboardWatch {
 public:
  virtual int Descriptor() const = 0;
  // Takes the keys typed so far without waiting, and records SIGINT for a Ctrl-C among them.
  // False when it takes no more for now (its type-ahead is full, or the input has closed).
  virtual bool TakeKeys() = 0;
  // The file layer is about to read a file, which a slow disk can make take long (`waiting`
  // false), or to wait for one that has nothing to read yet, a FIFO whose writer pauses (true;
  // again after every wake-up while it waits, a window change say): the moment to bring what
  // the person sees up to date, when a frame is due or, while waiting, at once.
  virtual void KeepScreenCurrent(bool waiting) = 0;

 protected:
  KeyboardWatch() = default;
  ~KeyboardWatch() = default;
  KeyboardWatch(const KeyboardWatch&) = default;
  KeyboardWatch& operator=(const KeyboardWatch&) = default;
};

// In the waits below, `keyboard` is the keyboard to watch meanwhile, or none (nullptr).

// Hands `keyboard` what was typed, without waiting, and lets it keep the screen current before a
// file is read.
void LookAtKeyboard(KeyboardWatch* keyboard);

// Waits, without a time limit, until `descriptor` can be read (or has reached its end) or a
// termination signal is recorded, also by a Ctrl-C on `keyboard`. A window change does not end
// the wait: `keyboard` keeps the screen current meanwhile.
InputWait WaitForFile(int descriptor, KeyboardWatch* keyboard);

// Waits until a write to `descriptor` can take bytes (kReadable) or a termination signal arrives
// (kSignal); a Ctrl-C typed on `keyboard` meanwhile counts as SIGINT.
InputWait WaitForOutput(int descriptor, KeyboardWatch* keyboard);

// Sleeps for `seconds`, watching `keyboard`; a termination signal ends the sleep early.
void SleepUnlessSignalled(double seconds, KeyboardWatch* keyboard);

}  // namespace recipesort
