// The Stevens converter: STEVENS into SS2PLOUT. The percent-sign box becomes the begin line, a
// blank line, the title line and the keyword line "misc"; a "--- " line ends the record.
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

constexpr std::string_view kBoxLine = "%%%%%%%%%%%%%%%";  // fifteen percent signs
constexpr std::string_view kTitleStart = "%%%%% ";
// The title's text starts with the blank after the five percent signs and ends with the five
// percent signs that close the box.
constexpr std::size_t kTitleColumn = 6;
constexpr std::size_t kTitleBack = 5;
constexpr int kLinesDroppedAfterTitle = 1;  // the bottom of the box

constexpr ConverterPlace kStevensPlace = {
    SortedFile::kStevens,
    ConvertedMode::kWrite,
    15,
    "Stevens recipes converted",
    {StartStep::kReadSettings, StartStep::kOpenFiles, StartStep::kShowLabel},
};

}  // namespace

LineKind ClassifyStevensLine(std::string_view line) {
  if (BeginsWith(line, kBoxLine)) return LineKind::kHeader;
  if (BeginsWith(line, kTitleStart)) return LineKind::kTitle;
  if (BeginsWith(line, kTearLine)) return LineKind::kTerminator;
  return LineKind::kOther;
}

std::string StevensTitle(std::string_view title_line, const CaseStyle& style) {
  const std::string_view text = TrimLeadingBlanks(CharactersFrom(title_line, kTitleColumn));
  if (text.size() < kTitleBack) return {};
  return ApplyRule(CaseRule::kTitle, style, TrimBlanks(text.substr(0, text.size() - kTitleBack)));
}

namespace {

bool IsStevensTerminator(std::string_view line) {
  return ClassifyStevensLine(line) == LineKind::kTerminator;
}

// The line after a title line, the bottom of the box, is dropped untested but for the end tests:
// a "--- " line there still ends the record.
LineOutcome HandleStevensLine(RecordCycle& cycle, std::string_view line) {
  switch (ClassifyStevensLine(line)) {
    case LineKind::kHeader:
      cycle.Store(kBeginLine);
      cycle.Store(" ");
      return LineOutcome::kNext;
    case LineKind::kTitle:
      cycle.StoreTitle(StevensTitle(line, cycle.Style()));
      cycle.StoreKeywords(DefaultKeyword(CaseRule::kDefaultKeyword, cycle.Style()));
      return cycle.DropFurtherLines(kLinesDroppedAfterTitle, IsStevensTerminator);
    case LineKind::kTerminator:
      return LineOutcome::kRecordComplete;
    case LineKind::kKeywords:
    case LineKind::kOther:
      break;
  }
  cycle.StoreAsRead();
  return LineOutcome::kNext;
}

}  // namespace

ConverterResult ConvertStevens(ConverterHost& host) {
  return RunRecordCycle(host, kStevensPlace, HandleStevensLine);
}

}  // namespace recipesort
