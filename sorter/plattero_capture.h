// Recipes already in the Plattero export form: the capture that gives every record an empty
// second line, its title and keywords in the chosen letter case, and a regular end line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/settings.h"
#include "sorter/capture_cycle.h"

namespace recipesort {

enum class PlatteroLine { kTitle, kKeywords, kTerminator, kOrdinary };

// Says what the line is and rewrites title, keywords and end lines in place: the title in the
// title rule, the keywords in the Plattero keyword rule ("misc" when empty), " -end ", " -End "
// and "-end " lines as "-End Recipe Export-".
PlatteroLine NormalisePlatteroLine(std::string& line, const CaseStyle& style);

// What NormalisePlatteroLine says the line is, and whether it would rewrite it.
struct PlatteroLineCheck {
  PlatteroLine kind;
  bool rewritten;
};
PlatteroLineCheck CheckPlatteroLine(std::string_view line);

// Gathers one record from the header that the cycle was begun with, as CaptureCycle::Run does,
// with title and keywords in `style`.
std::optional<RecipeFault> CapturePlatteroRecipe(CaptureCycle& cycle, const CaseStyle& style);

}  // namespace recipesort
