// What the fuzz targets share: a scratch directory in memory, whole-file reads and writes, an
// ending that turns a fatal stop into a value, and the check that a written file is made of
// allowed lines.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/ending.h"
#include "platform/failure.h"

namespace recipesort::fuzz {

// A directory of this process's own, under /dev/shm when that exists, else under the temporary
// directory; made on the first call and removed when the process exits through its exit
// handlers, or else by the next process that makes one.
const std::string& WorkDirectory();

// Writes the file with plain system calls, without streams.
void WriteWholeFile(std::string_view path, std::string_view bytes);

// Thrown by StopRecorder in place of the fatal stop.
struct Stopped {
  Failure failure;
};

// An ending for a bare ChannelTable: a fatal stop becomes a thrown Stopped; no signals.
class StopRecorder final : public Ending {
 public:
  [[noreturn]] void FatalStop(Failure failure) override { throw Stopped{failure}; }
  void PollSignals() override {}
};

// Whether `file` is a sequence of lines, each followed by CR LF, every one of which `allowed`
// accepts. A line may itself hold CR LF, so every way of splitting is tried, within a budget of
// work: `checked` is false when the budget ran out before an answer.
struct LineSplit {
  bool checked = true;
  bool split = true;
  std::string first_refused;  // when not split: the line where the furthest split stopped
};
LineSplit SplitIntoAllowedLines(std::string_view file, std::size_t longest_line,
                                const std::function<bool(std::string_view)>& allowed);

// For the fuzz entry points: 0 when `problem` is empty; otherwise prints it and aborts, so that
// libFuzzer keeps the input.
int AbortOnViolation(const std::string& problem);

// Makes WorkDirectory() the current directory for the object's life.
class InWorkDirectory {
 public:
  InWorkDirectory();
  ~InWorkDirectory();
  InWorkDirectory(const InWorkDirectory&) = delete;
  InWorkDirectory& operator=(const InWorkDirectory&) = delete;

 private:
  std::string previous_;
};

// Bytes shown in a failure message: printable ASCII as is, the rest as \xNN, cut to `limit`.
std::string Printable(std::string_view bytes, std::size_t limit = 200);

}  // namespace recipesort::fuzz
