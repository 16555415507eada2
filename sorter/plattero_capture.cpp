// The Plattero-kind capture and its normalisation of title, keywords and end lines.
#include "sorter/plattero_capture.h"

#include <optional>
#include <string_view>

#include "common/recipe_lines.h"
#include "common/text.h"

namespace recipesort {
namespace {

constexpr std::size_t kTitleColumn = 7;
constexpr std::size_t kTitleLength = 72;  // columns 7 to 78
constexpr std::size_t kKeywordsColumn = 10;
constexpr std::size_t kKeywordsLength = 69;  // columns 10 to 78

}  // namespace

// Each start has a fixed first character, so a line is compared only with the starts of its own.
PlatteroLineCheck CheckPlatteroLine(std::string_view line) {
  switch (line.empty() ? '\0' : line.front()) {
    case 't':
    case 'T':
      if (BeginsWith(line, "title:") || BeginsWith(line, "Title:")) {
        return {PlatteroLine::kTitle, true};
      }
      break;
    case 'k':
    case 'K':
      if (BeginsWith(line, "keywords:") || BeginsWith(line, "Keywords:")) {
        return {PlatteroLine::kKeywords, true};
      }
      break;
    case '-':
      if (BeginsWith(line, "-End")) return {PlatteroLine::kTerminator, false};
      if (BeginsWith(line, "-end ")) return {PlatteroLine::kTerminator, true};
      break;
    case ' ':
      if (BeginsWith(line, " -end ") || BeginsWith(line, " -End ")) {
        return {PlatteroLine::kTerminator, true};
      }
      break;
    default:
      break;
  }
  return {PlatteroLine::kOrdinary, false};
}

PlatteroLine NormalisePlatteroLine(std::string& line, const CaseStyle& style) {
  const PlatteroLineCheck check = CheckPlatteroLine(line);
  if (!check.rewritten) return check.kind;
  switch (check.kind) {
    case PlatteroLine::kTitle: {
      const std::string text = ApplyRule(
          CaseRule::kTitle, style, TrimBlanks(CharactersFrom(line, kTitleColumn, kTitleLength)));
      line.assign(kTitlePrefix).append(text);
      break;
    }
    case PlatteroLine::kKeywords: {
      std::string text = SmallText(CharactersFrom(line, kKeywordsColumn, kKeywordsLength));
      if (text.empty()) text = kMiscKeyword;
      line.assign(kKeywordsPrefix).append(ApplyRule(CaseRule::kPlatteroKeywords, style, text));
      break;
    }
    case PlatteroLine::kTerminator:
      line.assign(kEndLine);
      break;
    case PlatteroLine::kOrdinary:
      break;
  }
  return check.kind;
}

// Lines that are not rewritten are stored straight from the input's buffer; a rewritten one is
// repaired in the cycle's own room.
std::optional<RecipeFault> CapturePlatteroRecipe(CaptureCycle& cycle, const CaseStyle& style) {
  const RecipeKindInfo& info = KindInfo(RecipeKind::kPlattero);
  const CaptureKind capture{RecipeKind::kPlattero,
                            info.colour,
                            ColourTime::kAtHeader,
                            info.sorted_file,
                            RecipeEnd::kBlankAboveTerminator,
                            false,
                            0};
  return cycle.Run(capture, [&cycle, &style](std::string_view& line) {
    const PlatteroLineCheck check = CheckPlatteroLine(line);
    if (check.rewritten) {
      cycle.Repair(line, [&style](std::string& copy) { NormalisePlatteroLine(copy, style); });
    }
    if (check.kind == PlatteroLine::kTerminator) return LineVerdict::kTerminator;
    // The second line of a record is empty: a longer line moves down to the third slot and is
    // judged again there.
    if (cycle.NextSlot() == 2 && line.size() > 1) return LineVerdict::kEmptyLineFirst;
    return LineVerdict::kStore;
  });
}

}  // namespace recipesort
