// The five kinds of recipe whose lines the capture cycle stores without repairs.
#include "sorter/simple_capture.h"

#include <algorithm>
#include <array>

#include "common/recipe_lines.h"
#include "common/text.h"
#include "sorter/error_screens.h"

namespace recipesort {
namespace {

constexpr std::array<SimpleKindRules, 5> kSimpleKinds = {{
    {RecipeKind::kCompChef, "    *** Recipe ", {}, true, true, {}},
    {RecipeKind::kMrsMast, kTearLine, kIndentedTearLine, false, false, {}},
    {RecipeKind::kVittles, kTearLine, {}, false, false, {}},
    {RecipeKind::kOther, "---End", {}, false, false, {}},
    {RecipeKind::kStevens, kTearLine, {}, false, false, "%%%%%  "},
}};

// IsTerminator compares each line's first byte with a terminator's before the rest.
static_assert(std::ranges::none_of(kSimpleKinds,
                                   [](const SimpleKindRules& rules) {
                                     return rules.terminator.empty();
                                   }),
              "every simple kind has a terminator");

}  // namespace

const SimpleKindRules& RulesOf(RecipeKind kind) {
  for (const SimpleKindRules& rules : kSimpleKinds) {
    if (rules.kind == kind) return rules;
  }
  return kSimpleKinds.front();  // not reached: only the five simple kinds are asked for
}

// The lines of these kinds are never repaired, so each is looked at in the input's buffer and
// copied once, into the recipe buffer.
std::optional<RecipeFault> CaptureRecipe(CaptureCycle& cycle, RecipeKind kind) {
  const SimpleKindRules& rules = RulesOf(kind);
  const RecipeKindInfo& info = KindInfo(kind);
  const CaptureKind capture{kind,
                            info.colour,
                            ColourTime::kAtHeader,
                            info.sorted_file,
                            RecipeEnd::kBlankAboveTerminator,
                            rules.empty_line_after_terminator,
                            0};
  return cycle.Run(capture, [&cycle, &rules, &info](std::string_view line) {
    if (rules.tear_line_is_error && BeginsWith(line, kTearLine)) {
      return cycle.FaultAtLine(*info.error_screen, FaultCause::kTearLine);
    }
    if (!rules.second_line_start.empty() && cycle.NextSlot() == 2 &&
        !BeginsWith(line, rules.second_line_start)) {
      return LineVerdict::kDrop;
    }
    return IsTerminator(rules, line) ? LineVerdict::kTerminator : LineVerdict::kStore;
  });
}

}  // namespace recipesort
