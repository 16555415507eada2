// The program's entry: checks the arguments, sets up the console, runs the sorting pass and then
// the conversion pass, and turns the end of the program into an exit status.
#include <cstdio>
#include <string_view>

#include "app/run.h"
#include "console/device.h"
#include "platform/ending.h"
#include "platform/signals.h"

namespace {

constexpr std::string_view kUsage = "usage: recipesort [--help | --version]\n";

constexpr std::string_view kHelp =
    "usage: recipesort [--help | --version]\n"
    "\n"
    "Sorts the recipes of a capture file by the program that wrote them, then converts\n"
    "them into Plattero export records. Run it in the directory that holds the capture\n"
    "and DELP.CFG; it lists the directory and asks for the capture's name.\n"
    "\n"
    "Sorted files:    PLATTERO COMPCHEF MEALMAST MRS-MAST VITTLES OTHER STEVENS IMPORT.MMF\n"
    "Converted files: CC2PLOUT MM2PLOUT (appended to) MR2PLOUT OT2PLOUT SS2PLOUT VT2PLOUT\n"
    "\n"
    "Exit status: 0 done, 1 a malformed recipe stopped the run, 2 bad arguments,\n"
    "255 a file failure, 129/130/143 ended by a signal.\n";

// Writes the text; a failed write of a help or usage text has nowhere to be reported.
void Write(std::FILE* stream, std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) std::clearerr(stream);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") {
      Write(stdout, kHelp);
      return recipesort::kExitNormal;
    }
    if (argc == 2 && argument == "--version") {
      Write(stdout, "recipesort " RECIPESORT_VERSION "\n");
      return recipesort::kExitNormal;
    }
    Write(stderr, kUsage);
    return recipesort::kExitUsage;
  }

  recipesort::InstallSignalHandlers();
  auto device = recipesort::MakeDeviceForStandardStreams();
  return recipesort::RunProgram(*device);
}
