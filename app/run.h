// One whole run of the program on a given device: the sorting pass, then the conversion pass.
#pragma once

#include "app/command_line.h"
#include "console/device.h"
#include "console/outcome.h"
#include "platform/file_system.h"
#include "sorter/sorting_pass.h"

namespace recipesort {

// Runs both passes in the current directory and returns the exit status of the way the run
// ended (0 normal, 1 error screen or recipes set aside, 255 fatal stop, 128 + signal).
int RunProgram(Device& device, const SortingOptions& options = {});

// The same, and what the run has to say in plain text afterwards.
int RunProgram(Device& device, const SortingOptions& options, RunOutcome& outcome);

// The same over the files of `system` (a test's, held in memory).
int RunProgram(Device& device, const SortingOptions& options, FileSystem& system);
int RunProgram(Device& device, const SortingOptions& options, RunOutcome& outcome,
               FileSystem& system);

// The same, with the export that `export_options` asks for.
int RunProgram(Device& device, const SortingOptions& options, const ExportOptions& export_options,
               RunOutcome& outcome);

}  // namespace recipesort
