// The two Meal-Master converters: IMPORT.MMF (the importable form) and then MEALMAST (the
// extracted form), both appended to MM2PLOUT. They share every rule but their start lines: the
// start line and the line after it open a record, the title loses everything from its first plus
// sign, the categories become comma-separated keywords, and 79 or 77 hyphens end the record (also
// right after the start line).
// Title and categories lines are known by their label after any leading blanks, as real files
// indent them in more than one way; the line right after the start line is converted too when it
// is one of them, as several exporters put the title there.
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "common/recipe_files.h"
#include "common/recipe_lines.h"
#include "common/text.h"
#include "convert/converters.h"
#include "convert/line_rules.h"
#include "platform/names.h"

namespace recipesort {
namespace {

// The labels of Meal-Master's own title and categories lines (the record's "Title: " line is
// another text that happens to be spelt alike).
constexpr std::string_view kTitleLabel = "Title: ";
constexpr std::string_view kCategoriesLabel = "Categories: ";
constexpr std::size_t kLongEndLength = 79;
constexpr std::size_t kShortEndLength = 77;

// A category text that begins with one of these keeps the blank inside it.
constexpr std::array<std::string_view, 4> kSpecialCategories = {"main dish", "side dish",
                                                                "meat loaf", "ground beef"};

constexpr StartOrder kMealMasterStartOrder = {StartStep::kReadSettings, StartStep::kOpenFiles,
                                              StartStep::kShowLabel};

constexpr ConverterPlace kImportablePlace = {
    SortedFile::kImportableMealMaster, ConvertedMode::kAppend, 7,
    "MealMaster Recipes 6.2 & ABOVE",  kMealMasterStartOrder,
};

constexpr ConverterPlace kExtractedPlace = {
    SortedFile::kMealMaster, ConvertedMode::kAppend, 9, "MealMaster Recipes LESS than 6.2",
    kMealMasterStartOrder,
};

bool IsHyphenLine(std::string_view line) {
  return (line.size() == kLongEndLength || line.size() == kShortEndLength) &&
         LeadingRun(line, '-') == line.size();
}

// What follows `label` in a line that begins with it after its leading blanks; nothing for any
// other line.
std::string_view TextAfterLabel(std::string_view line, std::string_view label) {
  const std::string_view text = TrimLeadingBlanks(line);
  return BeginsWith(text, label) ? text.substr(label.size()) : std::string_view{};
}

// The tests after the start line, the same for both forms. No line passes more than one, so the
// cheapest comes first, and each label is compared only after its first letter. Inline in the
// line handlers: a call for every line costs 2.4% more instructions of a run on the 5 MB
// archive (callgrind).
inline LineKind ClassifyMealMasterBodyLine(std::string_view line) {
  if (IsHyphenLine(line)) return LineKind::kTerminator;
  const std::string_view text = TrimLeadingBlanks(line);
  switch (text.empty() ? '\0' : text.front()) {
    case kTitleLabel.front():
      return BeginsWith(text, kTitleLabel) ? LineKind::kTitle : LineKind::kOther;
    case kCategoriesLabel.front():
      return BeginsWith(text, kCategoriesLabel) ? LineKind::kKeywords : LineKind::kOther;
    default:
      return LineKind::kOther;
  }
}

// The 0-based position from which blanks separate categories: the last letter of a leading
// special category, so that only its inner blank survives. Letters are compared as small ones.
std::size_t ProtectedStart(std::string_view text) {
  for (const std::string_view special : kSpecialCategories) {
    if (text.size() >= special.size() &&
        std::equal(special.begin(), special.end(), text.begin(),
                   [](char small, char byte) { return small == SmallOf(byte); })) {
      return special.size() - 1;
    }
  }
  return 0;
}

// The text of a title line before casing: what follows the label, blanks removed at both ends,
// cut before its first plus sign.
std::string_view TitleText(std::string_view title_line) {
  const std::string_view text = TrimBlanks(TextAfterLabel(title_line, kTitleLabel));
  return text.substr(0, text.find('+'));
}

// The categories of a categories line: what follows the label, blanks removed at both ends; an
// empty text is "misc".
std::string_view CategoriesText(std::string_view categories_line) {
  const std::string_view text = TrimBlanks(TextAfterLabel(categories_line, kCategoriesLabel));
  return text.empty() ? kMiscKeyword : text;
}

// Room for every character of the categories to become ", ".
std::size_t MostKeywordBytes(std::string_view categories) {
  return 2 * categories.size();
}

// Writes the keywords of `categories` before casing to `out`, which has room for
// MostKeywordBytes; their length. The separators are put in first and the letters cased after:
// casing leaves the commas and blanks as they are, and a letter after ", " is cased as one after
// a blank.
std::size_t WriteKeywords(std::string_view categories, char* out) {
  const std::size_t protected_start = ProtectedStart(categories);
  std::size_t length = 0;
  for (std::size_t index = 0; index < categories.size(); ++index) {
    const char character = categories[index];
    if (character == ',' || (character == ' ' && index >= protected_start)) {
      out[length++] = ',';
      out[length++] = ' ';
    } else {
      out[length++] = character;
    }
  }
  return length;
}

}  // namespace

LineKind ClassifyImportableMealMasterLine(std::string_view line) {
  if (line == kMealMasterImportableHeader) return LineKind::kHeader;
  return ClassifyMealMasterBodyLine(line);
}

LineKind ClassifyExtractedMealMasterLine(std::string_view line) {
  if (line == kMealMasterV615Header || line == kMealMasterV614Header) return LineKind::kHeader;
  return ClassifyMealMasterBodyLine(line);
}

std::string MealMasterTitle(std::string_view title_line, const CaseStyle& style) {
  return ApplyRule(CaseRule::kRecordTitle, style, TitleText(title_line));
}

std::string MealMasterKeywords(std::string_view categories_line, const CaseStyle& style) {
  const std::string_view categories = CategoriesText(categories_line);
  std::string keywords(MostKeywordBytes(categories), ' ');
  keywords.resize(WriteKeywords(categories, keywords.data()));
  ApplyCaseInPlace(CaseFor(CaseRule::kRecordKeywords, style), keywords);
  return keywords;
}

namespace {

// A title line becomes the record's title line, a categories line its keywords line.
// Both are cased as they are stored, as MealMasterTitle and MealMasterKeywords case them.
void StoreTitleOrKeywords(LineKind kind, RecordCycle& cycle, std::string_view line) {
  if (kind == LineKind::kTitle) {
    cycle.StoreTitleInCase(TitleText(line));
  } else {
    const std::string_view categories = CategoriesText(line);
    cycle.StoreKeywordsInCase(MostKeywordBytes(categories),
                              [categories](char* out) { return WriteKeywords(categories, out); });
  }
}

// The line right after a start line: a title or categories line is converted, an end line closes
// the record, so that a recipe of its start line alone stays one record, and any other line (even
// another start line) is copied as it is.
LineOutcome StoreSecondLine(RecordCycle& cycle, std::string_view second_line) {
  const LineKind kind = ClassifyMealMasterBodyLine(second_line);
  switch (kind) {
    case LineKind::kTitle:
    case LineKind::kKeywords:
      StoreTitleOrKeywords(kind, cycle, second_line);
      return LineOutcome::kNext;
    case LineKind::kTerminator:
      return LineOutcome::kRecordComplete;
    case LineKind::kHeader:
    case LineKind::kOther:
      break;
  }
  cycle.Store(second_line);
  return LineOutcome::kNext;
}

// The start line becomes the begin line and takes the line after it along, unless the sorted file
// ends after that line, which ends the converter.
LineOutcome HandleRewrittenLine(LineKind kind, RecordCycle& cycle, std::string_view line) {
  switch (kind) {
    case LineKind::kHeader:
      cycle.Store(kBeginLine);
      if (!cycle.ReadFurtherLine()) return LineOutcome::kConverterEnds;
      return StoreSecondLine(cycle, cycle.FurtherLine());
    case LineKind::kTitle:
    case LineKind::kKeywords:
      StoreTitleOrKeywords(kind, cycle, line);
      return LineOutcome::kNext;
    case LineKind::kTerminator:
      return LineOutcome::kRecordComplete;
    case LineKind::kOther:
      break;
  }
  cycle.StoreAsRead();
  return LineOutcome::kNext;
}

// Most lines are stored as read.
LineOutcome HandleMealMasterLine(LineKind kind, RecordCycle& cycle, std::string_view line) {
  if (kind != LineKind::kOther) return HandleRewrittenLine(kind, cycle, line);
  cycle.StoreAsRead();
  return LineOutcome::kNext;
}

}  // namespace

ConverterResult ConvertMealMasterImportable(ConverterHost& host) {
  return RunRecordCycle(host, kImportablePlace, [](RecordCycle& cycle, std::string_view line) {
    return HandleMealMasterLine(ClassifyImportableMealMasterLine(line), cycle, line);
  });
}

ConverterResult ConvertMealMasterExtracted(ConverterHost& host) {
  return RunRecordCycle(host, kExtractedPlace, [](RecordCycle& cycle, std::string_view line) {
    return HandleMealMasterLine(ClassifyExtractedMealMasterLine(line), cycle, line);
  });
}

}  // namespace recipesort
