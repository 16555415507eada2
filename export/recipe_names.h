// Names of the exported recipes: unique within the run, also once letter case, accents and
// punctuation are folded away (recipe managers key recipes by such a slug, and same-named
// recipes collapse there), and the folder name made from each: no "/", "\", NUL or control
// character, never "." or "..", never hidden, at most 200 bytes cut at a character's end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "common/finished_record.h"

namespace recipesort {

inline constexpr std::size_t kLongestFolderName = 200;
inline constexpr std::string_view kUntitled = "Untitled";

struct RecipeName {
  std::string name;    // the recipe's "name"
  std::string folder;  // its folder in DIR and in the zip
};

// The name with letter case, accents and punctuation folded away: small ASCII letters and digits,
// Latin letters with accents as their base letters, other letters as they are.
std::string FoldName(std::string_view name);

// The folder name made from a name, at most `max_bytes` bytes.
std::string FolderNameOf(std::string_view name, std::size_t max_bytes = kLongestFolderName);

class RecipeNames {
 public:
  // Keeps `name` from every recipe's folder, for the files that stand beside the folders.
  void Reserve(std::string_view name);

  // The recipe's name: its title, or "Untitled" and where it came from; with " (2)", " (3)" and
  // so on when an earlier recipe's name folds to the same.
  RecipeName Claim(std::string_view title, const RecordOrigin& origin);

 private:
  bool Take(std::string_view folder);

  // Hashes of the folded folder names taken: equal names always meet, and two names whose
  // hashes meet by chance only cost one of them a number.
  std::unordered_set<std::uint64_t> taken_;
  std::unordered_map<std::uint64_t, int> next_number_;  // by the folded name without a number
};

}  // namespace recipesort
