// A finished record made ready to write: its recipe read from its lines in UTF-8, its unique
// name, its description (where it came from, the yield as written when it says more than a
// number, its note paragraphs) and a step in its directions whatever it holds.
#pragma once

#include <string>

#include "common/finished_record.h"
#include "export/recipe.h"
#include "export/recipe_names.h"
#include "export/text_decoder.h"

namespace recipesort {

struct ExportedRecipe {
  RecipeName name;
  std::string description;
  int yield_number = 1;  // the servings, or the first number of the yield; 1 when none
  Recipe recipe;
};

// The description's first line, where the recipe came from.
std::string OriginLine(const RecordOrigin& origin);
// The description's line for a yield that says more than its number.
inline constexpr std::string_view kYieldLinePrefix = "Yield: ";

ExportedRecipe PrepareRecipe(const FinishedRecord& record, TextDecoder& decoder,
                             RecipeNames& names);

}  // namespace recipesort
