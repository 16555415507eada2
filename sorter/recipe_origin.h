// Where a recipe of the run was read: the capture's name and the line of its header there, and
// how a message names such a place. A run of many captures names the capture with every line
// number; a run of one names the line alone, as it always has.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace recipesort {

struct RecipeOrigin {
  std::string_view capture;  // the capture's name as the run lists it; it outlives the pass
  std::int64_t line_no = 0;  // the line in that capture, counted from 1
};

// "BEEF.TXT:3888", the form of a place in every message and in DUPLICATES.
inline std::string PlaceText(const RecipeOrigin& origin) {
  std::string text(origin.capture);
  return text.append(":").append(std::to_string(origin.line_no));
}

}  // namespace recipesort
