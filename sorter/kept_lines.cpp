// The lines read again after a set-aside recipe.
#include "sorter/kept_lines.h"

namespace recipesort {

std::int64_t KeptLines::ReadAgainFrom(std::size_t from) {
  std::vector<std::string> again(kept_.begin() + static_cast<std::ptrdiff_t>(from),
                                 kept_.begin() + static_cast<std::ptrdiff_t>(count_));
  again.insert(again.end(), again_.begin() + static_cast<std::ptrdiff_t>(next_again_),
               again_.end());
  again_.swap(again);
  next_again_ = 0;
  return first_line_no_ + static_cast<std::int64_t>(from) - 1;
}

}  // namespace recipesort
