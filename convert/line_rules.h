// Each converter's line tests and rewrites as pure functions: which kind of line a sorted-file line
// is, and the title text and keywords that its title and category lines give. The converters'
// line handlers are built from these.
#pragma once

#include <string>
#include <string_view>

#include "common/settings.h"

namespace recipesort {

// The lines that a converter tells apart, tested in its own order; the first test that holds
// decides.
enum class LineKind {
  kHeader,      // becomes the begin line (CompuChef star line, Meal-Master start line, ...)
  kTitle,       // becomes the title line
  kKeywords,    // becomes the keywords line (categories, keywords or key ingredients)
  kTerminator,  // ends the record
  kOther,       // stored unchanged
};

// CompuChef: star line, title line in its star box, three category fields at fixed columns.
LineKind ClassifyCompuChefLine(std::string_view line);
// Columns 11 to length - 6, blanks removed at both ends, in the case of the title rule. A line
// shorter than 16 characters gives an empty title.
std::string CompuChefTitle(std::string_view title_line, const CaseStyle& style);
// The filled category fields in their case, joined by ", "; the default keyword when field 1 is
// empty.
std::string CompuChefKeywords(std::string_view categories_line, const CaseStyle& style);

// Meal-Master, both forms: the importable start line, or either extracted start line; title and
// categories lines begin with "Title: " and "Categories: " after any blanks, and their text follows
// that label; 79 or 77 hyphens end a record.
LineKind ClassifyImportableMealMasterLine(std::string_view line);
LineKind ClassifyExtractedMealMasterLine(std::string_view line);
// Small letters, cut before the first plus sign, in the case of the title rule.
std::string MealMasterTitle(std::string_view title_line, const CaseStyle& style);
// Blanks between categories become ", " (the inner blank of a leading "main dish", "side dish",
// "meat loaf" or "ground beef" stays); an empty text is "misc".
std::string MealMasterKeywords(std::string_view categories_line, const CaseStyle& style);

// MRS: header, "TITLE:     " and "KEYWORDS:  " lines from column 12, tear lines "--- " and " --- ".
LineKind ClassifyMrsLine(std::string_view line);
std::string MrsTitle(std::string_view title_line, const CaseStyle& style);
// A comma put in front of every blank.
std::string MrsKeywords(std::string_view keywords_line, const CaseStyle& style);

// OTHER: "---Start" and "---End" matched whole; the line after "---Start" is the title.
LineKind ClassifyOtherLine(std::string_view line);
std::string OtherTitle(std::string_view title_line, const CaseStyle& style);

// Stevens: fifteen percent signs open the box; "%%%%% " holds the title, which loses the last five
// characters of its text (the closing percent signs); "--- " ends the record.
LineKind ClassifyStevensLine(std::string_view line);
// Too short to lose five characters: an empty title.
std::string StevensTitle(std::string_view title_line, const CaseStyle& style);

// Vittles: "=====< RECIPE EXT" header, "    RECIPE NAME: " and "KEY INGREDIENTS: " from column
// 18, "--- " ends the record.
LineKind ClassifyVittlesLine(std::string_view line);
std::string VittlesTitle(std::string_view title_line, const CaseStyle& style);
// At most 69 characters from column 18; the default keyword when nothing is left.
std::string VittlesKeywords(std::string_view key_ingredients_line, const CaseStyle& style);

}  // namespace recipesort
