// The tests' reader of the export: each recipe.json and each element of recipes.json parsed back
// with the library that wrote them, every field's type checked against what recipe managers
// accept, and the zip's entries read back.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/recipe_json.h"

namespace recipesort::testing {

struct ReadRecipe {
  std::string name;
  std::string description;
  std::optional<int> yield_number;        // the folder form's recipeYield
  std::optional<std::string> yield_text;  // the array form's recipeYield, when present
  std::vector<std::string> ingredients;
  std::vector<std::string> steps;  // the strings, or each HowToStep's text
  std::optional<std::string> category;
  std::optional<std::string> keywords;
  std::vector<std::string> type_errors;  // every field whose type or presence is wrong
};

// Parses one recipe object of the given form; a text that is no JSON object gives a type error.
ReadRecipe ParseRecipe(std::string_view json, RecipeForm form);

// Parses recipes.json: a JSON array of recipe objects in the array form.
std::vector<ReadRecipe> ParseRecipeArray(std::string_view json, std::string& error);

// The lines of a file's bytes, each without its LF and a CR before it.
std::vector<std::string> SplitLines(const std::string& bytes);

// The zip's file entries by name, with their bytes; `error` says what could not be read.
std::map<std::string, std::string> ReadZipEntries(const std::string& path, std::string& error);

}  // namespace recipesort::testing
