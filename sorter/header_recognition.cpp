// The header tests of the sorting pass, made in their fixed order on the bytes of a line.
#include "sorter/header_recognition.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "common/recipe_files.h"
#include "common/text.h"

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

// The eight bytes of `line` from `index` on, the first in the lowest byte of the word; the line
// must reach that far.
std::uint64_t WordAt(std::string_view line, std::size_t index) {
  std::uint64_t word = 0;
  std::memcpy(&word, line.data() + index, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// The high bit of every byte of `word` that equals `byte`, and no other bit.
std::uint64_t BytesEqualTo(std::uint64_t word, char byte) {
  constexpr std::uint64_t kOnes = ~std::uint64_t{0} / 0xFF;
  constexpr std::uint64_t kLowBits = kOnes * 0x7F;
  const std::uint64_t zeros = word ^ (kOnes * static_cast<unsigned char>(byte));
  return ~(((zeros & kLowBits) + kLowBits) | zeros | kLowBits);
}

// True when `literal` stands in `line` from the (0-based) index on.
bool StandsAt(std::string_view line, std::size_t index, std::string_view literal) {
  return line.compare(index, literal.size(), literal) == 0;
}

// The first column from 12 to 18 at which "Recipe Ex" stands. The seven columns where it could
// start are looked at as one word for its "R": most lines hold none there.
std::optional<std::size_t> RecipeExColumn(std::string_view line) {
  constexpr std::size_t kFirstIndex = kFirstRecipeExColumn - 1;
  constexpr std::size_t kStarts = kLastRecipeExColumn - kFirstRecipeExColumn + 1;
  static_assert(kStarts < sizeof(std::uint64_t));
  // A line long enough to hold it at column 12 holds the whole word.
  static_assert(kRecipeEx.size() >= sizeof(std::uint64_t));
  if (line.size() < kFirstIndex + kRecipeEx.size()) return std::nullopt;
  constexpr std::uint64_t kStartBytes = (std::uint64_t{1} << (8 * kStarts)) - 1;
  for (std::uint64_t marks =
           BytesEqualTo(WordAt(line, kFirstIndex), kRecipeEx.front()) & kStartBytes;
       marks != 0; marks &= marks - 1) {
    const std::size_t index = kFirstIndex + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    if (index + kRecipeEx.size() <= line.size() && StandsAt(line, index, kRecipeEx)) {
      return index + 1;
    }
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
  return HeaderMatch{outcome, MealMasterVariant::kNone, line, {}};
}
}  // namespace

bool IsQuotedLine(std::string_view line) {
  // "::" may start in column 9 and reach into column 10.
  if (line.size() > kLastQuoteColumn) {
    // Columns 1 to 8 as one word, looked at all at once: most lines hold neither mark.
    const std::uint64_t word = WordAt(line, 0);
    const std::uint64_t colons = BytesEqualTo(word, ':');
    if (BytesEqualTo(word, '>') != 0 || (colons & (colons >> 8)) != 0) return true;
    const char ninth = line[8];
    return ninth == '>' || (ninth == ':' && (line[7] == ':' || line[9] == ':'));
  }
  const std::size_t columns = std::min(line.size(), kLastQuoteColumn);
  for (std::size_t index = 0; index < columns; ++index) {
    if (line[index] == '>') return true;
    if (line[index] == ':' && index + 1 < line.size() && line[index + 1] == ':') return true;
  }
  return false;
}

MealMasterVariant ExtractedVariant(std::string_view line, std::size_t column) {
  if (CodeAt(line, column + 41) > '3') return MealMasterVariant::kImportable;
  if (CodeAt(line, column + 42) > '1') return MealMasterVariant::kImportable;
  if (CodeAt(line, column + 43) == '5') return MealMasterVariant::kVersion615;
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
HeaderMatch RecogniseHeader(std::string_view line) {
  HeaderMatch match = MatchHeader(line);
  if (match.outcome != HeaderOutcome::kDrop && IsQuotedLine(line)) return {};
  return match;
}

}  // namespace recipesort
