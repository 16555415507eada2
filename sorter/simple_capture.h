// The capture of the five kinds whose lines need no repair: CompuChef, MRS, Vittles, OTHER and
// Stevens. Each is a row of rules for the capture cycle.
#pragma once

#include <optional>
#include <string_view>

#include "common/text.h"
#include "sorter/capture_cycle.h"

namespace recipesort {

// The rules of one of the five simple kinds.
struct SimpleKindRules {
  RecipeKind kind;
  std::string_view terminator;         // the terminator line begins with this
  std::string_view other_terminator;   // or with this; empty when there is no second form
  bool empty_line_after_terminator;    // CompuChef writes an empty line after its terminator
  bool tear_line_is_error;             // CompuChef stops at a "--- " line inside the recipe
  std::string_view second_line_start;  // Stevens drops a recipe whose second line lacks this
};

// The rules of kCompChef, kMrsMast, kVittles, kOther or kStevens.
const SimpleKindRules& RulesOf(RecipeKind kind);

// True when `line` ends a recipe of the kind. Asked of every line of these captures: inline, so
// that the capture's loop keeps it as the line store grows.
inline bool IsTerminator(const SimpleKindRules& rules, std::string_view line) {
  // Most lines differ from both terminators in their first byte, which spares the comparison of
  // a length known only at run time.
  if (line.empty()) return false;
  if (line.front() == rules.terminator.front() && BeginsWith(line, rules.terminator)) return true;
  return !rules.other_terminator.empty() && line.front() == rules.other_terminator.front() &&
         BeginsWith(line, rules.other_terminator);
}

// Gathers one recipe of a simple kind from the first line that the cycle was begun with, as
// CaptureCycle::Run does.
std::optional<RecipeFault> CaptureRecipe(CaptureCycle& cycle, RecipeKind kind);

}  // namespace recipesort
