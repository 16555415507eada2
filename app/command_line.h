// The command line: `recipesort [-k|--keep-going] [--json DIR] [--charset NAME] [CAPTURE]`,
// --help and --version, read by
// getopt_long (options and the operand in any order, long options abbreviated, "--" ends the
// options).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sorter/sorting_pass.h"

namespace recipesort {

enum class CommandLineAction {
  kRun,         // run both passes with `options`
  kHelp,        // print the help text and exit 0
  kVersion,     // print the version and exit 0
  kUsageError,  // print `error`, then the line that points to --help, and exit 2
};

// The export of the run's recipes into a directory, asked for with --json.
struct ExportOptions {
  std::optional<std::string> directory;  // none: no export
  std::optional<std::string> charset;    // the captures' code page; none: code page 437
};

struct CommandLine {
  CommandLineAction action = CommandLineAction::kRun;
  SortingOptions options;
  ExportOptions export_options;
  std::string error;  // "recipesort: unrecognized option '--frobnicate'" and the like
};

// Reads the arguments after the program's name. The options act in the order given: --help and
// --version answer at once, so an error after them is not reported, and one before them is.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

}  // namespace recipesort
