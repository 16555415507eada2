// One whole run: every way out of the passes arrives here as a ProgramEnd with its status.
#include "app/run.h"

#include "console/console.h"
#include "convert/conversion_pass.h"
#include "platform/ending.h"
#include "sorter/sorting_pass.h"

namespace recipesort {

int RunProgram(Device& device) {
  Console console(device);
  try {
    RunSortingPass(console);
    RunConversionPass(console);
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace recipesort
