// The OTHER converter: OTHER into OT2PLOUT. A "---Start" line opens a record and the line after it
// is its title; every record gets the one keyword "misc"; a "---End" line ends the record. Both
// frame lines must be exactly that, nothing before or after.
#include <string>
#include <string_view>

#include "common/recipe_files.h"
#include "common/recipe_lines.h"
#include "common/text.h"
#include "convert/converters.h"
#include "convert/line_rules.h"

namespace recipesort {
namespace {

constexpr std::string_view kFrameStartLine = "---Start";
constexpr std::string_view kFrameEndLine = "---End";

constexpr ConverterPlace kOtherPlace = {
    SortedFile::kOther,
    ConvertedMode::kWrite,
    13,
    "OTHER recipes converted",
    {StartStep::kOpenFiles, StartStep::kShowLabel, StartStep::kReadSettings},
};

}  // namespace

LineKind ClassifyOtherLine(std::string_view line) {
  if (line == kFrameStartLine) return LineKind::kHeader;
  if (line == kFrameEndLine) return LineKind::kTerminator;
  return LineKind::kOther;
}

std::string OtherTitle(std::string_view title_line, const CaseStyle& style) {
  return ApplyRule(CaseRule::kTitle, style, TrimBlanks(title_line));
}

namespace {

// The line after "---Start" is used only as the title, once the end tests have passed it: a
// "---End" there closes the record with an empty title, and the end of the sorted file ends the
// converter.
LineOutcome HandleOtherLine(RecordCycle& cycle, std::string_view line) {
  switch (ClassifyOtherLine(line)) {
    case LineKind::kHeader: {
      cycle.Store(kBeginLine);
      cycle.Store(" ");
      if (!cycle.ReadFurtherLine()) return LineOutcome::kConverterEnds;
      const std::string_view title_line = cycle.FurtherLine();
      const bool closes = ClassifyOtherLine(title_line) == LineKind::kTerminator;
      cycle.StoreTitle(closes ? std::string() : OtherTitle(title_line, cycle.Style()));
      cycle.StoreKeywords(DefaultKeyword(CaseRule::kOtherKeyword, cycle.Style()));
      return closes ? LineOutcome::kRecordComplete : LineOutcome::kNext;
    }
    case LineKind::kTerminator:
      return LineOutcome::kRecordComplete;
    case LineKind::kTitle:
    case LineKind::kKeywords:
    case LineKind::kOther:
      break;
  }
  cycle.StoreAsRead();
  return LineOutcome::kNext;
}

}  // namespace

ConverterResult ConvertOther(ConverterHost& host) {
  return RunRecordCycle(host, kOtherPlace, HandleOtherLine);
}

}  // namespace recipesort
