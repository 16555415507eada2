// The schema.org Recipe object of an exported recipe, in the two forms that recipe managers
// import: the folder form (recipe.json: "recipeYield" a whole number, the directions as strings)
// and the array form (recipes.json: "recipeYield" as written, left out when there is none, each
// direction a HowToStep with both "name" and "text", and an empty "image" array).
#pragma once

#include <string>
#include <string_view>

#include "export/exported_recipe.h"

namespace recipesort {

enum class RecipeForm { kFolder, kArray };

inline constexpr std::string_view kSchemaContext = "https://schema.org";
inline constexpr std::string_view kRecipeType = "Recipe";
inline constexpr std::string_view kStepType = "HowToStep";

// Appends the recipe's JSON object to `out`, indented by two blanks; false when the writer
// refuses it.
bool AppendRecipeJson(const ExportedRecipe& exported, RecipeForm form, std::string& out);

}  // namespace recipesort
