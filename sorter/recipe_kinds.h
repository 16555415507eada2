// The seven kinds of recipe that the sorting pass tells apart and the three forms of Meal-Master
// header: everything fixed about a kind in one table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/recipe_files.h"
#include "common/recipe_kind.h"
#include "platform/channels.h"

namespace recipesort {

struct ErrorScreen;

// Colours of the sorting screen (foregrounds on the blue background).
inline constexpr int kSortingBackground = 1;
inline constexpr int kStartColour = 15;

struct RecipeKindInfo {
  std::string_view label;  // eight characters, printed at column 6 of the first row
  int first_row;           // the kind owns this row and the two below it
  int colour;              // foreground of its line number and blocks while it is captured
  std::uint8_t second_glyph;
  SortedFile sorted_file;
  const ErrorScreen* error_screen;
};

// For `kMealMast` the colour and sorted file are those of the importable form; the extracted
// form takes them from its MealMasterVariant.
const RecipeKindInfo& KindInfo(RecipeKind kind);

// The form of a "Recipe Extracted" Meal-Master header; kNone before the first one.
enum class MealMasterVariant { kNone = 0, kVersion614 = 1, kVersion615 = 2, kImportable = 3 };

struct MealMasterVariantInfo {
  std::string_view stored_header;
  std::size_t end_line_length;  // hyphens of the line that replaces the terminator
  int colour;
  SortedFile sorted_file;
};

// For the three variants of a "Recipe Extracted" header (not kNone).
const MealMasterVariantInfo& VariantInfo(MealMasterVariant variant);

// The importable capture of the later header form ends its recipes with this many hyphens.
inline constexpr std::size_t kImportableEndLineLength = 79;

}  // namespace recipesort
