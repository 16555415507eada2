// The program's entry: reads the command line, sets up the console, runs the sorting pass and
// then the conversion pass, and turns the end of the program into an exit status.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/export_run.h"
#include "app/run.h"
#include "common/recipe_files.h"
#include "console/device.h"
#include "console/outcome.h"
#include "platform/capture_list.h"
#include "platform/ending.h"
#include "platform/file_system.h"
#include "platform/run_lock.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"
#include "sorter/capture_name.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: recipesort [-k|--keep-going] [--json DIR] [--charset NAME] [CAPTURE...]\n"
    "  or:  recipesort --help | --version\n"
    "\n"
    "Sorts the recipes of a capture file by the program that wrote them, then\n"
    "converts them into Plattero export records. Run it in the directory that holds\n"
    "the capture and DELP.CFG. Without CAPTURE it lists the directory and asks for\n"
    "the capture's name. Lines may end in CR LF, CR or LF.\n"
    "\n"
    "More than one CAPTURE, or a directory, sorts the whole collection in one run.\n"
    "\n"
    "  -k, --keep-going  set a recipe that would stop the run aside in REJECTS and\n"
    "                    sort on; REJECTS is a capture again: mend it, run it again\n"
    "      --json DIR    also write every recipe as schema.org Recipe JSON into DIR\n"
    "                    (new or empty): DIR/NAME/recipe.json, recipes.zip and\n"
    "                    recipes.json, for recipe managers; DIR appears when the\n"
    "                    run ends well\n"
    "      --charset NAME  the captures' code page for --json (default CP437;\n"
    "                    latin1, cp850, cp1252, utf-8, ...: any that iconv knows)\n"
    "      --help        print this help and exit\n"
    "      --version     print the version and exit\n"
    "\n"
    "Sorted files:    PLATTERO COMPCHEF MEALMAST MRS-MAST VITTLES OTHER STEVENS\n"
    "                 IMPORT.MMF\n"
    "Converted files: CC2PLOUT MM2PLOUT (appended to) MR2PLOUT OT2PLOUT SS2PLOUT\n"
    "                 VT2PLOUT\n"
    "\n"
    "Exit status: 0 done, 1 a malformed recipe stopped the run or was set aside,\n"
    "2 bad arguments, 255 a file failure, a transcript that cannot be written or\n"
    "out of memory, 128+N ended by signal N (130 Ctrl-C, 141 a closed pipe, 143\n"
    "SIGTERM).\n";

// A help or version text that cannot be written (a full disk, say) is a failed run.
constexpr int kExitWriteError = 1;

// Writes the text; a failed write of the usage text has nowhere to be reported.
void Write(std::FILE* stream, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) std::clearerr(stream);
}

// Writes an answer on standard output and flushes it, so that a failure is seen before the exit:
// the normal status, or the write error's status with the reason on standard error.
int Answer(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0)
    return recipesort::kExitNormal;
  const int error = errno;
  std::clearerr(stdout);
  Write(stderr, recipesort::WriteErrorText(error));
  return kExitWriteError;
}

// A capture's name given on the command line must find its file before the terminal or any file
// is touched: one that finds none (an empty name among them) is refused like a bad argument. The
// name that finds it replaces it (the listing's form loses its padding blanks).
bool FindGivenCapture(std::optional<std::string>& capture_name) {
  if (!capture_name) return true;
  recipesort::CaptureLookup lookup =
      recipesort::FindCapture(recipesort::SystemFiles(), *capture_name);
  if (lookup.failure) {
    Write(stderr, recipesort::FailureText(*lookup.failure, lookup.cause));
    return false;
  }
  capture_name = std::move(lookup.name);
  return true;
}

// The names that a collection leaves out of its directories: this program's own output files.
std::vector<std::string_view> OutputNames() {
  std::vector<std::string_view> names;
  names.reserve(recipesort::kSortBins.size() + recipesort::kConvertedFiles.size() + 2);
  for (const recipesort::SortBin& bin : recipesort::kSortBins) names.push_back(bin.name);
  names.insert(names.end(), recipesort::kConvertedFiles.begin(), recipesort::kConvertedFiles.end());
  names.push_back(recipesort::kRejectsFile);
  names.push_back(recipesort::kDuplicatesFile);
  return names;
}

