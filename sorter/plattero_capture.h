// Recipes already in the Plattero export form: the capture that gives every record an empty
// second line, its title and keywords in the chosen letter case, and a regular end line.
#pragma once

#include <string>
#include <string_view>

#include "common/settings.h"
#include "sorter/sorting_state.h"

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

// Gathers one record from the header in `pass.line`, as CaptureRecipe does.
void CapturePlatteroRecipe(SortingPass& pass);

}  // namespace recipesort
