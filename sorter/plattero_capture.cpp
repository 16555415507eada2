// The Plattero-kind capture and its normalisation of title, keywords and end lines.
#include "sorter/plattero_capture.h"

#include <string_view>

#include "console/text.h"
#include "sorter/capture.h"
#include "sorter/error_screens.h"

namespace recipesort {
namespace {

constexpr std::size_t kTitleColumn = 7;
constexpr std::size_t kTitleLength = 72;  // columns 7 to 78
constexpr std::size_t kKeywordsColumn = 10;
constexpr std::size_t kKeywordsLength = 69;  // columns 10 to 78

constexpr std::string_view kEndLine = "-End Recipe Export-";
constexpr std::string_view kDefaultKeyword = "misc";

}  // namespace

PlatteroLine NormalisePlatteroLine(std::string& line, const CaseStyle& style) {
  if (BeginsWith(line, "title:") || BeginsWith(line, "Title:")) {
    const std::string text = ApplyRule(
        CaseRule::kT1, style, TrimBlanks(CharactersFrom(line, kTitleColumn, kTitleLength)));
    line.assign("Title: ").append(text);
    return PlatteroLine::kTitle;
  }
  if (BeginsWith(line, "keywords:") || BeginsWith(line, "Keywords:")) {
    std::string text =
        LowerCase(TrimBlanks(CharactersFrom(line, kKeywordsColumn, kKeywordsLength)));
    if (text.empty()) text = kDefaultKeyword;
    line.assign("Keywords: ").append(ApplyRule(CaseRule::kK1, style, text));
    return PlatteroLine::kKeywords;
  }
  if (BeginsWith(line, "-End")) return PlatteroLine::kTerminator;
  if (BeginsWith(line, " -end ") || BeginsWith(line, " -End ") || BeginsWith(line, "-end ")) {
    line.assign(kEndLine);
    return PlatteroLine::kTerminator;
  }
  return PlatteroLine::kOrdinary;
}

void CapturePlatteroRecipe(SortingPass& pass) {
  const RecipeKindInfo& info = KindInfo(RecipeKind::kPlattero);
  RecipeBuffer& buffer = pass.BufferOf(RecipeKind::kPlattero);
  const std::int64_t header_line_no = pass.input_line_no;
  for (;;) {
    SetKindColour(pass, info.colour);
    StopWhenFull(pass, buffer, kPlatteroError, header_line_no);
    if (buffer.Count() == 1 && pass.line.size() > 1) {
      // The second line of a record is empty: a longer line moves down to the third slot and is
      // examined again there.
      buffer.StoreText("");
    } else if (!StoreAndReadNext(pass, buffer)) {
      return;
    }
    if (NormalisePlatteroLine(pass.line, pass.case_style) == PlatteroLine::kTerminator) {
      CloseRecipe(pass, RecipeKind::kPlattero, info.channel, false);
      return;
    }
  }
}

}  // namespace recipesort
