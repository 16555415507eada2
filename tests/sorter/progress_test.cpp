// The places of the progress blocks: both series, their boundaries, and nothing after the 454th.
#include "sorter/progress.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace recipesort {
namespace {

TEST(ProgressPlaceTest, BoundariesOfBothSeries) {
  struct Case {
    std::int64_t recipe;  // the n-th recipe of its kind; the counter is 13 + n
    int row_offset;
    int column;
    bool second_glyph;
  };
  const Case cases[] = {
      {1, 0, 14, false},  {67, 0, 80, false},  {68, 1, 1, false},  {147, 1, 80, false},
      {148, 2, 1, false}, {227, 2, 80, false}, {228, 0, 14, true}, {294, 0, 80, true},
      {295, 1, 1, true},  {374, 1, 80, true},  {375, 2, 1, true},  {454, 2, 80, true},
  };
  for (const Case& c : cases) {
    const std::optional<ProgressPlace> place = ProgressPlaceFor(kProgressCounterStart + c.recipe);
    ASSERT_TRUE(place.has_value()) << c.recipe;
    EXPECT_EQ(place->row_offset, c.row_offset) << c.recipe;
    EXPECT_EQ(place->column, c.column) << c.recipe;
    EXPECT_EQ(place->second_glyph, c.second_glyph) << c.recipe;
  }
}

TEST(ProgressPlaceTest, NothingOutsideTheTwoSeries) {
  for (const std::int64_t counter : {std::int64_t{0}, std::int64_t{13}, std::int64_t{468},
                                     std::int64_t{469}, std::int64_t{100000}}) {
    EXPECT_FALSE(ProgressPlaceFor(counter).has_value()) << counter;
  }
}

TEST(ProgressPlaceTest, EachSeriesFillsEveryPlaceOnceInOrder) {
  for (const bool second : {false, true}) {
    std::set<std::pair<int, int>> places;
    std::pair<int, int> previous{0, 0};
    const std::int64_t first = second ? 241 : 14;
    for (std::int64_t counter = first; counter < first + 227; ++counter) {
      const std::optional<ProgressPlace> place = ProgressPlaceFor(counter);
      ASSERT_TRUE(place.has_value()) << counter;
      EXPECT_EQ(place->second_glyph, second) << counter;
      const std::pair<int, int> at{place->row_offset, place->column};
      EXPECT_GT(at, previous) << counter;  // row by row, left to right
      EXPECT_GE(place->column, place->row_offset == 0 ? 14 : 1) << counter;
      EXPECT_LE(place->column, 80) << counter;
      places.insert(at);
      previous = at;
    }
    // Columns 14 to 80 of the first row and the whole of the two rows below.
    EXPECT_EQ(places.size(), 227U);
  }
}

}  // namespace
}  // namespace recipesort
