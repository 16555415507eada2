// The Vittles converter: VITTLES into VT2PLOUT. The header and the three lines after it become the
// begin line and an empty line, the recipe name the title line, the key ingredients the keywords
// line (and an empty line), and a "--- " line ends the record, also among those three lines.
#include <cstddef>
#include <string>
#include <string_view>

#include "common/recipe_files.h"
#include "common/recipe_lines.h"
#include "common/text.h"
#include "convert/converters.h"
#include "convert/line_rules.h"

namespace recipesort {
namespace {

constexpr std::string_view kHeaderStart = "=====< RECIPE EXT";
constexpr std::string_view kTitleStart = "    RECIPE NAME: ";
constexpr std::string_view kKeywordsStart = "KEY INGREDIENTS: ";
constexpr std::size_t kTextColumn = 18;
constexpr std::size_t kKeywordsWidth = 69;  // columns 18 to 86
constexpr int kLinesDroppedAfterHeader = 3;

constexpr ConverterPlace kVittlesPlace = {
    SortedFile::kVittles,
    ConvertedMode::kWrite,
    17,
    "Vittles recipes converted",
    {StartStep::kReadSettings, StartStep::kShowLabel, StartStep::kOpenFiles},
};

}  // namespace

LineKind ClassifyVittlesLine(std::string_view line) {
  if (BeginsWith(line, kHeaderStart)) return LineKind::kHeader;
  if (BeginsWith(line, kTitleStart)) return LineKind::kTitle;
  if (BeginsWith(line, kKeywordsStart)) return LineKind::kKeywords;
  if (BeginsWith(line, kTearLine)) return LineKind::kTerminator;
  return LineKind::kOther;
}

std::string VittlesTitle(std::string_view title_line, const CaseStyle& style) {
  return ApplyRule(CaseRule::kTitle, style, TrimBlanks(CharactersFrom(title_line, kTextColumn)));
}

std::string VittlesKeywords(std::string_view key_ingredients_line, const CaseStyle& style) {
  const std::string text =
      SmallText(CharactersFrom(key_ingredients_line, kTextColumn, kKeywordsWidth));
  if (text.empty()) return DefaultKeyword(CaseRule::kDefaultKeyword, style);
  return ApplyRule(CaseRule::kRecordKeywords, style, text);
}

namespace {

bool IsVittlesTerminator(std::string_view line) {
  return ClassifyVittlesLine(line) == LineKind::kTerminator;
}

// The header gives the begin line and the empty line; the three lines after it are dropped
// untested but for the end tests, so that a recipe of fewer lines still ends at its own "--- ".
LineOutcome HandleVittlesLine(RecordCycle& cycle, std::string_view line) {
  switch (ClassifyVittlesLine(line)) {
    case LineKind::kHeader:
      cycle.Store(kBeginLine);
      cycle.Store("");
      return cycle.DropFurtherLines(kLinesDroppedAfterHeader, IsVittlesTerminator);
    case LineKind::kTitle:
      cycle.StoreTitle(VittlesTitle(line, cycle.Style()));
      return LineOutcome::kNext;
    case LineKind::kKeywords:
      cycle.StoreKeywords(VittlesKeywords(line, cycle.Style()));
      cycle.Store("");
      return LineOutcome::kNext;
    case LineKind::kTerminator:
      return LineOutcome::kRecordComplete;
    case LineKind::kOther:
      break;
  }
  cycle.StoreAsRead();
  return LineOutcome::kNext;
}

}  // namespace

ConverterResult ConvertVittles(ConverterHost& host) {
  return RunRecordCycle(host, kVittlesPlace, HandleVittlesLine);
}

}  // namespace recipesort
