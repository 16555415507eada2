// The program's plain-text messages: the report of the files written, the failure messages in
// the form command-line tools use ("recipesort: FILE: reason"), and the command line's errors.
#include "console/outcome.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "console/settings_file.h"
#include "platform/ending.h"
#include "platform/signals.h"
#include "platform/write_all.h"

namespace recipesort {
namespace {

// The program's name, as every message begins.
constexpr std::string_view kProgram = "recipesort: ";

constexpr std::string_view kTryHelp = "Try 'recipesort --help' for more information.";

// The report's line for the end-of-file marks (SUB, Ctrl-Z) inside the capture that were read
// past, such as those between the files of a joined capture; "%n" stands for their count.
constexpr std::string_view kSubsPassedOver =
    "%n end-of-file mark (Ctrl-Z) inside the capture passed over";
constexpr std::string_view kSubsPassedOverPlural =
    "%n end-of-file marks (Ctrl-Z) inside the capture passed over";

// The words getopt_long uses for each error of the command line, around the quoted argument; one
// row per error, in the order of the enumeration.
struct UsageErrorWording {
  UsageError error;
  std::string_view before;
  std::string_view after;
};
constexpr UsageErrorWording kUsageErrorWording[] = {
    {UsageError::kUnrecognizedOption, "unrecognized option ", ""},
    {UsageError::kArgumentNotAllowed, "option ", " doesn't allow an argument"},
    {UsageError::kInvalidOption, "invalid option -- ", ""},
    {UsageError::kExtraOperand, "extra operand ", ""},
    {UsageError::kArgumentRequired, "option ", " requires an argument"},
    {UsageError::kUnknownCharset, "unknown charset ", " (iconv --list names those known)"},
    {UsageError::kDirectoryNotEmpty, "", " is not an empty directory; name a new or empty one"},
};

constexpr bool WordingFollowsEnumeration() {
  for (std::size_t index = 0; index < std::size(kUsageErrorWording); ++index) {
    if (static_cast<std::size_t>(kUsageErrorWording[index].error) != index) return false;
  }
  return std::size(kUsageErrorWording) ==
         static_cast<std::size_t>(UsageError::kDirectoryNotEmpty) + 1;
}
static_assert(WordingFollowsEnumeration(),
              "kUsageErrorWording must list every error of the command line in its order");

// Which file a failure concerns, where that changes what the user can do about it.
enum class FileRole {
  kAnyFile,
  kSettingsFile,      // DELP.CFG
  kCurrentDirectory,  // "." itself, as the listing reads it
};

// Stands for any errno in an advice row.
constexpr int kAnyError = -1;

struct Advice {
  Failure failure;
  int error_number;  // the errno it fits, 0 for a refusal of the program's own, or kAnyError
  FileRole role;
  std::string_view text;  // "%s" stands for the file's name, "%p" for the installed DELP.CFG
};

// What the user can do about each failure: the first row that fits the failure, the system's
// error and the file wins, and every failure ends in a row that fits any error and any file.
// Each names the file the failure concerns, so that the error screen can show it.
constexpr Advice kAdvice[] = {
    {Failure::kFileNotFound, kAnyError, FileRole::kSettingsFile,
     "copy %p here, or write one; see recipesort(1)"},
    {Failure::kFileNotFound, ENOENT, FileRole::kCurrentDirectory,
     "the current directory has been removed; change to an existing directory and run again"},
    {Failure::kFileNotFound, kAnyError, FileRole::kCurrentDirectory,
     "the current directory is empty; put the capture and DELP.CFG in it and run again"},
    {Failure::kFileNotFound, kAnyError, FileRole::kAnyFile,
     "there is no %s here; check the spelling and run again (without a name, recipesort lists "
     "the files here)"},
    {Failure::kPathNotFound, kAnyError, FileRole::kAnyFile,
     "the directory of %s does not exist; check the path and run again"},
    {Failure::kBadFileNameOrNumber, kAnyError, FileRole::kAnyFile,
     "no capture was named; type its name at the question, or give it on the command line "
     "(recipesort CAPTURE.TXT)"},
    {Failure::kBadFileName, ENAMETOOLONG, FileRole::kAnyFile,
     "%s is too long for a file name; name the capture by a shorter name"},
    {Failure::kBadFileName, kAnyError, FileRole::kAnyFile,
     "%s cannot be a file's name; type the name as the listing shows it"},
    {Failure::kPermissionDenied, kAnyError, FileRole::kAnyFile,
     "%s is busy or locked; close what uses it and run again"},
    {Failure::kPathFileAccessError, EISDIR, FileRole::kAnyFile,
     "%s is a directory, where a file must be; move the directory away, or name a file, and run "
     "again"},
    {Failure::kPathFileAccessError, EROFS, FileRole::kAnyFile,
     "%s is on a read-only file system; run recipesort in a directory you can write to"},
    {Failure::kPathFileAccessError, EACCES, FileRole::kAnyFile,
     "you may not open %s; check its permissions and those of the current directory, where the "
     "run writes its files"},
    {Failure::kPathFileAccessError, EPERM, FileRole::kAnyFile,
     "you may not open %s; check its permissions and those of the current directory, where the "
     "run writes its files"},
    {Failure::kPathFileAccessError, 0, FileRole::kAnyFile,
     "%s is a symbolic link, a device or a socket, not a plain file; name a plain file, or move "
     "it away, and run again"},
    {Failure::kPathFileAccessError, kAnyError, FileRole::kAnyFile,
     "the system refused %s; check it and the current directory, and run again"},
    {Failure::kTooManyFiles, kAnyError, FileRole::kAnyFile,
     "no more files could be opened for %s; close some files or raise the limit (ulimit -n) and "
     "run again"},
    {Failure::kFileAlreadyOpen, kAnyError, FileRole::kAnyFile,
     "the capture %s is also a file that this run writes; copy it to another name and run that"},
    {Failure::kInputPastEndOfFile, kAnyError, FileRole::kAnyFile,
     "%s is empty or ends too early; see recipesort(1)"},
    {Failure::kDiskFull, EFBIG, FileRole::kAnyFile,
     "%s reached the largest file size allowed (ulimit -f); raise the limit and run again (the "
     "files of the pass that stopped were left as they were)"},
    {Failure::kDiskFull, EDQUOT, FileRole::kAnyFile,
     "the disk quota ran out while %s was written; free some of your space and run again (the "
     "files of the pass that stopped were left as they were)"},
    {Failure::kDiskFull, kAnyError, FileRole::kAnyFile,
     "the disk ran full while %s was written; free some space on it and run again (the files of "
     "the pass that stopped were left as they were)"},
    {Failure::kIllegalFunctionCall, kAnyError, FileRole::kAnyFile,
     "this is a fault of recipesort; please report it"},
    {Failure::kOutOfMemory, kAnyError, FileRole::kAnyFile,
     "close other programs or raise the memory limit, and run again"},
};

// True when every failure has a row that fits any error and any file.
constexpr bool EveryFailureHasAdvice() {
  for (int failure = 0; failure <= static_cast<int>(Failure::kOutOfMemory); ++failure) {
    bool found = false;
    for (const Advice& row : kAdvice) {
      found = found || (static_cast<int>(row.failure) == failure && row.error_number == kAnyError &&
                        row.role == FileRole::kAnyFile);
    }
    if (!found) return false;
  }
  return true;
}
static_assert(EveryFailureHasAdvice(), "kAdvice must end every failure with a row for any cause");

// What the user can do about a file whose content is wrong, by what is wrong, in the order of
// the enumeration from kEmpty on. "%s" stands for the file's name, "%i" for the item that is not
// a number, "%n" for the count of numbers.
constexpr std::string_view kContentAdvice[] = {
    "%s is empty; name the file that holds the captured recipes",
    "\"%i\" in %s is not a number; write three numbers, 0 or 1, one to a line (such as 0, 1 "
    "and 0); see recipesort(1)",
    "%s holds %n, not three; write three numbers, 0 or 1, one to a line (such as 0, 1 and 0); "
    "see recipesort(1)",
};
static_assert(std::size(kContentAdvice) == static_cast<std::size_t>(ContentFault::kIncompleteGroup),
              "kContentAdvice must hold a row for every fault but kNone");

// The reason given for an output name that is no regular file, and what to do about it and
// about an output that is another name of a second one. "%s" stands for the file's name, "%o"
// for the other one's.
constexpr std::string_view kNotRegularText = "not a regular file";
constexpr std::string_view kNotRegularAdvice =
    "the sorted and converted files are written only over plain files; move %s away and run "
    "again (nothing was changed)";
constexpr std::string_view kSameFileAdvice =
    "%s and %o are two names of one file; remove one of them and run again (nothing was "
    "changed)";

// Replaces the first `slot` ("%s", say) in `text` with `value`.
void FillIn(std::string& text, std::string_view slot, std::string_view value) {
  if (const std::size_t at = text.find(slot); at != std::string::npos) {
    text.replace(at, slot.size(), value);
  }
}

// The item as the message quotes it: a byte that is no printable ASCII character shows as "?",
// so that nothing in the file can act on the terminal.
std::string Printable(std::string_view item) {
  std::string shown(item);
  for (char& byte : shown) {
    if (byte < ' ' || byte > '~') byte = '?';
  }
  return shown;
}

FileRole RoleOf(std::string_view file) {
  if (file == kSettingsFileName) return FileRole::kSettingsFile;
  if (file == ".") return FileRole::kCurrentDirectory;
  return FileRole::kAnyFile;
}

bool Fits(const Advice& row, Failure failure, const FailureCause& cause) {
  return row.failure == failure &&
         (row.error_number == kAnyError || row.error_number == cause.error_number) &&
         (row.role == FileRole::kAnyFile || row.role == RoleOf(cause.file));
}

// The advice of the tables that fits the failure and its cause best: what is wrong with the
// content, or else the first row of kAdvice that fits.
std::string_view AdviceTextFor(Failure failure, const FailureCause& cause) {
  if (cause.output == OutputFault::kNotRegular) return kNotRegularAdvice;
  if (cause.output == OutputFault::kSameFile) return kSameFileAdvice;
  if (cause.content != ContentFault::kNone) {
    return kContentAdvice[static_cast<std::size_t>(cause.content) - 1];
  }
  const auto* row = std::find_if(std::begin(kAdvice), std::end(kAdvice),
                                 [&](const Advice& each) { return Fits(each, failure, cause); });
  return row != std::end(kAdvice) ? row->text : "see recipesort(1)";
}

// "2 Meal-Master records", or "none"; the kind is left out where it is the importing program's
// own (PLATTERO: "1 record for Plattero").
std::string Counted(const WrittenFile& file) {
  if (file.count == 0) return "none";
  std::string text = std::to_string(file.count);
  if (!file.kind.empty() && file.kind != file.program) text.append(" ").append(file.kind);
  text.append(" ").append(file.unit);
  return file.count == 1 ? text : text + "s";
}

// "MM2PLOUT: 2 Meal-Master records for Plattero (12 in all, with earlier runs)"; a file without
// recipes says "none", and what it holds from earlier runs. When some of this run's records were
// held already: "(12 in all, with earlier runs; 2 of this run's already held)".
std::string ImportLine(const WrittenFile& file) {
  std::string line = file.name + ": " + Counted(file);
  if (file.count > 0) line.append(" for ").append(file.program);
  if (file.held_in_all >= 0) {
    line.append(" (").append(std::to_string(file.held_in_all)).append(" in all, with earlier runs");
    if (file.already_held > 0) {
      line.append("; ")
          .append(std::to_string(file.already_held))
          .append(" of this run's already held");
    }
    line.append(")");
  }
  return line + "\n";
}

// "Sorted on the way: COMPCHEF 1, MEALMAST none, ...", broken between files to fit 80 columns,
// the rows after the first indented.
std::string SortedOnTheWayLines(const std::vector<WrittenFile>& files) {
  constexpr std::size_t kWidth = 80;
  std::string text;
  std::string row = "Sorted on the way:";
  for (const WrittenFile& file : files) {
    if (file.use != FileUse::kSortedOnTheWay) continue;
    const bool first = text.empty() && row.back() == ':';
    const std::string item =
        file.name + " " + (file.count == 0 ? std::string("none") : std::to_string(file.count));
    if (!first) row += ",";
    if (row.size() + 1 + item.size() > kWidth) {
      text += row + "\n";
      row = " ";
    }
    row += " " + item;
  }
  if (row.back() == ':') return text;  // none were noted
  return text + row + "\n";
}

// "REJECTS: 2 recipes set aside, to mend and run again".
std::string SetAsideLine(const WrittenFile& file) {
  return file.name + ": " + Counted(file) + " set aside, to mend and run again\n";
}

// "DIR: 12 recipes, 1 without an ingredient list; ..." and which manager takes which file.
std::string ExportReportLine(const ExportReport& report) {
  std::string line = report.directory + ": " + std::to_string(report.recipes) +
                     (report.recipes == 1 ? " recipe, " : " recipes, ") +
                     std::to_string(report.without_ingredients) +
                     " without an ingredient list; recipes.zip for Tandoor, Mealie, Nextcloud "
                     "Cookbook; recipes.json for RecipeSage\n";
  return line;
}

}  // namespace

std::string FailureAdvice(Failure failure, const FailureCause& cause) {
  std::string advice(AdviceTextFor(failure, cause));
  FillIn(advice, "%s", cause.file.empty() ? std::string_view("the file") : cause.file);
  FillIn(advice, "%i", Printable(cause.item));
  FillIn(advice, "%n", std::to_string(cause.items) + (cause.items == 1 ? " number" : " numbers"));
  FillIn(advice, "%p", kInstalledSettingsFile);
  FillIn(advice, "%o", cause.other_file);
  return advice;
}

void NoteFileWritten(RunOutcome& outcome, const WrittenFile& file) {
  const auto found = std::find_if(outcome.files.begin(), outcome.files.end(),
                                  [&](const WrittenFile& each) { return each.name == file.name; });
  if (found != outcome.files.end()) {
    found->count += file.count;
    return;
  }
  outcome.files.push_back(file);
}

std::string ReportText(const RunOutcome& outcome) {
  std::string text;
  std::vector<std::string_view> programs;
  for (const WrittenFile& file : outcome.files) {
    if (file.use == FileUse::kImport &&
        std::find(programs.begin(), programs.end(), file.program) == programs.end()) {
      programs.push_back(file.program);
    }
  }
  for (const std::string_view program : programs) {
    for (const WrittenFile& file : outcome.files) {
      if (file.use == FileUse::kImport && file.program == program) text += ImportLine(file);
    }
  }
  text += SortedOnTheWayLines(outcome.files);
  for (const WrittenFile& file : outcome.files) {
    if (file.use == FileUse::kSetAside) text += SetAsideLine(file);
  }
  if (outcome.subs_passed_over > 0) {
    std::string line(outcome.subs_passed_over == 1 ? kSubsPassedOver : kSubsPassedOverPlural);
    FillIn(line, "%n", std::to_string(outcome.subs_passed_over));
    text += line + '\n';
  }
  if (outcome.exported) text += ExportReportLine(*outcome.exported);
  for (const std::string& note : outcome.notes) text.append(note).append("\n");
  return text;
}

std::string FailureText(Failure failure, const FailureCause& cause) {
  std::string first(kProgram);
  if (!cause.file.empty()) first += cause.file + ": ";
  if (cause.output == OutputFault::kNotRegular) {
    first += kNotRegularText;
  } else if (cause.output == OutputFault::kSameFile) {
    first +=
        "the same file as " + cause.other_file + " (" + std::string(FailureMessage(failure)) + ")";
  } else if (cause.error_number != 0) {
    first += std::strerror(cause.error_number);
    first += " (";
    first += FailureMessage(failure);
    first += ")";
  } else {
    first += FailureMessage(failure);
  }
  return first + "\n" + std::string(kProgram) + FailureAdvice(failure, cause) + "\n";
}

std::string SignalText(int signal_number) {
  std::string text(kProgram);
  text += "ended by ";
  text += SignalName(signal_number);
  if (const char* description = strsignal(signal_number); description != nullptr) {
    text += " (";
    text += description;
    text += ")";
  }
  return text + "; the files of the pass under way were left as they were\n";
}

std::string RecipeErrorText(std::string_view file, std::int64_t line_number,
                            std::string_view problem) {
  const std::string line = std::to_string(line_number);
  std::string text(kProgram);
  text.append(file).append(":").append(line).append(": ").append(problem).append("\n");
  text.append(kProgram).append("mend the recipe at line ").append(line);
  text.append(" in a text editor and run again, or run with --keep-going to set it aside\n");
  return text;
}

std::string PassedOverText(std::string_view name, int error_number) {
  std::string text(kProgram);
  text.append(name).append(": ").append(std::strerror(error_number));
  return text.append("; passed over\n");
}

std::string NoCaptureText(std::string_view names) {
  std::string text(kProgram);
  return text.append(names).append(": no capture in it\n");
}

std::string SetAsideText(std::int64_t count, std::string_view rejects_file) {
  std::string text(kProgram);
  text.append(std::to_string(count)).append(count == 1 ? " recipe" : " recipes");
  text.append(" set aside in ").append(rejects_file);
  return text.append(", each after a line that says why; mend them and run again\n");
}

std::string RollBackText(std::string_view file, std::int64_t bytes_removed) {
  std::string text(kProgram);
  text.append(file).append(": rolled back; a run that did not finish had appended ");
  text.append(std::to_string(bytes_removed)).append(bytes_removed == 1 ? " byte" : " bytes");
  return text.append(", now taken out again\n");
}

std::string LeftTheQuestionText() {
  std::string text(kProgram);
  return text.append("left at the question for the capture's name; no file was read or changed\n");
}

std::string RedirectedOutputText() {
  std::string text(kProgram);
  return text.append(
      "standard output is not a terminal: the screens are written there as text, and the keys "
      "come from this terminal, each ended by Enter\n");
}

std::string WriteErrorText(int error_number) {
  std::string text(kProgram);
  return text.append("write error: ").append(std::strerror(error_number)).append("\n");
}

OutputFailure OutputFailureOf(int error_number) {
  if (error_number == EPIPE) return {SignalText(SIGPIPE), StatusForSignal(SIGPIPE)};
  return {WriteErrorText(error_number), kExitFatal};
}

std::string UsageErrorText(UsageError error, std::string_view what) {
  const UsageErrorWording& wording = kUsageErrorWording[static_cast<std::size_t>(error)];
  std::string text(kProgram);
  return text.append(wording.before).append("'").append(what).append("'").append(wording.after);
}

std::string UsageText(std::string_view error_line) {
  std::string text(error_line);
  return text.append("\n").append(kTryHelp).append("\n");
}

int PrintOutcome(const RunOutcome& outcome, bool report_on_standard_output, int output,
                 int errors) {
  int report_error = 0;
  if (report_on_standard_output) {
    report_error = WriteAll(output, outcome.recovery_notes + ReportText(outcome));
  } else {
    static_cast<void>(WriteAll(errors, outcome.recovery_notes));
  }
  static_cast<void>(WriteAll(errors, outcome.error));
  return report_error;
}

}  // namespace recipesort
