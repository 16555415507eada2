// The fixed facts of each recipe kind, sorted file and Meal-Master header form.
#include "sorter/recipe_kinds.h"

#include "common/recipe_files.h"
#include "common/recipe_lines.h"
#include "sorter/error_screens.h"

namespace recipesort {
namespace {

// Keeps two constant tables and hands out references into them by enum value. KindInfo answers for
// a kind as a whole, VariantInfo for the header form of an extracted Meal-Master recipe, whose
// colour and file can differ from the kind's entry. Only position links an entry to its enum
// value, so the two orders must change together.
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

using enum SortedFile;

// In the order of RecipeKind.
const std::array<RecipeKindInfo, kRecipeKindCount> kKinds = {{
    {"Other   ", 3, kBrightWhite, kOmega, kOther, &kOtherError},
    {"Plattero", 6, kLightGreen, kEpsilon, kPlattero, &kPlatteroError},
    {"CompChef", 9, kLightCyan, kSigma, kCompuChef, &kCompuChefError},
    {"MealMast", 12, kYellow, kSquareRoot, kImportableMealMaster, &kMealMasterEndError},
    {"MRS-Mast", 15, kLightRed, kCent, kMrs, &kMrsError},
    {"Stevens ", 18, kLightMagenta, kPhi, kStevens, &kStevensError},
    {"Vittles ", 21, kCyan, kYen, kVittles, &kVittlesError},
}};

// Variants 1, 2 and 3.
constexpr std::array<MealMasterVariantInfo, 3> kVariants = {{
    {kMealMasterV614Header, 77, kLightMagenta, kMealMaster},
    {kMealMasterV615Header, 79, kLightMagenta, kMealMaster},
    {kMealMasterImportableHeader, 79, kYellow, kImportableMealMaster},
}};

}  // namespace

// kCompChef has the value 2 and so gets the third entry, first row 9. The table lasts as long as
// the program, so callers may keep the reference.
const RecipeKindInfo& KindInfo(RecipeKind kind) {
  return kKinds[IndexOf(kind)];
}

// kVersion614 is 1 and takes entry 0. For kNone, 0 - 1 would wrap to the largest std::size_t, so
// callers must rule it out first.
const MealMasterVariantInfo& VariantInfo(MealMasterVariant variant) {
  return kVariants[static_cast<std::size_t>(variant) - 1];
}

}  // namespace recipesort
