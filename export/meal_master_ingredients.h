// The ingredient list of a Meal-Master recipe, read by its fixed columns: amount in columns 1 to
// 7, unit in 9 and 10, text from 12; a second ingredient from column 42 (or 41) on the same plan; a
// continuation line, whose text begins with "-" in column 12, joined to the ingredient above it in
// its column; section headings (MMMMM-----SAUCE-----, -----SAUCE----- and the re-dashed form)
// as "## SAUCE". Within each section the left column's ingredients come before the right's.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recipesort {

// One column's ingredient field, read from its first character: the three parts as written.
struct IngredientField {
  std::string_view amount;  // columns 1 to 7
  std::string_view unit;    // columns 9 and 10
  std::string_view text;    // from column 12
};

// The field that the text begins with, when it keeps the column plan: an amount of digits, "/",
// "." and "-" only, blanks in columns 8 and 11, a unit of letters, and something in it.
std::optional<IngredientField> ReadIngredientField(std::string_view column_text);

// The heading text of a section heading line ("SAUCE" of "-----SAUCE-----"); none when the line
// is no section heading.
std::optional<std::string_view> SectionHeading(std::string_view line);

struct MealMasterIngredients {
  std::vector<std::string> ingredients;
  std::size_t lines_used = 0;  // the lines of the list; the directions follow them
};

// Reads the list from the start of `lines` (the lines after the title, categories and yield) up
// to the first line that is no ingredient, continuation, section heading or blank line. A heading
// that no ingredient follows is left to the directions.
MealMasterIngredients ReadMealMasterIngredients(std::span<const std::string> lines);

}  // namespace recipesort
