// One whole run: every way out of the passes arrives here as a ProgramEnd with its status.
#include "app/run.h"

#include <optional>
#include <utility>

#include "app/export_run.h"
#include "common/unfinished_run.h"
#include "console/console.h"
#include "convert/conversion_pass.h"
#include "convert/early_conversions.h"
#include "platform/ending.h"
#include "platform/failure.h"
#include "platform/read_ahead.h"
#include "sorter/sorting_pass.h"

namespace recipesort {
namespace {

// Both passes, and with --json the export beside them; every way out of them is a ProgramEnd.
[[noreturn]] void RunPasses(Console& console, const SortingOptions& options,
                            const ExportOptions& export_options,
                            std::optional<ExportRun>& exporting, FileSystem* thread_files) {
  try {
    ClearUpUnfinishedRun(console);
    if (export_options.directory) exporting.emplace(console, export_options);
    // The sorted files are converted as they are written, unless their records go to the export
    // too, or the files cannot serve other threads (a test's, held in memory).
    std::optional<EarlyConversions> early;
    if (!exporting && thread_files != nullptr) early.emplace(console.Files(), *thread_files);
    // On the same condition, the outputs are written on a writer thread.
    if (thread_files != nullptr) console.Files().WriteBehind(*thread_files);
    SortedRecipeLog* const log = exporting ? &exporting->Log() : nullptr;
    const SortingOutcome sorted = RunSortingPass(console, options, log);
    const int status = sorted.recipes_set_aside > 0 ? kExitRecipeError : kExitNormal;
    if (early) early->EndSorting();
    if (!exporting) RunConversionPass(console, status, nullptr, early ? &*early : nullptr);
    RecordSink* const sinks[] = {&*exporting};
    RecordHandOver hand_over{*log, sorted.capture_names, sinks};
    RunConversionPass(console, status, &hand_over);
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

// Runs over `system`. When it answers several threads at once (the system's own files do; a
// test's, held in memory, do not), a collection's captures are read ahead, the outputs written
// and the sorted files converted as they are written, on threads of their own.
int RunOver(Device& device, const SortingOptions& options, const ExportOptions& export_options,
            RunOutcome& outcome, FileSystem& system) {
  const bool threads = system.ServesThreads();
  // Before the console, which closes its files through it, and after it.
  std::optional<ReadAheadFiles> captures_ahead;
  // Built inside the try, as building it may run out of memory too; kept past it, so that its
  // outcome is moved out once no handler runs.
  std::optional<Console> console;
  std::optional<ExportRun> exporting;  // with --json; gone before the console
  std::optional<int> status;           // none until a ProgramEnd arrives
  try {
    if (threads && !options.captures.empty()) captures_ahead.emplace(system, options.captures);
    console.emplace(device, captures_ahead ? *captures_ahead : system);
    RunPasses(*console, options, export_options, exporting, threads ? &system : nullptr);
  } catch (const ProgramEnd& end) {
    status = end.status;
  } catch (...) {
    // No console could be built, or the stop itself ran out of memory.
  }
  if (console) outcome = std::move(console->Outcome());
  // The export was put in place with the run's other outputs, if the run got that far; the
  // staging tree goes with it otherwise.
  exporting.reset();
  if (status) return *status;
  EndOutOfMemory(device, console ? &*console : nullptr, outcome);
  return kExitFatal;
}

}  // namespace

int RunProgram(Device& device, const SortingOptions& options) {
  RunOutcome outcome;
  return RunOver(device, options, {}, outcome, SystemFiles());
}

int RunProgram(Device& device, const SortingOptions& options, RunOutcome& outcome) {
  return RunOver(device, options, {}, outcome, SystemFiles());
}

int RunProgram(Device& device, const SortingOptions& options, FileSystem& system) {
  RunOutcome outcome;
  return RunOver(device, options, {}, outcome, system);
}

int RunProgram(Device& device, const SortingOptions& options, RunOutcome& outcome,
               FileSystem& system) {
  return RunOver(device, options, {}, outcome, system);
}

int RunProgram(Device& device, const SortingOptions& options, const ExportOptions& export_options,
               RunOutcome& outcome) {
  return RunOver(device, options, export_options, outcome, SystemFiles());
}

}  // namespace recipesort
