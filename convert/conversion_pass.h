// The conversion pass: the framed conversion screen, the seven converters in their order, the
// closing prompt and the end of the program.
#pragma once

#include "console/console.h"
#include "platform/ending.h"

namespace recipesort {

// Runs every converter and ends the program with `exit_status`; never returns.
[[noreturn]] void RunConversionPass(Console& console, int exit_status = kExitNormal);

}  // namespace recipesort
