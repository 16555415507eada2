// What a run that was killed (or lost its power) left behind, cleared up before a run changes
// anything: the new files it had not renamed into place are removed, and the file it was
// appending to in place is rolled back from its journal, which the run's report mentions.
#pragma once

#include "console/console.h"

namespace recipesort {

void ClearUpUnfinishedRun(Console& console);

}  // namespace recipesort
