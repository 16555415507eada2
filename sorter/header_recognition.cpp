// The header tests of the sorting pass, made in their fixed order on the bytes of a line.
#include "sorter/header_recognition.h"

#include <optional>

#include "common/recipe_lines.h"
#include "common/text.h"

namespace recipesort {
namespace {

constexpr std::size_t kLastQuoteColumn = 9;

// In "Recipe Extracted from Meal-Master (tm) v6.14" the version stands this many columns after
// the "R": the point of "6.14" one column further, its two digits after the point two and three.
constexpr std::size_t kVersionOffset =
    std::string_view("Recipe Extracted from Meal-Master (tm) v").size();
constexpr std::size_t kPointOffset = kVersionOffset + 1;
constexpr std::size_t kFirstDigitOffset = kVersionOffset + 2;
constexpr std::size_t kSecondDigitOffset = kVersionOffset + 3;

constexpr std::string_view kMealMaster = "Meal-Master";
constexpr std::size_t kFirstMealMasterColumn = 6;
constexpr std::size_t kLastMealMasterColumn = 69;

constexpr std::string_view kSmallExportHeader = "-begin recipe export-";
constexpr std::size_t kSmallExportRestColumn = 22;
constexpr std::size_t kSmallExportRestLength = 57;

// The first column from 12 to 18 at which "Recipe Ex" stands. Asked of every line outside a
// recipe: each column's "R" is tested before the rest is compared.
std::optional<std::size_t> RecipeExColumn(std::string_view line) {
  for (std::size_t column = kFirstRecipeExColumn; column <= kLastRecipeExColumn; ++column) {
    if (column + kRecipeEx.size() - 1 > line.size()) break;
    if (line[column - 1] == kRecipeEx.front() && HasAt(line, column, kRecipeEx)) return column;
  }
  return std::nullopt;
}

// "Meal-Master" starting in one of its columns: one search of the columns it may fill, not a
// comparison at each column (64 of them for every line of hyphens).
bool HoldsMealMasterName(std::string_view line) {
  const std::string_view columns =
      CharactersFrom(line, kFirstMealMasterColumn,
                     kLastMealMasterColumn - kFirstMealMasterColumn + kMealMaster.size());
  return columns.find(kMealMaster) != std::string_view::npos;
}

// The byte at `column` as a code, or -1 beyond the end of the line (below every character).
int CodeAt(std::string_view line, std::size_t column) {
  if (column == 0 || column > line.size()) return -1;
  return static_cast<unsigned char>(line[column - 1]);
}

HeaderMatch Starts(HeaderOutcome outcome, std::string_view line) {
  return HeaderMatch{outcome, MealMasterVariant::kNone, line, {}};
}
}  // namespace

// "::" may start in column 9 and reach into column 10.
bool IsQuotedLine(std::string_view line) {
  for (std::size_t column = 1; column <= kLastQuoteColumn; ++column) {
    if (HasAt(line, column, ">") || HasAt(line, column, "::")) return true;
  }
  return false;
}

// The characters at +41, +42 and +43 from the "R" are the point and the two digits of the version
// after "(tm) v", as in "6.14": a character above "3" where the point stands, or a first digit
// above "1", is a later version (6.2 and on); a second digit "5" is version 6.15.
MealMasterVariant ExtractedVariant(std::string_view line, std::size_t column) {
  if (CodeAt(line, column + kPointOffset) > '3') return MealMasterVariant::kImportable;
  if (CodeAt(line, column + kFirstDigitOffset) > '1') return MealMasterVariant::kImportable;
  if (CodeAt(line, column + kSecondDigitOffset) == '5') return MealMasterVariant::kVersion615;
  return MealMasterVariant::kVersion614;
}

namespace {

// The header tests after the quotation test, in their order.
HeaderMatch MatchHeader(std::string_view line) {
  if (const std::optional<std::size_t> column = RecipeExColumn(line)) {
    const MealMasterVariant variant = ExtractedVariant(line, *column);
    return HeaderMatch{
        HeaderOutcome::kExtractedMealMaster, variant, VariantInfo(variant).stored_header, {}};
  }
  // Every other header has a fixed first character, one of kHeaderFirstBytes (which
  // MayStartHeader looks for first). Tests of lines that begin alike are made in their fixed
  // order; tests of lines that begin differently exclude each other.
  switch (line.empty() ? '\0' : line.front()) {
    case '-':
      if (BeginsWith(line, "----") && HoldsMealMasterName(line)) {
        return Starts(HeaderOutcome::kImportableMealMaster, kMealMasterImportableHeader);
      }
      if (BeginsWith(line, "-Begin")) return Starts(HeaderOutcome::kPlattero, line);
      if (BeginsWith(line, kSmallExportHeader)) {
        HeaderMatch match = Starts(HeaderOutcome::kPlattero, kBeginMark);
        match.continued = CharactersFrom(line, kSmallExportRestColumn, kSmallExportRestLength);
        return match;
      }
      if (BeginsWith(line, "---Start")) return Starts(HeaderOutcome::kOther, line);
      return {};
    case 'M':
      if (BeginsWith(line, "MMMMM") && HoldsMealMasterName(line)) {
        return Starts(HeaderOutcome::kImportableMealMaster, kMealMasterImportableHeader);
      }
      if (BeginsWith(line, "MRS: MASTER ")) return Starts(HeaderOutcome::kMrs, line);
      return {};
    case ' ':
      if (BeginsWith(line, " -Begin")) return Starts(HeaderOutcome::kPlattero, line);
      if (BeginsWith(line, "    **********")) return Starts(HeaderOutcome::kCompuChef, line);
      if (BeginsWith(line, "     *********")) return {HeaderOutcome::kShiftedCompuChef, {}, {}, {}};
      return {};
    case '=':
      if (BeginsWith(line, "=====< RECIPE ")) return Starts(HeaderOutcome::kVittles, line);
      return {};
    case '%':
      if (BeginsWith(line, "%%%%%%%%%%%%")) return Starts(HeaderOutcome::kStevens, line);
      return {};
    default:
      return {};
  }
}

}  // namespace

// A quoted line starts nothing. The quotation test comes first in the order, but as every test
// only looks at the line, it is made only for a line that some header test matches: most lines
// match none.
HeaderMatch MatchHeaderTests(std::string_view line) {
  HeaderMatch match = MatchHeader(line);
  if (match.outcome != HeaderOutcome::kDrop && IsQuotedLine(line)) match = {};
  return match;
}

bool StartsACapture(std::string_view line) {
  const HeaderOutcome outcome = RecogniseHeader(line).outcome;
  return outcome != HeaderOutcome::kDrop && outcome != HeaderOutcome::kShiftedCompuChef;
}

bool IsMealMasterHeaderTested(std::string_view line) {
  const HeaderOutcome outcome = MatchHeaderTests(line).outcome;
  return outcome == HeaderOutcome::kExtractedMealMaster ||
         outcome == HeaderOutcome::kImportableMealMaster;
}

}  // namespace recipesort
