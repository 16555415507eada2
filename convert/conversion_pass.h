// The conversion pass: the framed conversion screen, the seven converters in their order, the
// closing prompt and the end of the program.
#pragma once

#include "common/finished_record.h"
#include "console/console.h"
#include "platform/ending.h"

namespace recipesort {

class EarlyConversions;

// Runs every converter and ends the program with `exit_status`; never returns. With
// `hand_over`, every record completed goes to its sinks, and so does every recipe of PLATTERO,
// before the closing prompt. With `early`, a converter adopts its early conversion where it
// can.
[[noreturn]] void RunConversionPass(Console& console, int exit_status = kExitNormal,
                                    RecordHandOver* hand_over = nullptr,
                                    EarlyConversions* early = nullptr);

}  // namespace recipesort
