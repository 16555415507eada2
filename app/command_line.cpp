// The command line, parsed as getopt_long would parse it, with its messages.
#include "app/command_line.h"

#include <array>
#include <optional>
#include <vector>

#include "console/outcome.h"

namespace recipesort {
namespace {

enum class Option { kHelp, kVersion, kKeepGoing };

struct LongOption {
  std::string_view name;
  Option option;
};

constexpr std::array<LongOption, 3> kLongOptions = {{
    {"help", Option::kHelp},
    {"version", Option::kVersion},
    {"keep-going", Option::kKeepGoing},
}};

constexpr char kKeepGoingLetter = 'k';

// The long option that `name` spells out or abbreviates; none when no option or more than one
// begins with it.
const LongOption* FindLongOption(std::string_view name) {
  const LongOption* found = nullptr;
  for (const LongOption& option : kLongOptions) {
    if (option.name == name) return &option;
    if (option.name.starts_with(name)) {
      if (found != nullptr) return nullptr;
      found = &option;
    }
  }
  return found;
}

CommandLine Failed(UsageError error, std::string_view what) {
  CommandLine line;
  line.action = CommandLineAction::kUsageError;
  line.error = UsageErrorText(error, what);
  return line;
}

// Applies one option; an action other than kRun ends the parsing.
std::optional<CommandLine> Apply(Option option, CommandLine& line) {
  switch (option) {
    case Option::kHelp:
      line.action = CommandLineAction::kHelp;
      return line;
    case Option::kVersion:
      line.action = CommandLineAction::kVersion;
      return line;
    case Option::kKeepGoing:
      line.options.keep_going = true;
      break;
  }
  return std::nullopt;
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> arguments) {
  CommandLine line;
  std::vector<std::string_view> operands;
  bool options_ended = false;
  for (const std::string_view argument : arguments) {
    if (options_ended || argument == "-" || !argument.starts_with('-')) {
      operands.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument.starts_with("--")) {
      const std::string_view spelt = argument.substr(2, argument.find('=') - 2);
      const LongOption* option = FindLongOption(spelt);
      if (option == nullptr) return Failed(UsageError::kUnrecognizedOption, argument);
      if (spelt.size() + 2 < argument.size()) {
        return Failed(UsageError::kArgumentNotAllowed, std::string("--").append(option->name));
      }
      if (std::optional<CommandLine> done = Apply(option->option, line)) return *done;
    } else {
      for (const char letter : argument.substr(1)) {
        if (letter != kKeepGoingLetter) {
          return Failed(UsageError::kInvalidOption, std::string_view(&letter, 1));
        }
        line.options.keep_going = true;
      }
    }
  }
  if (operands.size() > 1) return Failed(UsageError::kExtraOperand, operands[1]);
  if (!operands.empty()) line.options.capture_name = std::string(operands.front());
  return line;
}

}  // namespace recipesort
