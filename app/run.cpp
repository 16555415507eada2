// One whole run: every way out of the passes arrives here as a ProgramEnd with its status.
#include "app/run.h"

#include "console/console.h"
#include "convert/conversion_pass.h"
#include "platform/ending.h"
#include "platform/failure.h"
#include "sorter/sorting_pass.h"

namespace recipesort {
namespace {

int RunOver(Device& device, const SortingOptions& options, RunOutcome& outcome,
            FileSystem& system) {
  Console console(device, system);
  try {
    try {
      const SortingOutcome sorted = RunSortingPass(console, options);
      RunConversionPass(console, sorted.recipes_set_aside > 0 ? kExitRecipeError : kExitNormal);
    } catch (const ProgramEnd&) {
      throw;
    } catch (...) {
      // An allocation that failed (std::bad_alloc), or any other exception that nothing
      // expected: the run ends as a failure does, with every file closed and the console put
      // back, never by an abort.
      console.FatalStop(Failure::kOutOfMemory);
    }
  } catch (const ProgramEnd& end) {
    outcome = console.Outcome();
    return end.status;
  } catch (...) {
    // The stop itself ran out of memory; the console and the files are put back as they are
    // destroyed.
    return kExitFatal;
  }
}

}  // namespace

int RunProgram(Device& device, const SortingOptions& options) {
  RunOutcome outcome;
  return RunOver(device, options, outcome, SystemFiles());
}

int RunProgram(Device& device, const SortingOptions& options, RunOutcome& outcome) {
  return RunOver(device, options, outcome, SystemFiles());
}

int RunProgram(Device& device, const SortingOptions& options, FileSystem& system) {
  RunOutcome outcome;
  return RunOver(device, options, outcome, system);
}

}  // namespace recipesort
