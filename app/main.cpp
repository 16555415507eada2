// The program's entry: reads the command line, sets up the console, runs the sorting pass and
// then the conversion pass, and turns the end of the program into an exit status.
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/command_line.h"
#include "app/export_run.h"
#include "app/run.h"
#include "console/device.h"
#include "console/outcome.h"
#include "platform/ending.h"
#include "platform/signals.h"
#include "platform/standard_streams.h"

namespace {

constexpr std::string_view kHelp =
    "Usage: recipesort [-k|--keep-going] [--json DIR] [--charset NAME] [CAPTURE]\n"
    "  or:  recipesort --help | --version\n"
    "\n"
    "Sorts the recipes of a capture file by the program that wrote them, then\n"
    "converts them into Plattero export records. Run it in the directory that holds\n"
    "the capture and DELP.CFG. Without CAPTURE it lists the directory and asks for\n"
    "the capture's name. Lines may end in CR LF, CR or LF.\n"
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
    "2 bad arguments, 255 a file failure or out of memory, 129/130/131/143 ended\n"
    "by a signal.\n";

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

}  // namespace

int main(int argc, char** argv) {
  recipesort::OpenClosedStandardStreams();
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const recipesort::CommandLine command_line = recipesort::ParseCommandLine(arguments);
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
  if (const auto refusal = recipesort::RefuseExport(command_line.export_options)) {
    Write(stderr, recipesort::UsageText(*refusal));
    return recipesort::kExitUsage;
  }

  recipesort::InstallSignalHandlers();
  auto device = recipesort::MakeDeviceForStandardStreams();
  recipesort::RunOutcome outcome;
  const int status =
      recipesort::RunProgram(*device, command_line.options, command_line.export_options, outcome);
  // The console is given back by now: the outcome goes to the user's own screen. A finished
  // run's report goes there only from a terminal; a transcript on stdout stays a transcript.
  recipesort::PrintOutcome(outcome, outcome.finished && device->IsInteractive());
  return status;
}
