// The places of the progress blocks, the drawing of one block and the counts of recipes written.
#include "sorter/progress.h"

#include <array>
#include <string_view>

namespace recipesort {
namespace {

// Turns a kind's running counter into a screen position and a glyph. MarkRecipeSorted raises the
// counter, asks ProgressPlaceFor for the place and prints there; RecipesSorted turns the same
// counter back into a count.
constexpr char kLowerHalfBlock = static_cast<char>(220);

// Counter values from `first` to `last` draw at column counter minus `column_offset`.
struct PlaceRange {
  std::int64_t first;
  std::int64_t last;
  int row_offset;
  std::int64_t column_offset;
  bool second_glyph;
};

// The ranges adjoin without gaps. Row offset 0 starts at column 14 because the label fills columns
// 6 to 13, so it holds 67 blocks and the other rows 80.
constexpr std::array<PlaceRange, 6> kPlaceRanges = {{
    {14, 80, 0, 0, false},
    {81, 160, 1, 80, false},
    {161, 240, 2, 160, false},
    {241, 307, 0, 227, true},
    {308, 387, 1, 307, true},
    {388, 467, 2, 387, true},
}};

}  // namespace

// Counter 250 falls in the fourth range: row offset 0, column 250 - 227 = 23, second glyph.
std::optional<ProgressPlace> ProgressPlaceFor(std::int64_t counter) {
  for (const PlaceRange& range : kPlaceRanges) {
    if (counter >= range.first && counter <= range.last) {
      return ProgressPlace{range.row_offset, static_cast<int>(counter - range.column_offset),
                           range.second_glyph};
    }
  }
  return std::nullopt;
}

SortingProgress::SortingProgress(Console& console) : console_(console) {
  counters_.fill(kProgressCounterStart);
}

void SortingProgress::MarkRecipeSorted(RecipeKind kind, SortedFile sorted_file) {
  ++recipes_in_file_[static_cast<std::size_t>(sorted_file)];
  std::int64_t& counter = counters_[IndexOf(kind)];
  ++counter;
  const std::optional<ProgressPlace> place = ProgressPlaceFor(counter);
  if (!place) return;
  const RecipeKindInfo& info = KindInfo(kind);
  const char glyph = place->second_glyph ? static_cast<char>(info.second_glyph) : kLowerHalfBlock;
  console_.MoveCursor(info.first_row + place->row_offset, place->column);
  console_.PrintText(std::string_view(&glyph, 1), true);
}

}  // namespace recipesort
