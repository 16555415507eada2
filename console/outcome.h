// Every message the program writes in plain text, each beginning with the program's name as
// command-line tools do: what a run has to say once the screen is given back (a finished run's
// files with their counts, for standard output; a failure, for standard error), and the errors
// of the command line and of an answer that could not be written.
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
  // Lines about what the run found and mended before it began (a file rolled back); at the head
  // of the report, or on standard error when there is no report.
  std::string notes;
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

// "recipesort: CAPTURE:12: problem" and what to do, for a malformed recipe that stopped the run
// at the input line `line_number` of `file`; each line ended by LF.
std::string RecipeErrorText(std::string_view file, std::int64_t line_number,
                            std::string_view problem);

// "recipesort: 2 recipes set aside in REJECTS, ..." for a run that set recipes aside in
// `rejects_file`; ended by LF.
std::string SetAsideText(std::int64_t count, std::string_view rejects_file);

// "recipesort: MM2PLOUT: rolled back ..." for a file that a run which did not finish was
// appending to, put back as that run found it; ended by LF.
std::string RollBackText(std::string_view file, std::int64_t bytes_removed);

// "recipesort: write error: reason" for an answer (the help, say) that could not be written;
// ended by LF.
std::string WriteErrorText(int error_number);

// The errors of the command line, each in the words getopt_long uses for it.
enum class UsageError {
  kUnrecognizedOption,  // the argument as typed: "--frobnicate"
  kArgumentNotAllowed,  // the option's full name: "--keep-going"
  kInvalidOption,       // the one letter: "v"
  kExtraOperand,        // the operand: "B.TXT"
};

// "recipesort: unrecognized option '--frobnicate'" and the like, without a line end.
std::string UsageErrorText(UsageError error, std::string_view what);

// The error line and the line that points to --help, each ended by LF.
std::string UsageText(std::string_view error_line);

// Writes the report on standard output (when `report_on_standard_output`) and the error lines on
// standard error. A failed write has nowhere to be reported.
void PrintOutcome(const RunOutcome& outcome, bool report_on_standard_output);

}  // namespace recipesort
