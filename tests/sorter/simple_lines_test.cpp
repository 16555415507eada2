// The terminator tests of the five kinds whose lines are stored without repairs, as pure functions
// of a line: each kind's start of a terminator, the lines one byte short of it or off by a blank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sorter/simple_capture.h"

namespace recipesort {
namespace {

struct TerminatorCase {
  RecipeKind kind;
  std::string line;
  bool ends;
};

TEST(SimpleTerminatorTest, EachKindEndsAtItsOwnStart) {
  const std::vector<TerminatorCase> cases = {
      {RecipeKind::kCompChef, "    *** Recipe ", true},
      {RecipeKind::kCompChef, "    *** Recipe 12 of 40", true},
      {RecipeKind::kCompChef, "    *** Recipe", false},
      {RecipeKind::kCompChef, "   *** Recipe ", false},
      {RecipeKind::kCompChef, "     *** Recipe ", false},
      {RecipeKind::kCompChef, "--- ", false},
      {RecipeKind::kCompChef, "", false},
      {RecipeKind::kMrsMast, "--- ", true},
      {RecipeKind::kMrsMast, "--- MRS", true},
      {RecipeKind::kMrsMast, " --- ", true},
      {RecipeKind::kMrsMast, " --- x", true},
      {RecipeKind::kMrsMast, " ---", false},
      {RecipeKind::kMrsMast, "---", false},
      {RecipeKind::kMrsMast, "  --- ", false},
      {RecipeKind::kMrsMast, "\t--- ", false},
      {RecipeKind::kMrsMast, " ", false},
      {RecipeKind::kMrsMast, "", false},
      {RecipeKind::kVittles, "--- ", true},
      {RecipeKind::kVittles, "---x", false},
      {RecipeKind::kVittles, " --- ", false},
      {RecipeKind::kVittles, "-", false},
      {RecipeKind::kOther, "---End", true},
      {RecipeKind::kOther, "---Ending", true},
      {RecipeKind::kOther, "---En", false},
      {RecipeKind::kOther, "---end", false},
      {RecipeKind::kOther, "--- ", false},
      {RecipeKind::kStevens, "--- ", true},
      {RecipeKind::kStevens, "%%%%%  ", false},
      {RecipeKind::kStevens, "--", false},
      {RecipeKind::kStevens, "", false},
  };
  for (const TerminatorCase& c : cases) {
    EXPECT_EQ(IsTerminator(RulesOf(c.kind), c.line), c.ends)
        << static_cast<int>(c.kind) << " \"" << c.line << '"';
  }
}

}  // namespace
}  // namespace recipesort
