// The progress display of the sorting pass: one block for every recipe written, in the three
// rows of its kind; and the counts of recipes written, per kind and per sorted file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/recipe_files.h"
#include "console/console.h"
#include "sorter/recipe_kinds.h"

namespace recipesort {

inline constexpr std::int64_t kProgressCounterStart = 13;

struct ProgressPlace {
  int row_offset;  // 0 to 2 below the kind's first row
  int column;
  bool second_glyph;  // the second series, drawn over the first
};

// Where the block of the counter value `counter` (14 for the first recipe) is drawn; nothing
// from 468 on.
std::optional<ProgressPlace> ProgressPlaceFor(std::int64_t counter);

class SortingProgress {
 public:
  explicit SortingProgress(Console& console);

  // Counts a recipe of `kind` written to `sorted_file`, raises the kind's counter and draws its
  // block, in the colours in force.
  void MarkRecipeSorted(RecipeKind kind, SortedFile sorted_file);

  // The number of recipes of the kind written so far.
  std::int64_t RecipesSorted(RecipeKind kind) const {
    return counters_[IndexOf(kind)] - kProgressCounterStart;
  }
  // The number of recipes written to the sorted file.
  std::int64_t RecipesIn(SortedFile sorted_file) const {
    return recipes_in_file_[static_cast<std::size_t>(sorted_file)];
  }

 private:
  Console& console_;
  std::array<std::int64_t, kRecipeKindCount> counters_;
  std::array<std::int64_t, kSortBins.size()> recipes_in_file_{};  // in kSortBins' order
};

}  // namespace recipesort
