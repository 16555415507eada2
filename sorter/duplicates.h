// The recipes of a run that occur more than once: a recipe whose text, as written to its sorted
// file, equals another's when the blanks at the ends of lines are not counted is a copy of it.
// Nothing is merged: every copy is sorted as usual, and the groups are only listed, in the file
// DUPLICATES, each copy by its place. A recipe costs one hash and its place, never its text.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "sorter/recipe_origin.h"

namespace recipesort {

// The hash by which copies are told: the lines of `lines` (each followed by CR LF, a LineBlock's
// text) with the blanks at their ends left out. 64 bits: among a million recipes two different
// ones share a hash with a chance of about 1 in 30 million.
std::uint64_t RecipeHash(std::string_view lines);

struct DuplicateFigures {
  std::int64_t groups = 0;  // recipes that occur more than once
  std::int64_t copies = 0;  // the recipes in those groups, every copy counted
};

class Duplicates {
 public:
  // Notes the recipe written, with the place of its header.
  void Note(std::string_view lines, const RecipeOrigin& origin) {
    seen_.push_back({RecipeHash(lines), origin, seen_.size()});
  }

  // Writes DUPLICATES on `channel` when a recipe occurs more than once (the file is not created
  // otherwise): each group as the places of its copies, one a line in the order read, and an
  // empty line after each group; the groups in the order their first copies were read.
  DuplicateFigures Write(ChannelTable& files, Channel channel, std::string_view name);

 private:
  struct Seen {
    std::uint64_t hash;
    RecipeOrigin origin;
    std::size_t order;  // the recipe's place among those written
  };
  std::vector<Seen> seen_;
};

}  // namespace recipesort
