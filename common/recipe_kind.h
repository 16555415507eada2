// The seven kinds of recipe that the sorting pass tells apart, which the sorted files keep apart
// and the export reads by their own layouts. Both Meal-Master forms are one kind.
#pragma once

#include <array>
#include <cstddef>

#include "common/recipe_files.h"

namespace recipesort {

// In the order of their rows on the sorting screen, which is also the order of the summary.
enum class RecipeKind { kOther, kPlattero, kCompChef, kMealMast, kMrsMast, kStevens, kVittles };
inline constexpr std::size_t kRecipeKindCount = 7;
inline constexpr std::array<RecipeKind, kRecipeKindCount> kAllRecipeKinds = {
    RecipeKind::kOther,   RecipeKind::kPlattero, RecipeKind::kCompChef, RecipeKind::kMealMast,
    RecipeKind::kMrsMast, RecipeKind::kStevens,  RecipeKind::kVittles};

inline constexpr std::size_t IndexOf(RecipeKind kind) {
  return static_cast<std::size_t>(kind);
}

// The kind of the recipes in a sorted file.
constexpr RecipeKind KindOf(SortedFile file) {
  switch (file) {
    case SortedFile::kPlattero:
      return RecipeKind::kPlattero;
    case SortedFile::kCompuChef:
      return RecipeKind::kCompChef;
    case SortedFile::kMealMaster:
    case SortedFile::kImportableMealMaster:
      return RecipeKind::kMealMast;
    case SortedFile::kMrs:
      return RecipeKind::kMrsMast;
    case SortedFile::kVittles:
      return RecipeKind::kVittles;
    case SortedFile::kOther:
      return RecipeKind::kOther;
    case SortedFile::kStevens:
      return RecipeKind::kStevens;
  }
  return RecipeKind::kOther;
}

}  // namespace recipesort
