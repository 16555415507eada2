// Writes a synthetic echomail capture for the benchmark: messages with headers, greetings,
// quoted replies, chatter, tear lines and origin lines, and among them well-formed recipes of
// every kind the program sorts. Lines end in CR LF. The same line count and seed always give the
// same bytes.
//
//   generate_capture LINES [SEED] > CAPTURE.TXT
//
// Standard error gets, for each file in which a run of the program leaves records, the number of
// complete recipes that the capture holds for it ("MM2PLOUT 1234"), for checking the run.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "bench/dice.h"
#include "bench/echomail.h"
#include "bench/recipe_formats.h"
#include "bench/words.h"

namespace recipesort::bench {
namespace {

constexpr std::string_view kUsage = "usage: generate_capture LINES [SEED] > CAPTURE.TXT\n";

using Tally = std::array<std::size_t, kResultFileCount>;

// Header lines that people quote when they answer a recipe: the quotation marks keep them from
// starting a recipe.
constexpr std::string_view kQuotedHeaders[] = {
    "MRS: MASTER RECIPE SYSTEM  Version 2.1",
    "-Begin Recipe Export- Plattero version 0.96 Beta A",
    "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------",
    "---Start",
    "    *************************************************************",
    "=====< RECIPE EXTRACTED FROM VITTLES >====="};

// One message of the echo: header, greeting, perhaps a quotation, chatter, up to two recipes and
// the tear and origin lines. A recipe that ends at a tear line is always the message's last, and
// the message's tear line ends it.
void WriteMessage(Dice& dice, CaptureWriter& capture, Tally& tally) {
  const Person from = MakePerson(dice);
  const Person to = MakePerson(dice);
  const bool to_all = dice.Percent(40);

  const std::size_t roll = dice.Below(100);
  const std::size_t recipe_count = roll < 35 ? 0 : (roll < 85 ? 1 : 2);
  std::vector<RecipeForm> forms;
  for (std::size_t index = 0; index < recipe_count; ++index) {
    RecipeForm form = PickRecipeForm(dice);
    while (index + 1 < recipe_count && EndsAtTearLine(form)) form = PickRecipeForm(dice);
    forms.push_back(form);
  }
  std::vector<RecipeText> recipes;
  for (std::size_t index = 0; index < recipe_count; ++index) {
    recipes.push_back(MakeRecipeText(dice));
  }

  // The chatter talks about the first recipe, or about some dish when there is none.
  const std::string title = recipes.empty() ? MakeTitle(dice) : recipes.front().title;
  capture.Line("From: " + from.FullName());
  capture.Line("To: " + (to_all ? std::string("All") : to.FullName()));
  if (recipes.empty()) {
    capture.Line("Subj: " + std::string(dice.Pick(kSubjects)));
  } else {
    capture.Line((dice.Percent(30) ? "Subj: Re: " : "Subj: ") + title);
  }
  capture.Line("");
  capture.Line(FillIn(dice, dice.Pick(kGreetings), title, to_all ? "All" : to.first));
  capture.Line("");
  if (!to_all && dice.Percent(45)) WriteQuote(dice, capture, to, title, kQuotedHeaders);
  capture.Lines(Paragraph(dice, dice.Between(1, 5), title, to.first, ""));
  capture.Line("");

  for (std::size_t index = 0; index < recipe_count; ++index) {
    const RecipeForm form = forms[index];
    capture.Lines(LayOutRecipe(form, recipes[index]));
    if (EndsAtTearLine(form)) {
      WriteSignature(dice, capture, from);
      WriteTearLine(dice, capture);
      if (capture.LastLineExamined()) ++tally[static_cast<std::size_t>(ResultFileOf(form))];
      WriteOrigin(dice, capture);
      capture.Line("");
      return;
    }
    // The line just written is the recipe's terminator.
    if (capture.LastLineExamined()) ++tally[static_cast<std::size_t>(ResultFileOf(form))];
    capture.Line("");
    if (index + 1 < recipe_count) {
      capture.Lines(Paragraph(dice, dice.Between(1, 2), recipes[index + 1].title, to.first, ""));
      capture.Line("");
    }
  }
  WriteSignature(dice, capture, from);
  WriteTearLine(dice, capture);
  WriteOrigin(dice, capture);
  capture.Line("");
}

}  // namespace
}  // namespace recipesort::bench

int main(int argc, char** argv) {
  using namespace recipesort::bench;
  std::uint64_t line_count = 0;
  std::uint64_t seed = 1;
  if (!ReadSizeAndSeed(argc, argv, kUsage, line_count, seed)) return 2;

  Dice dice(seed);
  CaptureWriter capture(stdout, static_cast<std::size_t>(line_count));
  Tally tally{};
  while (!capture.Full()) WriteMessage(dice, capture, tally);
  if (!capture.Finish()) {
    std::fputs("generate_capture: cannot write the capture\n", stderr);
    return 1;
  }
  for (std::size_t index = 0; index < kResultFileCount; ++index) {
    std::fprintf(stderr, "%s %zu\n", kResultFileNames[index].data(), tally[index]);
  }
  return 0;
}
