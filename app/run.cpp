// One whole run: every way out of the passes arrives here as a ProgramEnd with its status.
#include "app/run.h"

#include "console/console.h"
#include "convert/conversion_pass.h"
#include "platform/ending.h"
#include "sorter/sorting_pass.h"

namespace recipesort {

int RunProgram(Device& device, const SortingOptions& options) {
  Console console(device);
  try {
    const SortingOutcome sorted = RunSortingPass(console, options);
    RunConversionPass(console, sorted.recipes_set_aside > 0 ? kExitRecipeError : kExitNormal);
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace recipesort
