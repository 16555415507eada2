// Every message the program writes in plain text, each beginning with the program's name as
// command-line tools do: what a run has to say once the screen is given back (a finished run's
// files with their counts, for standard output; a failure, for standard error), and the errors
// of the command line and of an answer that could not be written.
#pragma once

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failure.h"

namespace recipesort {

// What a file that the run wrote is for, as the report groups its files.
enum class FileUse {
  kImport,          // to import into `program`
  kSortedOnTheWay,  // read back by the conversion pass
  kSetAside,        // the recipes set aside with --keep-going, to mend and run again
};

struct WrittenFile {
  std::string name;
  std::int64_t count = 0;
  std::string_view unit;  // "recipe" or "record", given an "s" for any count but 1
  std::string_view kind;  // the kind of recipe it holds ("Meal-Master"); none for mixed ones
  FileUse use = FileUse::kSortedOnTheWay;
  std::string_view program;       // for kImport: the program that imports it
  std::int64_t held_in_all = -1;  // for a file that is appended to: the records it now holds
  std::int64_t already_held = 0;  // and how many of this run's it held from earlier runs
};

// The recipes exported with --json, once their directory stands.
struct ExportReport {
  std::string directory;
  std::int64_t recipes = 0;
  std::int64_t without_ingredients = 0;  // no ingredient list found
};

struct RunOutcome {
  bool finished = false;              // both passes ran to their end
  std::vector<WrittenFile> files;     // in the order they were first noted
  std::int64_t subs_passed_over = 0;  // SUB bytes inside the capture read past
  std::optional<ExportReport> exported;
  std::string error;  // lines for standard error; empty when nothing failed
  // The error is why the run ends (an error screen is up): a signal that ends the run meanwhile
  // adds its line to it instead of taking its place.
  bool error_ends_run = false;
  // The report's lines after its files, without the program's name or a line end: what a run
  // of many captures found (captures with no recipe, copies, names that could not be read).
  std::vector<std::string> notes;
  // Lines about what the run found and mended before it began (a file rolled back); at the head
  // of the report, or on standard error when there is no report.
  std::string recovery_notes;
};

// Notes the file, or adds its count to that of the file of its name noted before (a file may be
// written by more than one step).
void NoteFileWritten(RunOutcome& outcome, const WrittenFile& file);

// The report of a finished run: what to import into which program, one line per file
// ("MM2PLOUT: 242 Meal-Master records for Plattero", "VT2PLOUT: none"), grouped by program in
// the order they were first noted; then the files sorted on the way, REJECTS, a line for the SUB
// bytes passed over inside the capture, if any, and the export's line.
std::string ReportText(const RunOutcome& outcome);

// "recipesort: FILE: reason (message)" and what to do, each line ended by LF.
std::string FailureText(Failure failure, const FailureCause& cause);

// What to do about the failure, naming the file it concerns, without the program's name or a
// line end: the second line of FailureText, and the row under the error screen's message.
std::string FailureAdvice(Failure failure, const FailureCause& cause);

// "recipesort: ended by SIGINT (Interrupt); ..." for a run ended by a signal.
std::string SignalText(int signal_number);

// "recipesort: CAPTURE:12: problem" and what to do, for a malformed recipe that stopped the run
// at the input line `line_number` of `file`; each line ended by LF.
std::string RecipeErrorText(std::string_view file, std::int64_t line_number,
                            std::string_view problem);

// "recipesort: OLD.TXT: Permission denied; passed over" for a capture of a collection that
// cannot be read, with --keep-going; ended by LF. Without the program's name and the line end, it
// is the report's note too.
std::string PassedOverText(std::string_view name, int error_number);

// "recipesort: DIR: no capture in it" for a collection that holds no file to read; ended by LF.
std::string NoCaptureText(std::string_view names);

// "recipesort: 2 recipes set aside in REJECTS, ..." for a run that set recipes aside in
// `rejects_file`; ended by LF.
std::string SetAsideText(std::int64_t count, std::string_view rejects_file);

// "recipesort: MM2PLOUT: rolled back ..." for a file that a run which did not finish was
// appending to, put back as that run found it; ended by LF.
std::string RollBackText(std::string_view file, std::int64_t bytes_removed);

// "recipesort: left at the question ..." for a run that the person left with Escape at the
// question for the capture's name; ended by LF.
std::string LeftTheQuestionText();

// Said once on standard error when standard output is no terminal but standard input is: where
// the screens go and where the keys come from. Ended by LF.
std::string RedirectedOutputText();

// "recipesort: write error: reason" for an answer (the help, say) that could not be written;
// ended by LF.
std::string WriteErrorText(int error_number);

// How a run ends when its screen (the transcript, or the report after it) cannot be written: a
// closed pipe as SIGPIPE would end it (its message, 141), anything else (a full disk, say) as a
// failed file, with WriteErrorText and 255.
struct OutputFailure {
  std::string message;
  int status;
};
OutputFailure OutputFailureOf(int error_number);

// The errors of the command line, each in the words getopt_long uses for it.
enum class UsageError {
  kUnrecognizedOption,  // the argument as typed: "--frobnicate"
  kArgumentNotAllowed,  // the option's full name: "--keep-going"
  kInvalidOption,       // the one letter: "v"
  kExtraOperand,        // the operand: "B.TXT"
  kArgumentRequired,    // the option's full name: "--json"
  kUnknownCharset,      // the name given to --charset
  kDirectoryNotEmpty,   // the directory given to --json
};

// "recipesort: unrecognized option '--frobnicate'" and the like, without a line end.
std::string UsageErrorText(UsageError error, std::string_view what);

// The error line and the line that points to --help, each ended by LF.
std::string UsageText(std::string_view error_line);

// Writes the report on `output` (when `report_on_standard_output`) and the error lines on
// `errors`. Returns 0, or the errno of the report's failed write; a failed write of the error
// lines has nowhere to be reported.
int PrintOutcome(const RunOutcome& outcome, bool report_on_standard_output,
                 int output = STDOUT_FILENO, int errors = STDERR_FILENO);

}  // namespace recipesort