// True when the one name given is a directory: it stands for a collection.
bool IsDirectory(const std::string& name) {
  struct stat info {};
  return ::stat(name.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Lists the captures of a collection (more than one name, or a directory) into `command_line`'s
// options, before anything is changed. A name that cannot be read refuses the run, with the
// reason on standard error; with --keep-going its message is kept in `passed_over` instead. A
// listing of a single capture with nothing passed over is a run of one, as if it were named.
// False when the run is refused.
bool ListGivenCaptures(recipesort::CommandLine& command_line, std::string& passed_over) {
  recipesort::SortingOptions& options = command_line.options;
  if (options.capture_name && IsDirectory(*options.capture_name)) {
    command_line.capture_names.push_back(*std::exchange(options.capture_name, std::nullopt));
  }
  if (command_line.capture_names.empty()) return true;
  const std::vector<std::string_view> left_out = OutputNames();
  recipesort::CaptureList list = recipesort::ListCaptures(command_line.capture_names, left_out);
  for (const recipesort::UnreadableName& name : list.unreadable) {
    if (options.keep_going) {
      passed_over += recipesort::PassedOverText(name.name, name.error);
    } else {
      const recipesort::FailureCause cause{name.error, name.name};
      Write(stderr, recipesort::FailureText(recipesort::FailureFromOpenErrno(name.error, name.name),
                                            cause));
    }
  }
  if (!list.unreadable.empty() && !options.keep_going) return false;
  if (list.captures.empty()) {
    std::string names;
    for (const std::string& name : command_line.capture_names) {
      names += names.empty() ? name : " " + name;
    }
    Write(stderr, passed_over + recipesort::NoCaptureText(names));
    return false;
  }
  if (list.captures.size() == 1 && list.unreadable.empty()) {
    options.capture_name = std::string(list.captures.front().name);
  } else {
    options.captures = std::move(list.captures);
  }
  return true;
}

// Adds the names passed over to the outcome: its report's notes and its lines for standard
// error. A run that would have ended well ends with status 1.
int NotePassedOver(recipesort::RunOutcome& outcome, const std::string& passed_over, int status) {
  if (passed_over.empty()) return status;
  constexpr std::string_view kProgram = "recipesort: ";
  std::string_view lines = passed_over;
  while (!lines.empty()) {
    const std::size_t end = lines.find('\n');
    outcome.notes.emplace_back(lines.substr(kProgram.size(), end - kProgram.size()));
    lines.remove_prefix(end + 1);
  }
  outcome.error = passed_over + outcome.error;
  return status == recipesort::kExitNormal ? recipesort::kExitRecipeError : status;
}

}  // namespace

int main(int argc, char** argv) {
  recipesort::OpenClosedStandardStreams();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  recipesort::CommandLine command_line = recipesort::ParseCommandLine(arguments);
  switch (command_line.action) {
    case recipesort::CommandLineAction::kHelp:
      return Answer(kHelp);
    case recipesort::CommandLineAction::kVersion:
      return Answer("recipesort " RECIPESORT_VERSION "\n");
    case recipesort::CommandLineAction::kUsageError:
      Write(stderr, recipesort::UsageText(command_line.error));
      return recipesort::kExitUsage;
    case recipesort::CommandLineAction::kRun:
      break;
  }
  std::string passed_over;
  if (!ListGivenCaptures(command_line, passed_over)) return recipesort::kExitUsage;
  if (!FindGivenCapture(command_line.options.capture_name)) return recipesort::kExitUsage;
  if (const auto refusal = recipesort::RefuseExport(command_line.export_options)) {
    Write(stderr, *refusal);
    return recipesort::kExitUsage;
  }

  // One run at a time in a directory: taken before any file is written or the terminal taken.
  const recipesort::RunLockAttempt run_lock = recipesort::TakeRunLock(".");
  if (const std::optional<recipesort::RunRefusal> refusal = recipesort::RefusalOf(run_lock)) {
    Write(stderr, refusal->message);
    return refusal->exit_status;
  }
  recipesort::InstallSignalHandlers();
  auto device = recipesort::MakeDeviceForStandardStreams();
  recipesort::RunOutcome outcome;
  const int status = NotePassedOver(
      outcome, passed_over,
      recipesort::RunProgram(*device, command_line.options, command_line.export_options, outcome));
  // The console is given back by now: the outcome goes to the user's own screen. A finished
  // run's report goes there only from a terminal; a transcript on stdout stays a transcript.
  const int report_error =
      recipesort::PrintOutcome(outcome, outcome.finished && device->IsInteractive());
  // A report that cannot be written fails a run that had succeeded; any other status says more.
  if (report_error != 0 && status == recipesort::kExitNormal) {
    const recipesort::OutputFailure failure = recipesort::OutputFailureOf(report_error);
    Write(stderr, failure.message);
    return failure.status;
  }
  return status;
}
