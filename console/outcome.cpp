// The program's plain-text messages: the report of the files written, the failure messages in
// the form command-line tools use ("recipesort: FILE: reason"), and the command line's errors.
#include "console/outcome.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "console/settings_file.h"
#include "platform/write_all.h"

namespace recipesort {
namespace {

// The program's name, as every message begins.
constexpr std::string_view kProgram = "recipesort: ";

constexpr std::string_view kTryHelp = "Try 'recipesort --help' for more information.";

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
};

constexpr bool WordingFollowsEnumeration() {
  for (std::size_t index = 0; index < std::size(kUsageErrorWording); ++index) {
    if (static_cast<std::size_t>(kUsageErrorWording[index].error) != index) return false;
  }
  return std::size(kUsageErrorWording) == static_cast<std::size_t>(UsageError::kExtraOperand) + 1;
}
static_assert(WordingFollowsEnumeration(),
              "kUsageErrorWording must list every error of the command line in its order");

struct Advice {
  Failure failure;
  std::string_view text;  // "%s" stands for the file's name
};

// What the user can do about each failure; one row per failure, in the order of the enumeration.
constexpr Advice kAdvice[] = {
    {Failure::kFileNotFound, "%s must be in the current directory; see recipesort(1)"},
    {Failure::kPathNotFound, "type the name of a file in an existing directory"},
    {Failure::kBadFileNameOrNumber, "this is a fault of recipesort; please report it"},
    {Failure::kBadFileName, "type a plain file name, without wildcards or control characters"},
    {Failure::kPermissionDenied, "%s is busy or locked; close what uses it and run again"},
    {Failure::kPathFileAccessError,
     "check the permissions of %s and of the current directory; the sorted and converted files "
     "are written there and must not be links"},
    {Failure::kTooManyFiles, "close some files or raise the limit (ulimit -n) and run again"},
    {Failure::kFileAlreadyOpen,
     "the capture must not be one of the sorted or converted files; copy it to another name"},
    {Failure::kInputPastEndOfFile, "%s is empty or ends too early; see recipesort(1)"},
    {Failure::kDiskFull,
     "free some space on the disk and run again; the files of the pass that stopped were left as "
     "they were"},
    {Failure::kIllegalFunctionCall, "this is a fault of recipesort; please report it"},
    {Failure::kOutOfMemory, "close other programs or raise the memory limit, and run again"},
};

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

// What the user can do when the settings file is missing: the example installed with the
// program is a good start. "%p" stands for where it is installed.
constexpr std::string_view kMissingSettingsAdvice = "copy %p here, or write one; see recipesort(1)";

constexpr bool AdviceFollowsEnumeration() {
  for (std::size_t index = 0; index < std::size(kAdvice); ++index) {
    if (static_cast<std::size_t>(kAdvice[index].failure) != index) return false;
  }
  return true;
}
static_assert(AdviceFollowsEnumeration(), "kAdvice must list the failures in their order");
static_assert(std::size(kAdvice) == static_cast<std::size_t>(Failure::kOutOfMemory) + 1,
              "kAdvice must hold a row for every failure");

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

// The advice of the table that fits the failure and its cause best: what is wrong with the
// content, the missing settings file, or else the failure's own.
std::string_view AdviceTextFor(Failure failure, const FailureCause& cause) {
  if (cause.output == OutputFault::kNotRegular) return kNotRegularAdvice;
  if (cause.output == OutputFault::kSameFile) return kSameFileAdvice;
  if (cause.content != ContentFault::kNone) {
    return kContentAdvice[static_cast<std::size_t>(cause.content) - 1];
  }
  if (failure == Failure::kFileNotFound && cause.file == kSettingsFileName) {
    return kMissingSettingsAdvice;
  }
  const auto index = static_cast<std::size_t>(failure);
  return index < std::size(kAdvice) ? kAdvice[index].text : "see recipesort(1)";
}

std::string AdviceFor(Failure failure, const FailureCause& cause) {
  std::string advice(AdviceTextFor(failure, cause));
  FillIn(advice, "%s", cause.file.empty() ? std::string_view("the file") : cause.file);
  FillIn(advice, "%i", Printable(cause.item));
  FillIn(advice, "%n", std::to_string(cause.items) + (cause.items == 1 ? " number" : " numbers"));
  FillIn(advice, "%p", kInstalledSettingsFile);
  FillIn(advice, "%o", cause.other_file);
  return advice;
}

}  // namespace

void NoteFileWritten(RunOutcome& outcome, std::string_view name, std::int64_t count,
                     std::string_view unit) {
  const auto found = std::find_if(outcome.files.begin(), outcome.files.end(),
                                  [&](const WrittenFile& file) { return file.name == name; });
  if (found != outcome.files.end()) {
    found->count += count;
    return;
  }
  outcome.files.push_back(WrittenFile{std::string(name), count, unit, -1});
}

std::string ReportText(const RunOutcome& outcome) {
  std::string text;
  for (const WrittenFile& file : outcome.files) {
    std::string name = file.name;
    name.resize(std::max<std::size_t>(name.size(), 10), ' ');
    std::string count = std::to_string(file.count);
    count.insert(0, count.size() < 6 ? 6 - count.size() : 0, ' ');
    text += name + count + " " + std::string(file.unit) + (file.count == 1 ? "" : "s");
    if (file.held_in_all >= 0) {
      text += " (" + std::to_string(file.held_in_all) + " in all)";
    }
    text += '\n';
  }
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
  return first + "\n" + std::string(kProgram) + AdviceFor(failure, cause) + "\n";
}

std::string SignalText(int signal_number) {
  struct SignalName {
    int number;
    std::string_view name;
  };
  constexpr SignalName kNames[] = {
      {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGQUIT, "SIGQUIT"}};
  std::string text(kProgram);
  text += "ended by ";
  const auto* known =
      std::find_if(std::begin(kNames), std::end(kNames),
                   [&](const SignalName& row) { return row.number == signal_number; });
  text += known != std::end(kNames) ? std::string(known->name)
                                    : "signal " + std::to_string(signal_number);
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

std::string WriteErrorText(int error_number) {
  std::string text(kProgram);
  return text.append("write error: ").append(std::strerror(error_number)).append("\n");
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

void PrintOutcome(const RunOutcome& outcome, bool report_on_standard_output) {
  // A failed write of the outcome has nowhere left to be reported.
  if (report_on_standard_output) {
    static_cast<void>(WriteAll(STDOUT_FILENO, outcome.notes + ReportText(outcome)));
  } else {
    static_cast<void>(WriteAll(STDERR_FILENO, outcome.notes));
  }
  static_cast<void>(WriteAll(STDERR_FILENO, outcome.error));
}

}  // namespace recipesort
