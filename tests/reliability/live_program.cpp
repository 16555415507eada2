// The program as a child process with pipes for its three standard streams.
#include "tests/reliability/live_program.h"

#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>

namespace recipesort::testing {
namespace {

struct PipeEnds {
  int read_end = -1;
  int write_end = -1;
};

PipeEnds MakePipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) std::abort();
  return {ends[0], ends[1]};
}

void CloseIfOpen(int& descriptor) {
  if (descriptor >= 0) ::close(descriptor);
  descriptor = -1;
}

// A pseudo-terminal of 80x25: `read_end` the controller, `write_end` the terminal's side.
PipeEnds MakeTerminal() {
  const int controller = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller < 0 || ::grantpt(controller) != 0 || ::unlockpt(controller) != 0) std::abort();
  const int terminal = ::open(::ptsname(controller), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) std::abort();
  const winsize size{25, 80, 0, 0};
  ::ioctl(controller, TIOCSWINSZ, &size);
  return {controller, terminal};
}

}  // namespace

LiveProgram::LiveProgram(const std::string& program, const std::string& directory,
                         ChildSetUp set_up, Streams streams,
                         const std::vector<std::string>& arguments) {
  // A program that ends before it has read its input must not stop the test with SIGPIPE.
  ::signal(SIGPIPE, SIG_IGN);
  const bool on_terminal = streams == Streams::kTerminal;
  const PipeEnds terminal = on_terminal ? MakeTerminal() : PipeEnds{};
  // On the terminal the program reads and writes its side; the test writes keys to the
  // controller and reads what the terminal receives from it.
  const PipeEnds input =
      on_terminal ? PipeEnds{terminal.write_end, ::fcntl(terminal.read_end, F_DUPFD_CLOEXEC, 0)}
                  : MakePipe();
  const PipeEnds output =
      on_terminal ? PipeEnds{terminal.read_end, terminal.write_end} : MakePipe();
  const PipeEnds errors = MakePipe();
  std::string program_path = program;
  std::vector<std::string> words = arguments;
  std::vector<char*> argv = {program_path.data()};
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Opened here, so that a child that gives up its rights can still start it when the checkout
  // lies in a directory that only this user may enter.
  const int program_file = ::open(program_path.c_str(), O_RDONLY | O_CLOEXEC);
  child_ = ::fork();
  if (child_ < 0) std::abort();
  if (child_ == 0) {
    // Only async-signal-safe calls between fork and exec. The program gets the signals' default
    // dispositions and an empty mask, whatever the test runner left.
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
      ::signal(signal_number, SIG_DFL);
    }
    sigset_t nothing;
    sigemptyset(&nothing);
    ::sigprocmask(SIG_SETMASK, &nothing, nullptr);
    if (set_up != nullptr && !set_up(directory.c_str())) ::_exit(kSetUpFailed);
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(input.read_end, STDIN_FILENO);
    ::dup2(output.write_end, STDOUT_FILENO);
    ::dup2(errors.write_end, STDERR_FILENO);
    if (program_file >= 0) ::fexecve(program_file, argv.data(), environ);
    ::_exit(127);
  }
  if (program_file >= 0) ::close(program_file);
  ::close(input.read_end);
  if (!on_terminal) ::close(output.write_end);
  ::close(errors.write_end);
  input_ = input.write_end;
  output_pipe_ = output.read_end;
  errors_pipe_ = errors.read_end;
  if (on_terminal) terminal_ = ::fcntl(terminal.read_end, F_DUPFD_CLOEXEC, 0);
  SetNonBlocking(output_pipe_);
  SetNonBlocking(errors_pipe_);
}

LiveProgram::~LiveProgram() {
  if (!ended_) {
    ::kill(child_, SIGKILL);
    int ignored = 0;
    ::waitpid(child_, &ignored, 0);
  }
  CloseIfOpen(input_);
  CloseIfOpen(output_pipe_);
  CloseIfOpen(errors_pipe_);
  CloseIfOpen(terminal_);
}

void LiveProgram::Write(std::string_view bytes) {
  while (!bytes.empty() && input_ >= 0) {
    const ssize_t put = ::write(input_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && errno == EAGAIN) {  // a terminal's controller shares the output's mode
      pollfd wait{input_, POLLOUT, 0};
      ::poll(&wait, 1, 100);
      continue;
    }
    if (put <= 0) return;  // the program has closed its input
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void LiveProgram::CloseInput() {
  CloseIfOpen(input_);
}

void LiveProgram::CloseOutput() {
  CloseIfOpen(output_pipe_);
}

void LiveProgram::Signal(int signal_number) {
  if (!ended_) ::kill(child_, signal_number);
}

void LiveProgram::Collect(int timeout_ms) {
  std::array<pollfd, 2> watched{{{output_pipe_, POLLIN, 0}, {errors_pipe_, POLLIN, 0}}};
  if (::poll(watched.data(), watched.size(), timeout_ms) <= 0) return;
  if (output_pipe_ >= 0 && watched[0].revents != 0 && !DrainAvailable(output_pipe_, output_)) {
    CloseIfOpen(output_pipe_);
  }
  if (errors_pipe_ >= 0 && watched[1].revents != 0 && !DrainAvailable(errors_pipe_, errors_)) {
    CloseIfOpen(errors_pipe_);
  }
}

bool LiveProgram::WaitForOutput(std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (output_.find(text) != std::string::npos) return true;
    if (output_pipe_ < 0 && errors_pipe_ < 0) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    Collect(static_cast<int>(std::min<long long>(left.count(), 100)));
  }
}

bool LiveProgram::Running() {
  if (ended_) return false;
  int wait_status = 0;
  if (::waitpid(child_, &wait_status, WNOHANG) != child_) return true;
  ended_ = true;
  status_ = ExitStatusOf(wait_status);
  ending_signal_ = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  return false;
}

// The controller answers for the terminal's side, whose modes the program set.
bool LiveProgram::TerminalModes(termios& modes) const {
  return terminal_ >= 0 && ::tcgetattr(terminal_, &modes) == 0;
}

int LiveProgram::Wait(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (Running()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(child_, SIGKILL);
      int ignored = 0;
      ::waitpid(child_, &ignored, 0);
      ended_ = true;
      status_ = -1;
      break;
    }
    Collect(10);
  }
  // What the program wrote last is still in the pipes; a grandchild could keep them open, so
  // this stops after a while.
  for (int round = 0; round < 50 && (output_pipe_ >= 0 || errors_pipe_ >= 0); ++round) Collect(20);
  return status_;
}

}  // namespace recipesort::testing
