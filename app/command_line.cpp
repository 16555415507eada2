// The command line, parsed by getopt_long. Its errors are kept for the caller in getopt_long's own
// words (console/outcome spells them) instead of being printed, so that parsing writes nothing.
#include "app/command_line.h"

#include <getopt.h>

#include <algorithm>
#include <string>
#include <vector>

#include "console/outcome.h"

namespace recipesort {
namespace {

// What getopt_long answers for each option; an operand comes back as 1.
enum OptionCode : int {
  kOperand = 1,
  kKeepGoing = 'k',
  kHelp = 256,  // the long options without a letter: past every byte
  kVersion,
  kJson,
  kCharset,
};

// "-" first: the operands come back in their place among the options, whatever POSIXLY_CORRECT
// says, so that options may follow the capture's name.
// ":" next: an option without its value comes back as ":", not as an unknown option.
constexpr char kShortOptions[] = "-:k";

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {"keep-going", no_argument, nullptr, kKeepGoing},
    {"json", required_argument, nullptr, kJson},
    {"charset", required_argument, nullptr, kCharset},
    {nullptr, 0, nullptr, 0},
};

CommandLine Failed(UsageError error, std::string_view what) {
  CommandLine line;
  line.action = CommandLineAction::kUsageError;
  line.error = UsageErrorText(error, what);
  return line;
}

// The error of an argument that getopt_long refused: `code` is the option it stands for (a long
// option given a value), or the letter it does not know, or 0 for an unknown long option.
CommandLine Refused(int code, std::string_view argument, bool value_missing) {
  if (value_missing) {
    for (const option& each : kLongOptions) {
      if (each.name != nullptr && each.val == code) {
        return Failed(UsageError::kArgumentRequired, std::string("--") + each.name);
      }
    }
  }
  if (code == 0) return Failed(UsageError::kUnrecognizedOption, argument);
  for (const option& each : kLongOptions) {
    if (each.name != nullptr && each.val == code) {
      return Failed(UsageError::kArgumentNotAllowed, std::string("--") + each.name);
    }
  }
  return Failed(UsageError::kInvalidOption, std::string(1, static_cast<char>(code)));
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  // getopt_long reads NUL-ended words after the program's name, which only its own messages use.
  std::vector<std::string> words(1);
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv(words.size() + 1, nullptr);
  std::transform(words.begin(), words.end(), argv.begin(),
                 [](std::string& word) { return word.data(); });
  const int argc = static_cast<int>(words.size());

  opterr = 0;  // the errors are the caller's to report
  optind = 0;  // 0 starts a new scan, even after an earlier one
  CommandLine line;
  std::vector<std::string> operands;
  for (int code = 0; code != -1;) {
    code = getopt_long(argc, argv.data(), kShortOptions, kLongOptions, nullptr);
    switch (code) {
      case -1:
        break;
      case kOperand:
        operands.emplace_back(optarg);
        break;
      case kKeepGoing:
        line.options.keep_going = true;
        break;
      case kHelp:
        line.action = CommandLineAction::kHelp;
        return line;
      case kVersion:
        line.action = CommandLineAction::kVersion;
        return line;
      case kJson:
        line.export_options.directory = optarg;
        break;
      case kCharset:
        line.export_options.charset = optarg;
        break;
      default:
        return Refused(optopt, argv[static_cast<std::size_t>(optind - 1)], code == ':');
    }
  }
  // After "--" every word is an operand.
  for (int index = optind; index < argc; ++index) {
    operands.emplace_back(argv[static_cast<std::size_t>(index)]);
  }
  if (operands.size() > 1) return Failed(UsageError::kExtraOperand, operands[1]);
  if (!operands.empty()) line.options.capture_name = std::move(operands.front());
  return line;
}

}  // namespace recipesort
