// Clearing up after a run that did not finish, over every file a run may write.
#include "common/unfinished_run.h"

#include "common/recipe_files.h"

namespace recipesort {

void ClearUpUnfinishedRun(Console& console) {
  for (const ChannelTable::RolledBackFile& file : console.Files().RecoverOutputs(kRunOutputs)) {
    console.Outcome().recovery_notes += RollBackText(file.name, file.bytes_removed);
  }
  // The early conversions' files, and the new files that were to become them.
  console.Files().RecoverOutputs(kEarlyFiles);
  console.Files().RemoveLeftovers(kEarlyFiles);
}

}  // namespace recipesort
