// The crash handler's restore: what it needs is copied beforehand into plain static storage, so
// that the handler itself calls only write(2), tcsetattr and sigaction.
#include "platform/crash_restore.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csignal>

namespace recipesort {

namespace {

// The signals of a fault in the program itself (or sent as one), whose default action ends it
// with a core dump.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};

// What the handler restores; only read by it while `g_armed` is set.
struct CrashRestore {
  int terminal = -1;
  int output = -1;
  termios modes{};
  const char* give_back = nullptr;
  std::size_t give_back_length = 0;
};
CrashRestore g_restore;
volatile std::sig_atomic_t g_armed = 0;
bool g_installed = false;

extern "C" void OnCrash(int signal_number) {
  if (g_armed != 0) {
    g_armed = 0;  // a second fault inside the handler only ends the program
    std::size_t written = 0;
    while (written < g_restore.give_back_length) {
      const ssize_t put = write(g_restore.output, g_restore.give_back + written,
                                g_restore.give_back_length - written);
      if (put <= 0) break;
      written += static_cast<std::size_t>(put);
    }
    tcsetattr(g_restore.terminal, TCSANOW, &g_restore.modes);
  }
  // The handler was reset to the default on entry (SA_RESETHAND): a fault happens again when the
  // handler returns, and a signal sent from outside is sent again here, to end the program by it.
  static_cast<void>(raise(signal_number));
}

// A stack of its own for the handler, so that a stack overflow is given the terminal back too.
alignas(16) std::array<char, std::size_t{64} * 1024> g_handler_stack{};

void InstallCrashHandlers() {
  stack_t own_stack{};
  own_stack.ss_sp = g_handler_stack.data();
  own_stack.ss_size = g_handler_stack.size();
  const bool stack_set = sigaltstack(&own_stack, nullptr) == 0;
  struct sigaction action {};
  action.sa_handler = OnCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = static_cast<int>(SA_RESETHAND | (stack_set ? SA_ONSTACK : 0U));
  for (const int signal_number : kCrashSignals) sigaction(signal_number, &action, nullptr);
  g_installed = true;
}

}  // namespace

void KeepCrashRestore(int terminal, int output, const termios& modes, std::string_view give_back) {
  g_armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_restore = CrashRestore{terminal, output, modes, give_back.data(), give_back.size()};
  std::atomic_signal_fence(std::memory_order_seq_cst);
  g_armed = 1;
  if (!g_installed) InstallCrashHandlers();
}

void ForgetCrashRestore() {
  g_armed = 0;
}

}  // namespace recipesort
