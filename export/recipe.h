// One recipe as a recipe manager reads it, taken from a finished record's lines: every field in
// UTF-8. Building one from a record's lines is recipe_layouts.h; naming it, exported_recipe.h.
#pragma once

#include <string>
#include <vector>

namespace recipesort {

struct Recipe {
  std::string title;                     // as the recipe writes it, blanks trimmed; may be empty
  std::string yield;                     // "6 servings", "2 loaves"; empty when none is given
  std::vector<std::string> ingredients;  // one per ingredient; "## Sauce" for a section heading
  std::vector<std::string> steps;        // one per paragraph of the directions
  std::vector<std::string> notes;        // source, "From:", "Posted by" and note paragraphs
  std::vector<std::string> categories;   // as the recipe names them
  bool layout_fits = true;               // false: all its lines were kept as directions
};

// The start of an ingredient entry that is a section heading, as recipe managers read it.
inline constexpr std::string_view kSectionHeadingMark = "## ";

}  // namespace recipesort
