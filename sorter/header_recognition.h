// Decides, for a line read outside any recipe, whether it starts a recipe, of which kind, and
// with which line the capture begins.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "common/text.h"
#include "sorter/recipe_kinds.h"

namespace recipesort {

enum class HeaderOutcome {
  kDrop,                  // a quoted line, or no header
  kPlattero,              // "-Begin" or " -Begin", or the rewritten small-letter form
  kCompuChef,             // "    **********"
  kShiftedCompuChef,      // "     *********": the recipe stands one column too far right
  kMrs,                   // "MRS: MASTER "
  kVittles,               // "=====< RECIPE "
  kOther,                 // "---Start"
  kStevens,               // twelve percent signs
  kExtractedMealMaster,   // "Recipe Ex" in columns 12 to 18, with its variant
  kImportableMealMaster,  // the later form: "----" or "MMMMM" and "Meal-Master"
};

// The first line of the capture (maybe rewritten) is `line` followed by `continued`; both are
// empty when none starts. They view the line tested or the program's constant texts, so a match
// is only good until the next read.
struct HeaderMatch {
  HeaderOutcome outcome = HeaderOutcome::kDrop;
  MealMasterVariant variant = MealMasterVariant::kNone;  // for kExtractedMealMaster
  std::string_view line;
  std::string_view continued;
};

// The header tests look at no byte beyond this column: the last place "Meal-Master" may end.
inline constexpr std::size_t kHeaderTestColumns = 80;

// The first bytes of the headers that begin at column 1: every header but the extracted
// Meal-Master one begins with one of these.
inline constexpr std::string_view kHeaderFirstBytes = "-M =%";
// The same as a table by byte, for the test of every line.
inline constexpr std::array<bool, 256> kIsHeaderFirstByte = [] {
  std::array<bool, 256> table{};
  for (const char byte : kHeaderFirstBytes) table[static_cast<unsigned char>(byte)] = true;
  return table;
}();
// The extracted Meal-Master header: "Recipe Ex" starting in one of these columns.
inline constexpr std::string_view kRecipeEx = "Recipe Ex";
inline constexpr std::size_t kFirstRecipeExColumn = 12;
inline constexpr std::size_t kLastRecipeExColumn = 18;

// False for a line that holds no "R" where "Recipe Ex" may start: the eight bytes from column 12
// are looked at in one word, which takes column 19 in too.
inline bool MayHoldRecipeEx(std::string_view line) {
  return line.size() >= kFirstRecipeExColumn + kRecipeEx.size() - 1 &&
         EightBytesHold(line.data() + kFirstRecipeExColumn - 1, kRecipeEx.front());
}
// False for a line that no header test can match: it begins with none of kHeaderFirstBytes and
// MayHoldRecipeEx is false. Most lines outside a recipe are dropped here, inline,
// before the tests: 6.2% fewer instructions in the sorting pass on the mixed capture, 1.1% on the
// archive (callgrind).
inline bool MayStartHeader(std::string_view line) {
  if (line.empty()) return false;
  if (kIsHeaderFirstByte[static_cast<unsigned char>(line.front())]) return true;
  return MayHoldRecipeEx(line);
}

// Makes the header tests in their fixed order; the first that holds decides. For a line that
// MayStartHeader.
HeaderMatch MatchHeaderTests(std::string_view line);

// Makes the header tests in their fixed order; the first that holds decides.
inline HeaderMatch RecogniseHeader(std::string_view line) {
  if (!MayStartHeader(line)) return {};
  return MatchHeaderTests(line);
}

// True when `line` would start a capture outside a recipe. A shifted CompuChef header starts
// none: outside a recipe it is a fault of its own.
bool StartsACapture(std::string_view line);

// The first bytes of the later Meal-Master header: "----" or "MMMMM".
inline constexpr std::string_view kImportableHeaderFirstBytes = "-M";

// True when `line` is the header of a Meal-Master recipe of either form. Asked of every line of
// an extracted Meal-Master recipe with --keep-going, where most lines begin with a blank: a line
// that begins with neither first byte of the later form and holds no "R" where "Recipe Ex" may
// start is none, found inline: 3.7% fewer instructions in a whole run with the option on the
// 50 MB archive, 8.1% on the real-shaped capture (callgrind).
// IsMealMasterHeader by the header tests, for a line that the inline test passes.
bool IsMealMasterHeaderTested(std::string_view line);
inline bool IsMealMasterHeader(std::string_view line) {
  if (line.empty()) return false;
  if (line.front() != kImportableHeaderFirstBytes[0] &&
      line.front() != kImportableHeaderFirstBytes[1] && !MayHoldRecipeEx(line)) {
    return false;
  }
  return IsMealMasterHeaderTested(line);
}

// True when the capture begins with the tested line itself (not a text of the program's own),
// so that a line read only in part must be read whole.
inline bool BeginsWithTestedLine(const HeaderMatch& match, std::string_view line) {
  return match.line.data() == line.data();
}

// True when a ">" stands in columns 1 to 9 or "::" starts in one of them.
bool IsQuotedLine(std::string_view line);

// The variant chosen by the version characters of a "Recipe Extracted" header whose "Recipe Ex"
// starts at `column`.
MealMasterVariant ExtractedVariant(std::string_view line, std::size_t column);

}  // namespace recipesort
