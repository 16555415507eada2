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

LineOrEnd ReadInputLineKeepingIt(SortingPass& pass) {
  LineOrEnd line;
  if (pass.next_line_again < pass.lines_again.size()) {
    line = std::string_view(pass.lines_again[pass.next_line_again++]);
  } else {
    line = ReadFromInputFile(pass);
    if (!line) return {};
  }
  CountInputLine(pass);
  pass.lines_as_read.Add(*line);
  return line;
}

}  // namespace recipesort
