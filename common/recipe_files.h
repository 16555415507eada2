// The files that pass from the sorting pass to the conversion pass, and the fixed lines that
// both passes know: the names of the sorted files and the stored Meal-Master header lines.
#pragma once

#include <array>
#include <string_view>

namespace recipesort {

inline constexpr std::string_view kPlatteroFile = "PLATTERO";
inline constexpr std::string_view kCompuChefFile = "COMPCHEF";
inline constexpr std::string_view kMealMasterFile = "MEALMAST";
inline constexpr std::string_view kMrsFile = "MRS-MAST";
inline constexpr std::string_view kVittlesFile = "VITTLES";
inline constexpr std::string_view kOtherFile = "OTHER";
inline constexpr std::string_view kStevensFile = "STEVENS";
inline constexpr std::string_view kImportableMealMasterFile = "IMPORT.MMF";

// The converted files that the conversion pass writes.
inline constexpr std::string_view kCompuChefConvertedFile = "CC2PLOUT";
inline constexpr std::string_view kMealMasterConvertedFile = "MM2PLOUT";
inline constexpr std::string_view kMrsConvertedFile = "MR2PLOUT";
inline constexpr std::string_view kOtherConvertedFile = "OT2PLOUT";
inline constexpr std::string_view kStevensConvertedFile = "SS2PLOUT";
inline constexpr std::string_view kVittlesConvertedFile = "VT2PLOUT";
inline constexpr std::array<std::string_view, 6> kConvertedFiles = {
    kCompuChefConvertedFile, kMealMasterConvertedFile, kMrsConvertedFile,
    kOtherConvertedFile,     kStevensConvertedFile,    kVittlesConvertedFile};

// The header lines that the sorting pass stores for Meal-Master recipes and that the
// conversion pass recognises as start lines.
inline constexpr std::string_view kMealMasterV614Header =
    "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------";
inline constexpr std::string_view kMealMasterV615Header =
    "------------- Recipe Extracted from Meal-Master (tm) v6.15 --------------------";
inline constexpr std::string_view kMealMasterImportableHeader =
    "----- Recipe in Meal-Master v6.2 and above Importable Format from DELP 4.4";

}  // namespace recipesort
