// The fixed lines that both passes know: the export record's own lines, the stored Meal-Master
// header lines, and the tear line that ends several kinds of recipe.
#pragma once

#include <string_view>

namespace recipesort {

// The first and last line of every export record, and the starts of its title and keywords lines.
inline constexpr std::string_view kBeginLine = "-Begin Recipe Export- Plattero version 0.96 Beta A";
inline constexpr std::string_view kEndLine = "-End Recipe Export-";
inline constexpr std::string_view kTitlePrefix = "Title: ";
inline constexpr std::string_view kKeywordsPrefix = "Keywords: ";
// The begin line without the program's name and version: what a record's header begins with.
inline constexpr std::string_view kBeginMark = kBeginLine.substr(0, kBeginLine.find(" Plattero"));
// The keyword of a record that has none of its own, before its letter case is chosen.
inline constexpr std::string_view kMiscKeyword = "misc";

// A line that begins with it ends a recipe of several kinds (MRS, Vittles, Stevens, the later
// Meal-Master form) and a CompuChef recipe must not hold one.
inline constexpr std::string_view kTearLine = "--- ";
// The MRS form of it, one blank further in.
inline constexpr std::string_view kIndentedTearLine = " --- ";

// The header lines that the sorting pass stores for Meal-Master recipes and that the conversion
// pass recognises as start lines.
inline constexpr std::string_view kMealMasterV614Header =
    "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------";
inline constexpr std::string_view kMealMasterV615Header =
    "------------- Recipe Extracted from Meal-Master (tm) v6.15 --------------------";
inline constexpr std::string_view kMealMasterImportableHeader =
    "----- Recipe in Meal-Master v6.2 and above Importable Format from DELP 4.4";

}  // namespace recipesort
