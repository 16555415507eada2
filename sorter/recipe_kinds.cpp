// The fixed facts of each recipe kind, sorted file and Meal-Master header form.
#include "sorter/recipe_kinds.h"

#include "common/recipe_files.h"  // the stored Meal-Master header lines
#include "sorter/error_screens.h"

namespace recipesort {
namespace {

constexpr std::uint8_t kOmega = 234;
constexpr std::uint8_t kEpsilon = 238;
constexpr std::uint8_t kSigma = 228;
constexpr std::uint8_t kSquareRoot = 251;
constexpr std::uint8_t kCent = 155;
constexpr std::uint8_t kPhi = 232;
constexpr std::uint8_t kYen = 157;

constexpr int kBrightWhite = 15;
constexpr int kLightGreen = 10;
constexpr int kLightCyan = 11;
constexpr int kYellow = 14;
constexpr int kLightRed = 12;
constexpr int kLightMagenta = 13;
constexpr int kCyan = 3;

// In the order of RecipeKind.
const std::array<RecipeKindInfo, kRecipeKindCount> kKinds = {{
    {"Other   ", 3, kBrightWhite, kOmega, 7, &kOtherError},
    {"Plattero", 6, kLightGreen, kEpsilon, 2, &kPlatteroError},
    {"CompChef", 9, kLightCyan, kSigma, 3, &kCompuChefError},
    {"MealMast", 12, kYellow, kSquareRoot, 9, &kMealMasterEndError},
    {"MRS-Mast", 15, kLightRed, kCent, 5, &kMrsError},
    {"Stevens ", 18, kLightMagenta, kPhi, 8, &kStevensError},
    {"Vittles ", 21, kCyan, kYen, 6, &kVittlesError},
}};

// Variants 1, 2 and 3.
constexpr std::array<MealMasterVariantInfo, 3> kVariants = {{
    {kMealMasterV614Header, 77, kLightMagenta, 4},
    {kMealMasterV615Header, 79, kLightMagenta, 4},
    {kMealMasterImportableHeader, 79, kYellow, 9},
}};

}  // namespace

const RecipeKindInfo& KindInfo(RecipeKind kind) {
  return kKinds[IndexOf(kind)];
}

const MealMasterVariantInfo& VariantInfo(MealMasterVariant variant) {
  return kVariants[static_cast<std::size_t>(variant) - 1];
}

}  // namespace recipesort
