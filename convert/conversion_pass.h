// The conversion pass: the framed conversion screen, the seven converters in their order, the
// closing prompt and the end of the program.
#pragma once

#include "console/console.h"

namespace recipesort {

// Runs every converter and ends the program with status 0; never returns.
[[noreturn]] void RunConversionPass(Console& console);

}  // namespace recipesort
