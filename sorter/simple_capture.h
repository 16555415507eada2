// The capture of the five kinds whose lines need no repair: CompuChef, MRS, Vittles, OTHER and
// Stevens. Each is a row of rules for the capture cycle.
#pragma once

#include <optional>
#include <string_view>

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

// True when `line` ends a recipe of the kind.
bool IsTerminator(const SimpleKindRules& rules, std::string_view line);

// Gathers one recipe of a simple kind from the first line that the cycle was begun with, as
// CaptureCycle::Run does.
std::optional<RecipeFault> CaptureRecipe(CaptureCycle& cycle, RecipeKind kind);

}  // namespace recipesort
