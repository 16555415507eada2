// The sorting pass: start-up screen, the prompt for the input file, the main loop over the input
// lines, the captures, and the end-of-input summary.
#pragma once

#include "console/console.h"

namespace recipesort {

// Runs the whole pass; returns after the key press at the summary. An error screen ends the
// program instead (through Console::EndProgram).
void RunSortingPass(Console& console);

}  // namespace recipesort
