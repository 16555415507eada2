// The recipe buffer and the read step of the sorting pass.
#include "sorter/sorting_state.h"

namespace recipesort {

// Takes input lines into the pass and sends finished recipes out. With keep_going each line read
// is also copied to lines_as_read; writing a buffer empties it for the next recipe.
void RecipeBuffer::WriteTo(ChannelTable& files, Channel channel) {
  files.WriteLines(channel, lines_.Text());
  lines_.Clear();
}

SortingPass::SortingPass(Console& pass_console) : console(pass_console) {
  progress_counters.fill(kProgressCounterStart);
}

LineOrEnd ReadInputLineKeepingIt(SortingPass& pass, std::size_t head) {
  LineOrEnd line;
  if (pass.next_line_again < pass.lines_again.size()) {
    line = std::string_view(pass.lines_again[pass.next_line_again++]);
  } else {
    line = ReadFromInputFile(pass, head);
    if (!line) return {};
  }
  // Reached only with a line in hand, so the end of the input leaves the count at the last line.
  CountInputLine(pass);
  pass.lines_as_read.Add(*line);
  return line;
}

void TakeRestOfHeaderLine(SortingPass& pass, bool capture_begins_with_it) {
  ChannelTable& files = pass.console.Files();
  // Without keep_going nothing fills lines_as_read, so Last() would have no line to give.
  if (!pass.keep_going) {
    if (capture_begins_with_it) files.TakeRestOfLine(kInputChannel, pass.line);
    return;
  }
  std::string& kept = pass.lines_as_read.Last();
  // With 80 bytes kept of a 200-byte line, pass.line gains only bytes 80 to 199.
  const std::size_t head = kept.size();
  files.TakeRestOfLine(kInputChannel, kept);
  if (capture_begins_with_it) pass.line.append(kept, head);
}

void WriteRecipe(SortingPass& pass, RecipeBuffer& buffer, Channel channel) {
  buffer.WriteTo(pass.console.Files(), channel);
  // Counted by file, not by kind: kMealMast recipes have two possible files.
  for (std::size_t bin = 0; bin < kSortBins.size(); ++bin) {
    if (kSortBins[bin].channel == channel) ++pass.recipes_in_bin[bin];
  }
}

}  // namespace recipesort
