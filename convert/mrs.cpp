// The MRS converter: MRS-MAST into MR2PLOUT. The header becomes the begin line, the first title
// line of a record and every keywords line are rewritten in place, and a tear line ends the
// record.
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

// RunRecordCycle passes lines to HandleMrsLine, which classifies each by its opening characters
// and then stores a rewritten line, stores it as read, or reports the record complete. The
// functions that build title and keyword text are pure and take the whole line, label included.
// One flag carries state between lines: ConvertMrs owns it, a title line sets it and a tear line
// clears it.
constexpr std::string_view kHeaderStart = "MRS: MASTER RECIPE SYSTEM";
constexpr std::string_view kTitleStart = "TITLE:     ";
constexpr std::string_view kKeywordsStart = "KEYWORDS:  ";
// Counted from 1: both labels, padding blanks included, are 11 characters long, so their text
// starts at column 12. A label of another length would need its own column.
constexpr std::size_t kTextColumn = 12;

constexpr ConverterPlace kMrsPlace = {
    SortedFile::kMrs,
    ConvertedMode::kWrite,
    11,
    "MRS recipes converted",
    {StartStep::kReadSettings, StartStep::kShowLabel, StartStep::kOpenFiles},
};

}  // namespace

LineKind ClassifyMrsLine(std::string_view line) {
  if (BeginsWith(line, kHeaderStart)) return LineKind::kHeader;
  if (BeginsWith(line, kTitleStart)) return LineKind::kTitle;
  if (BeginsWith(line, kKeywordsStart)) return LineKind::kKeywords;
  if (BeginsWith(line, kTearLine) || BeginsWith(line, kIndentedTearLine)) {
    return LineKind::kTerminator;
  }
  return LineKind::kOther;
}

std::string MrsTitle(std::string_view title_line, const CaseStyle& style) {
  return ApplyRule(CaseRule::kRecordTitle, style,
                   SmallText(CharactersFrom(title_line, kTextColumn)));
}

// The text is made small first and cased last, when the commas are already in. "beef stew pot"
// gains a comma before each of its two blanks and reaches the case rule as "beef, stew, pot".
std::string MrsKeywords(std::string_view keywords_line, const CaseStyle& style) {
  const std::string text = SmallText(CharactersFrom(keywords_line, kTextColumn));
  std::string keywords;
  // The worst case is a text of blanks alone, where each character becomes two.
  keywords.reserve(2 * text.size());
  for (const char character : text) {
    if (character == ' ') keywords += ',';
    keywords += character;
  }
  return ApplyRule(CaseRule::kRecordKeywords, style, keywords);
}

namespace {

// Only the first title line of a record is converted; later ones are copied.
LineOutcome HandleMrsLine(bool& title_converted, RecordCycle& cycle, std::string_view line) {
  switch (ClassifyMrsLine(line)) {
    case LineKind::kHeader:
      cycle.Store(kBeginLine);
      return LineOutcome::kNext;
    case LineKind::kTitle:
      // Leaves the switch, so a repeated title line reaches StoreAsRead below.
      if (title_converted) break;
      title_converted = true;
      cycle.StoreTitle(MrsTitle(line, cycle.Style()));
      return LineOutcome::kNext;
    case LineKind::kKeywords:
      cycle.StoreKeywords(MrsKeywords(line, cycle.Style()));
      return LineOutcome::kNext;
    case LineKind::kTerminator:
      // The flag is cleared here and not at the header; without this, the titles of all later
      // records would be copied unconverted.
      title_converted = false;
      return LineOutcome::kRecordComplete;
    case LineKind::kOther:
      break;
  }
  cycle.StoreAsRead();
  return LineOutcome::kNext;
}

}  // namespace

ConverterResult ConvertMrs(ConverterHost& host) {
  // Declared outside the lambda and captured by reference, so that its value lasts from one line
  // to the next.
  bool title_converted = false;
  return RunRecordCycle(host, kMrsPlace,
                        [&title_converted](RecordCycle& cycle, std::string_view line) {
                          return HandleMrsLine(title_converted, cycle, line);
                        });
}

}  // namespace recipesort
