// The recipe buffer and the read step of the sorting pass.
#include "sorter/sorting_state.h"

namespace recipesort {

void RecipeBuffer::WriteTo(ChannelTable& files, Channel channel) {
  files.WriteLines(channel, lines_.Text());
  lines_.Clear();
}

SortingPass::SortingPass(Console& pass_console) : console(pass_console) {
  progress_counters.fill(kProgressCounterStart);
}

}  // namespace recipesort
