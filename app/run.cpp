// One whole run: every way out of the passes arrives here as a ProgramEnd with its status.
#include "app/run.h"

#include <optional>
#include <utility>

#include "common/unfinished_run.h"
#include "console/console.h"
#include "convert/conversion_pass.h"
#include "platform/ending.h"
#include "platform/failure.h"
#include "sorter/sorting_pass.h"

namespace recipesort {
namespace {

// Both passes; every way out of them is a ProgramEnd.
[[noreturn]] void RunPasses(Console& console, const SortingOptions& options) {
  try {
    ClearUpUnfinishedRun(console);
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
}

// One step of the way out after memory ran out: if memory runs out again, only that step is left
// undone.
template <typename Step>
void TryOnTheWayOut(Step step) noexcept {
  try {
    step();
  } catch (...) {
    // Nothing is left to tell it to; the exit status still does.
  }
}

// A run that ended by an exception other than a ProgramEnd: memory ran out before the console
// stood, or in the stop itself. The ending path's steps, each of which does nothing if the stop
// got as far as that: the files closed, the device given back, the "Out of memory" message.
void EndOutOfMemory(Device& device, Console* console, RunOutcome& outcome) noexcept {
  const Screen blank;  // what a device that never showed anything shows last
  if (console != nullptr) TryOnTheWayOut([&] { console->Files().AbandonOutputs(); });
  TryOnTheWayOut([&] { device.Restore(console != nullptr ? console->ScreenModel() : blank); });
  TryOnTheWayOut([&] {
    if (outcome.error.empty()) outcome.error = FailureText(Failure::kOutOfMemory, FailureCause{});
  });
}

int RunOver(Device& device, const SortingOptions& options, RunOutcome& outcome,
            FileSystem& system) {
  // Built inside the try, as building it may run out of memory too; kept past it, so that its
  // outcome is moved out once no handler runs.
  std::optional<Console> console;
  std::optional<int> status;  // none until a ProgramEnd arrives
  try {
    console.emplace(device, system);
    RunPasses(*console, options);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (...) {
    // No console could be built, or the stop itself ran out of memory.
  }
  if (console) outcome = std::move(console->Outcome());
  if (status) return *status;
  EndOutOfMemory(device, console ? &*console : nullptr, outcome);
  return kExitFatal;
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
