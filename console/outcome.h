// What a run has to say in plain text once the screen is given back: a finished run's files
// with their counts, for standard output; a failure, for standard error.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace recipesort {

struct WrittenFile {
  std::string name;
  std::int64_t count = 0;
  std::string_view unit;          // "recipe" or "record", given an "s" for any count but 1
  std::int64_t held_in_all = -1;  // for a file that is appended to: the records it now holds
};

struct RunOutcome {
  bool finished = false;           // both passes ran to their end
  std::vector<WrittenFile> files;  // in the order they were first noted
  std::string error;               // lines for standard error; empty when nothing failed
};

// Adds `count` to the file's count (a file may be written by more than one step).
void NoteFileWritten(RunOutcome& outcome, std::string_view name, std::int64_t count,
                     std::string_view unit);

// The report of a finished run: one line per file with its count.
std::string ReportText(const RunOutcome& outcome);

// "recipesort: FILE: reason (message)" and what to do, each line ended by LF.
std::string FailureText(Failure failure, const FailureCause& cause);

// "recipesort: ended by SIGINT (Interrupt); ..." for a run ended by a signal.
std::string SignalText(int signal_number);

// Writes the report on standard output (when `report_on_standard_output`) and the error lines on
// standard error. A failed write has nowhere to be reported.
void PrintOutcome(const RunOutcome& outcome, bool report_on_standard_output);

}  // namespace recipesort
