// The CompuChef converter: COMPCHEF into CC2PLOUT. The star line opens a record (once), the title
// is cut from its star box, the three category fields become the keywords, and the "Recipe Via
// Compu-Chef" line ends the record, also among the two lines dropped after the title.
#include <array>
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

constexpr std::string_view kStarLine = "    ***********";
constexpr std::string_view kTitleStart = "    ***** ";
constexpr std::string_view kCategoriesStart = "    Categories: ";
constexpr std::string_view kEndStart = "    *** Recipe Via Compu-Chef";

// The title stands between the first 10 and the last 6 characters of its line.
constexpr std::size_t kTitleFront = 10;
constexpr std::size_t kTitleBack = 6;

struct CategoryField {
  std::size_t column;
  std::size_t width;
};
constexpr std::array<CategoryField, 3> kCategoryFields = {{{17, 16}, {33, 16}, {49, 15}}};

// After a title line, the closing star line and the empty line below it are read and dropped.
// An end line among them still ends the record.
constexpr int kLinesDroppedAfterTitle = 2;

constexpr ConverterPlace kCompuChefPlace = {
    SortedFile::kCompuChef,
    ConvertedMode::kWrite,
    5,
    "CompuChef recipes converted",
    {StartStep::kReadSettings, StartStep::kOpenFiles, StartStep::kShowLabel},
};

}  // namespace

LineKind ClassifyCompuChefLine(std::string_view line) {
  if (BeginsWith(line, kStarLine)) return LineKind::kHeader;
  if (BeginsWith(line, kTitleStart)) return LineKind::kTitle;
  if (BeginsWith(line, kCategoriesStart)) return LineKind::kKeywords;
  if (BeginsWith(line, kEndStart)) return LineKind::kTerminator;
  return LineKind::kOther;
}

std::string CompuChefTitle(std::string_view title_line, const CaseStyle& style) {
  if (title_line.size() < kTitleFront + kTitleBack) return {};
  const std::string_view text =
      title_line.substr(kTitleFront, title_line.size() - kTitleFront - kTitleBack);
  return ApplyRule(CaseRule::kRecordTitle, style, TrimBlanks(text));
}

std::string CompuChefKeywords(std::string_view categories_line, const CaseStyle& style) {
  std::array<std::string, kCategoryFields.size()> fields;
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const CategoryField& field = kCategoryFields[index];
    fields[index] =
        LowerCase(TrimTrailingBlanks(CharactersFrom(categories_line, field.column, field.width)));
  }
  // An empty field ends the list: nothing after it counts.
  std::size_t category_count = 0;
  while (category_count < fields.size() && !fields[category_count].empty()) ++category_count;
  if (category_count == 0) return DefaultKeyword(CaseRule::kDefaultKeyword, style);

  std::string keywords;
  for (std::size_t index = 0; index < category_count; ++index) {
    if (index > 0) keywords += ", ";
    keywords += ApplyRule(CaseRule::kCategory, style, fields[index]);
  }
  return keywords;
}

namespace {

bool IsCompuChefTerminator(std::string_view line) {
  return ClassifyCompuChefLine(line) == LineKind::kTerminator;
}

// The open-record flag is set by the star line that opens a record and cleared by its end line,
// wherever that stands; a star line while it is set is dropped.
LineOutcome HandleCompuChefLine(bool& record_open, RecordCycle& cycle, std::string_view line) {
  switch (ClassifyCompuChefLine(line)) {
    case LineKind::kHeader:
      if (!record_open) {
        cycle.Store(kBeginLine);
        record_open = true;
        cycle.Store(" ");
      }
      return LineOutcome::kNext;
    case LineKind::kTitle: {
      cycle.StoreTitle(CompuChefTitle(line, cycle.Style()));
      const LineOutcome outcome =
          cycle.DropFurtherLines(kLinesDroppedAfterTitle, IsCompuChefTerminator);
      if (outcome == LineOutcome::kRecordComplete) record_open = false;
      return outcome;
    }
    case LineKind::kKeywords:
      cycle.StoreKeywords(CompuChefKeywords(line, cycle.Style()));
      return LineOutcome::kNext;
    case LineKind::kTerminator:
      record_open = false;
      return LineOutcome::kRecordComplete;
    case LineKind::kOther:
      break;
  }
  cycle.StoreAsRead();
  return LineOutcome::kNext;
}

}  // namespace

ConverterResult ConvertCompuChef(ConverterHost& host) {
  bool record_open = false;
  return RunRecordCycle(host, kCompuChefPlace,
                        [&record_open](RecordCycle& cycle, std::string_view line) {
                          return HandleCompuChefLine(record_open, cycle, line);
                        });
}

}  // namespace recipesort
