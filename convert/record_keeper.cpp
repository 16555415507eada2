// The lines of the sorted recipe being converted, kept for the sinks.
#include "convert/record_keeper.h"

#include "common/recipe_lines.h"

namespace recipesort {

RecordKeeper::RecordKeeper(RecordHandOver& hand_over, SortedFile file)
    : hand_over_(hand_over), file_(file), next_recipe_(hand_over.log.NextSorted(file)) {
  record_.kind = KindOf(file);
  record_.origin.capture_name = hand_over.capture_name;
}

void RecordKeeper::Keep(std::string_view line) {
  if (next_recipe_ && next_recipe_->first_line == line_index_) {
    record_.lines.clear();
    record_.origin.header_line = next_recipe_->header_line;
    next_recipe_ = hand_over_.log.NextSorted(file_);
  }
  ++line_index_;
  record_.lines.emplace_back(line);
}

void RecordKeeper::HandOver() {
  for (RecordSink* const sink : hand_over_.sinks) sink->Add(record_);
  record_.lines.clear();
}

void HandOverPlatteroRecipes(Console& console, RecordHandOver& hand_over) {
  ChannelTable& files = console.Files();
  files.OpenForReading(kSortedChannel, BinOf(SortedFile::kPlattero).name);
  RecordKeeper keeper(hand_over, SortedFile::kPlattero);
  // The closing line after the last recipe is never a record's: the look-ahead end test stops
  // before it, as in the converters.
  while (const LineOrEnd line = files.ReadLineViewIfAny(kSortedChannel)) {
    keeper.Keep(*line);
    if (files.AtEndOfFile(kSortedChannel)) break;
    if (*line == kEndLine) keeper.HandOver();
  }
  files.CloseAll();
}

}  // namespace recipesort
