// The progress display of the sorting pass: one block for every recipe written, in the three
// rows of its kind.
#pragma once

#include <cstdint>
#include <optional>

#include "sorter/sorting_state.h"

namespace recipesort {

struct ProgressPlace {
  int row_offset;  // 0 to 2 below the kind's first row
  int column;
  bool second_glyph;  // the second series, drawn over the first
};

// Where the block of the counter value `counter` (14 for the first recipe) is drawn; nothing
// from 468 on.
std::optional<ProgressPlace> ProgressPlaceFor(std::int64_t counter);

// Raises the kind's counter and draws its block, in the colours in force.
void MarkRecipeSorted(SortingPass& pass, RecipeKind kind);

// The number of recipes of the kind written so far.
std::int64_t RecipesSorted(const SortingPass& pass, RecipeKind kind);

}  // namespace recipesort
