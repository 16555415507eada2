// The built program run in a directory while the test holds its standard input open: the test
// writes to the input when it likes, watches the transcript as it comes, sends signals, and
// closes the input or waits for the end. A hook run in the child before the program starts can
// change what the program may do (another user, a read-only mount). The program may run on a
// pseudo-terminal of 80x25 instead of pipes: it then draws and reads keys as in a terminal, and
// the output is what the terminal receives.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace recipesort::testing {

// Runs in the child between fork and exec, before it changes to the directory; only
// async-signal-safe calls. Returns false when it cannot do its work (the child then exits with
// kSetUpFailed, so that the test can skip).
using ChildSetUp = bool (*)(const char* directory);
inline constexpr int kSetUpFailed = 121;

// What the program's standard input and output are; standard error is a pipe either way.
enum class Streams { kPipes, kTerminal };

class LiveProgram {
 public:
  // `arguments` follow the program's name on its command line.
  LiveProgram(const std::string& program, const std::string& directory, ChildSetUp set_up = nullptr,
              Streams streams = Streams::kPipes, const std::vector<std::string>& arguments = {});
  ~LiveProgram();  // kills the program if it still runs
  LiveProgram(const LiveProgram&) = delete;
  LiveProgram& operator=(const LiveProgram&) = delete;

  void Write(std::string_view bytes);
  void CloseInput();
  // Stops reading the program's output: its writes to standard output then fail.
  void CloseOutput();
  void Signal(int signal_number);

  // Reads the program's output until the transcript holds `text`; false when the program ends
  // or `limit` passes first.
  bool WaitForOutput(std::string_view text, std::chrono::milliseconds limit);
  // Waits for the end; the exit status, 128 + the signal that ended it, or -1 when it had to be
  // killed after `limit`.
  int Wait(std::chrono::milliseconds limit);
  bool Running();
  pid_t Pid() const { return child_; }
  // The signal that ended the program (it did not exit), or 0; known once it has ended.
  int EndingSignal() const { return ending_signal_; }
  // The modes of the program's terminal as they stand now, also after the program has ended;
  // false when it runs on pipes.
  bool TerminalModes(termios& modes) const;

  const std::string& Output() const { return output_; }
  const std::string& Errors() const { return errors_; }

  // Takes what the program has written so far; waits at most `timeout_ms` for something. A
  // program on a terminal stops when nobody takes its output, so tests that wait on something
  // else call this meanwhile.
  void Collect(int timeout_ms);

 private:
  pid_t child_ = -1;
  int input_ = -1;
  int output_pipe_ = -1;
  int errors_pipe_ = -1;
  int terminal_ = -1;  // the terminal's controller, kept open for TerminalModes
  int status_ = -1;
  int ending_signal_ = 0;
  bool ended_ = false;
  std::string output_;
  std::string errors_;
};

}  // namespace recipesort::testing
