// The capture cycle of the sorting pass and the five kinds that use it without line repairs.
#include "sorter/capture.h"

#include <array>
#include <optional>

#include "common/recipe_lines.h"
#include "common/text.h"
#include "sorter/progress.h"
#include "sorter/set_aside.h"

namespace recipesort {
namespace {

constexpr std::array<SimpleKindRules, 5> kSimpleKinds = {{
    {RecipeKind::kCompChef, "    *** Recipe ", {}, true, true, {}},
    {RecipeKind::kMrsMast, kTearLine, kIndentedTearLine, false, false, {}},
    {RecipeKind::kVittles, kTearLine, {}, false, false, {}},
    {RecipeKind::kOther, "---End", {}, false, false, {}},
    {RecipeKind::kStevens, kTearLine, {}, false, false, "%%%%%  "},
}};

}  // namespace

const SimpleKindRules& RulesOf(RecipeKind kind) {
  for (const SimpleKindRules& rules : kSimpleKinds) {
    if (rules.kind == kind) return rules;
  }
  return kSimpleKinds.front();  // not reached: only the five simple kinds are asked for
}

bool IsTerminator(const SimpleKindRules& rules, std::string_view line) {
  if (BeginsWith(line, rules.terminator)) return true;
  return !rules.other_terminator.empty() && BeginsWith(line, rules.other_terminator);
}

bool StopWhenFull(SortingPass& pass, const RecipeBuffer& buffer, RecipeKind kind,
                  const ErrorScreen& screen, std::int64_t header_line_no) {
  if (buffer.Count() != kMostRecipeLines) return false;
  StopAtFault(pass, screen, header_line_no, {kind, FaultCause::kTooLong, pass.input_line_no});
  return true;
}

void CloseRecipeWith(SortingPass& pass, RecipeKind kind, bool empty_line_after,
                     std::string_view terminator) {
  RecipeBuffer& buffer = pass.BufferOf(kind);
  buffer.ReplaceLast(" ");
  buffer.Store(terminator);
  if (empty_line_after) buffer.Store("");
  WriteRecipe(pass, buffer, BinOf(KindInfo(kind).sorted_file).channel);
  MarkRecipeSorted(pass, kind);
}

// The lines of these kinds are never repaired, so each is looked at in the input's buffer and
// copied once, into the recipe buffer.
void CaptureRecipe(SortingPass& pass, RecipeKind kind) {
  const SimpleKindRules& rules = RulesOf(kind);
  const RecipeKindInfo& info = KindInfo(kind);
  RecipeBuffer& buffer = pass.BufferOf(kind);
  const std::int64_t header_line_no = pass.input_line_no;
  std::string_view line = pass.line;  // the header
  for (;;) {
    SetKindColour(pass, info.colour);
    if (StopWhenFull(pass, buffer, kind, *info.error_screen, header_line_no)) return;
    const LineOrEnd next = StoreAndReadNext(pass, buffer, line);
    if (!next) return;
    line = *next;
    if (rules.tear_line_is_error && BeginsWith(line, kTearLine)) {
      StopAtFault(pass, *info.error_screen, pass.input_line_no,
                  {kind, FaultCause::kTearLine, pass.input_line_no});
      return;
    }
    if (!rules.second_line_start.empty() && buffer.Count() == 1 &&
        !BeginsWith(line, rules.second_line_start)) {
      buffer.Clear();
      return;
    }
    if (IsTerminator(rules, line)) {
      CloseRecipeWith(pass, kind, rules.empty_line_after_terminator, line);
      return;
    }
  }
}

}  // namespace recipesort
