// The header tests of the sorting pass, made in their fixed order on the bytes of a line.
#include "sorter/header_recognition.h"

#include <algorithm>
#include <optional>

#include "console/recipe_files.h"
#include "console/text.h"

namespace recipesort {
namespace {

constexpr std::size_t kLastQuoteColumn = 9;

constexpr std::string_view kRecipeEx = "Recipe Ex";
constexpr std::size_t kFirstRecipeExColumn = 12;
constexpr std::size_t kLastRecipeExColumn = 18;

constexpr std::string_view kMealMaster = "Meal-Master";
constexpr std::size_t kFirstMealMasterColumn = 6;
constexpr std::size_t kLastMealMasterColumn = 69;

constexpr std::string_view kSmallExportHeader = "-begin recipe export-";
constexpr std::string_view kExportHeader = "-Begin Recipe Export-";
constexpr std::size_t kSmallExportRestColumn = 22;
constexpr std::size_t kSmallExportRestLength = 57;

// The first column from 12 to 18 at which "Recipe Ex" stands.
std::optional<std::size_t> RecipeExColumn(std::string_view line) {
  for (std::size_t column = kFirstRecipeExColumn; column <= kLastRecipeExColumn; ++column) {
    if (HasAt(line, column, kRecipeEx)) return column;
  }
  return std::nullopt;
}

bool HoldsMealMasterName(std::string_view line) {
  for (std::size_t column = kFirstMealMasterColumn; column <= kLastMealMasterColumn; ++column) {
    if (HasAt(line, column, kMealMaster)) return true;
  }
  return false;
}

// The byte at `column` as a code, or -1 beyond the end of the line (below every character).
int CodeAt(std::string_view line, std::size_t column) {
  if (column == 0 || column > line.size()) return -1;
  return static_cast<unsigned char>(line[column - 1]);
}

HeaderMatch Starts(HeaderOutcome outcome, std::string_view line) {
  return HeaderMatch{outcome, MealMasterVariant::kNone, std::string(line)};
}

}  // namespace

bool IsQuotedLine(std::string_view line) {
  // "::" may start in column 9 and reach into column 10.
  const std::string_view start = line.substr(0, kLastQuoteColumn + 1);
  const std::size_t columns = std::min(start.size(), kLastQuoteColumn);
  // Every column is looked at, without a branch for each: most lines hold neither mark.
  bool quoted = false;
  for (std::size_t index = 0; index < columns; ++index) {
    const bool double_colon =
        start[index] == ':' && index + 1 < start.size() && start[index + 1] == ':';
    quoted = quoted || start[index] == '>' || double_colon;
  }
  return quoted;
}

MealMasterVariant ExtractedVariant(std::string_view line, std::size_t column) {
  if (CodeAt(line, column + 41) > '3') return MealMasterVariant::kImportable;
  if (CodeAt(line, column + 42) > '1') return MealMasterVariant::kImportable;
  if (CodeAt(line, column + 43) == '5') return MealMasterVariant::kVersion615;
  return MealMasterVariant::kVersion614;
}

HeaderMatch RecogniseHeader(std::string_view line) {
  if (IsQuotedLine(line)) return {};

  if (const std::optional<std::size_t> column = RecipeExColumn(line)) {
    const MealMasterVariant variant = ExtractedVariant(line, *column);
    return HeaderMatch{HeaderOutcome::kExtractedMealMaster, variant,
                       std::string(VariantInfo(variant).stored_header)};
  }
  // Every other header has a fixed first character. Tests of lines that begin alike are made in
  // their fixed order; tests of lines that begin differently exclude each other.
  switch (line.empty() ? '\0' : line.front()) {
    case '-':
      if (BeginsWith(line, "----") && HoldsMealMasterName(line)) {
        return Starts(HeaderOutcome::kImportableMealMaster, kMealMasterImportableHeader);
      }
      if (BeginsWith(line, "-Begin")) return Starts(HeaderOutcome::kPlattero, line);
      if (BeginsWith(line, kSmallExportHeader)) {
        HeaderMatch match = Starts(HeaderOutcome::kPlattero, kExportHeader);
        match.line.append(CharactersFrom(line, kSmallExportRestColumn, kSmallExportRestLength));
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
      if (BeginsWith(line, "     *********")) return {HeaderOutcome::kShiftedCompuChef, {}, {}};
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

}  // namespace recipesort
