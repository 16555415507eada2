// The capture cycle that every kind shares, and the capture of the five kinds whose lines need no
// repair: CompuChef, MRS, Vittles, OTHER and Stevens.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sorter/error_screens.h"
#include "sorter/sorting_state.h"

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

// Gathers one recipe of a simple kind, starting with the header in `pass.line`, and writes it at
// its terminator. Returns when the recipe is written or dropped, when the input has ended
// (`pass.input_ended`), or at a fault with --keep-going (`pass.fault`); an error screen ends the
// program.
void CaptureRecipe(SortingPass& pass, RecipeKind kind);

// Steps of the cycle that the Meal-Master and Plattero-kind captures share.

// Stops at the fault of a recipe of `kind` that already holds 200 lines, with `screen` naming
// the header's line; true when it has (with --keep-going: the capture is to return).
bool StopWhenFull(SortingPass& pass, const RecipeBuffer& buffer, RecipeKind kind,
                  const ErrorScreen& screen, std::int64_t header_line_no);

// Stores `line` in the next slot and reads the next line, as ReadInputLineView does. At the end
// of the input the recipe is dropped and the result is nothing. Lines that are not repaired are
// stored straight from the input's buffer; a repaired one is kept in `pass.line` until stored.
inline LineOrEnd StoreAndReadNext(SortingPass& pass, RecipeBuffer& buffer, std::string_view line) {
  buffer.Store(line);
  const LineOrEnd next = ReadInputLineView(pass);
  if (!next) buffer.Clear();
  return next;
}

// Closes a recipe whose terminator is `terminator`: the line stored last becomes one blank, the
// terminator follows (and an empty line when asked), the whole recipe goes to the kind's sorted
// file, and the kind's block is drawn.
void CloseRecipeWith(SortingPass& pass, RecipeKind kind, bool empty_line_after,
                     std::string_view terminator);

}  // namespace recipesort
