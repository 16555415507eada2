// The lines of the sorted recipe being converted, kept as read for the sinks that the program's
// entry gave the conversion pass: each record completed is handed to them with its kind and where
// it came from. The sorting pass's notes say on which line of the sorted file each recipe's header
// stands, so the record is its lines from that header to the terminator; lines between two
// recipes (CompuChef's empty line) are not its own. Memory holds one recipe at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "common/finished_record.h"
#include "console/console.h"

namespace recipesort {

class RecordKeeper {
 public:
  RecordKeeper(RecordHandOver& hand_over, SortedFile file);

  // Every line read from the sorted file, in order.
  void Keep(std::string_view line);
  // The record that the line kept last completed goes to every sink.
  void HandOver();

 private:
  RecordHandOver& hand_over_;
  SortedFile file_;
  std::int64_t line_index_ = 0;  // the sorted file's lines kept so far
  std::optional<SortedRecipeNote> next_recipe_;
  FinishedRecord record_;
};

// Hands every recipe of the sorted file PLATTERO, which no converter reads, to the sinks: each
// from its header to its end line.
void HandOverPlatteroRecipes(Console& console, RecordHandOver& hand_over);

}  // namespace recipesort
