// Writes a synthetic archive of a cooking echo for the benchmark: messages that carry long
// Meal-Master recipes, several to a message, in both header forms (the old "Recipe Extracted"
// form ended by a line of hyphens, and the later form with its "MMMMM" or "-----" header and end
// line), with two-column ingredient lists, section lines, Yield and Servings lines, and now and
// then chatter and quoted text between them. Lines end in CR LF. The same size and seed always
// give the same bytes.
//
//   generate_archive BYTES [SEED] > CAPTURE.TXT
//
// The archive ends with the first whole message that brings it to BYTES or more. Standard error
// gets the number of complete recipes that a run of the program converts ("MM2PLOUT 1234").
#include <algorithm>
#include <cctype>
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

constexpr std::string_view kUsage = "usage: generate_archive BYTES [SEED] > CAPTURE.TXT\n";

enum class HeaderForm { kExtracted, kMmmmm, kDashes };

// Old form headers; the first is by far the most common in archives.
constexpr std::string_view kExtractedHeaders[] = {
    "------------- Recipe Extracted from Meal-Master (tm) Database --------------",
    "------------- Recipe Extracted from Meal-Master (tm) Database --------------",
    "------------- Recipe Extracted from Meal-Master (tm) Database --------------",
    "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------",
    "------------- Recipe Extracted from Meal-Master (tm) v6.15 --------------------",
    " ------------- Recipe Extracted from Meal-Master (tm) Database --------------"};
constexpr std::string_view kMmmmmVersions[] = {"v8.05", "v8.04", "v8.02", "v7.07"};
constexpr std::string_view kDashesVersions[] = {"v7.04", "v7.03", "v8.01", "v7.07"};

constexpr std::string_view kSectionNames[] = {
    "CRUST",    "FILLING",  "SAUCE",     "TOPPING",   "GLAZE",           "DRESSING",
    "FROSTING", "MARINADE", "DUMPLINGS", "STREUSEL",  "FOR SERVING",     "SPICE RUB",
    "GRAVY",    "PASTRY",   "SYRUP",     "CROUTONS",  "LEMON CURD",      "CREAM CHEESE ICING",
    "BATTER",   "GARNISH",  "BROTH",     "MEATBALLS", "WHIPPED TOPPING", "CRUMB CRUST"};

// Words that follow an ingredient on a continuation line of its own ("-at room temperature").
constexpr std::string_view kContinuations[] = {"-(or more to taste)",     "-at room temperature",
                                               "-cut in 1-inch pieces",   "-(optional)",
                                               "-drained and rinsed",     "-divided",
                                               "-(about 2 medium)",       "-finely chopped",
                                               "-plus extra for the pan", "-thawed"};

constexpr std::string_view kYieldUnits[] = {"Servings", "Servings", "Servings", "Loaves",
                                            "Dozen",    "Pies",     "Cups",     "Quarts"};

// Lines that end the directions; {name}, {relative}, {n} and {season} are filled in.
constexpr std::string_view kRecipeNotes[] = {
    "From the recipe box of {name}'s {relative}.",
    "Per serving: {n}0 calories, {n} g fat, {n}0 mg sodium.",
    "Typed in by {name}; tested {season} and well liked.",
    "Source: church cookbook, {season} edition, page {n}.",
    "Makes enough for a crowd; halves easily.",
    "Posted to the cooking echo by {name}."};

constexpr std::string_view kArchiveSubjects[] = {
    "MM: Soups",   "MM: Breads",   "MM: Desserts", "MM: Casseroles", "MM: Holiday",
    "MM: Canning", "MM: Crockpot", "MM: Cookies",  "MM: Salads",     "MM: Main dishes"};

// Headers that people quote back: the quotation marks keep them from starting a recipe.
constexpr std::string_view kQuotedHeaders[] = {
    "MMMMM----- Recipe via Meal-Master (tm) v8.05", "---------- Recipe via Meal-Master (tm) v7.04",
    "------------- Recipe Extracted from Meal-Master (tm) Database --------------"};

constexpr std::size_t kDirectionsWidth = 72;
constexpr std::size_t kCellWidth = 41;           // the left column of a two-column list
constexpr std::size_t kSectionCentre = 37;       // the column on which a section name is centred
constexpr std::size_t kContinuationColumn = 11;  // where a cell's name starts, counted from 0

struct Ingredient {
  std::string_view amount;
  std::string_view unit;
  std::string_view name;
  std::string_view continuation;  // empty for none
};

struct Section {
  std::string_view name;  // empty for the unnamed first section
  std::vector<Ingredient> ingredients;
};

struct ArchiveRecipe {
  std::string title;
  std::vector<std::string_view> categories;
  std::size_t yield = 4;
  std::string_view yield_unit;
  std::vector<Section> sections;
  bool two_columns = false;
  std::vector<std::vector<std::string>> paragraphs;  // sentences, not yet wrapped
  std::string note;                                  // empty for none
};

ArchiveRecipe MakeArchiveRecipe(Dice& dice, const Person& poster) {
  ArchiveRecipe recipe;
  recipe.title = MakeTitle(dice);
  if (dice.Percent(35)) recipe.title = Capitals(recipe.title);
  if (dice.Percent(15)) recipe.categories.push_back(dice.Pick(kLeadingCategories));
  const std::size_t category_count = dice.Between(1, 4);
  while (recipe.categories.size() < category_count) {
    recipe.categories.push_back(dice.Pick(kCategories));
  }
  recipe.yield = dice.Between(1, 24);
  recipe.yield_unit = dice.Pick(kYieldUnits);
  recipe.two_columns = dice.Percent(45);

  const std::size_t section_count = dice.Percent(30) ? dice.Between(2, 4) : 1;
  const bool first_named = section_count > 1 && dice.Percent(40);
  for (std::size_t index = 0; index < section_count; ++index) {
    Section section;
    if (index > 0 || first_named) section.name = dice.Pick(kSectionNames);
    const std::size_t count = dice.Between(3, section_count == 1 ? 30 : 12);
    for (std::size_t item = 0; item < count; ++item) {
      Ingredient ingredient{dice.Pick(kAmounts), "", dice.Pick(kIngredients), ""};
      if (!ingredient.amount.empty())
        ingredient.unit = kUnits[dice.Below(std::size(kUnits))].short_form;
      if (dice.Percent(8)) ingredient.continuation = dice.Pick(kContinuations);
      section.ingredients.push_back(ingredient);
    }
    recipe.sections.push_back(std::move(section));
  }

  const std::size_t paragraph_count = dice.Between(1, 5);
  for (std::size_t index = 0; index < paragraph_count; ++index) {
    std::vector<std::string> sentences;
    const std::size_t sentence_count = dice.Between(2, 7);
    for (std::size_t sentence = 0; sentence < sentence_count; ++sentence) {
      sentences.push_back(FillIn(dice, dice.Pick(kDirectionSteps), recipe.title, ""));
    }
    recipe.paragraphs.push_back(std::move(sentences));
  }
  if (dice.Percent(40)) recipe.note = FillIn(dice, dice.Pick(kRecipeNotes), "", poster.first);
  return recipe;
}

// Amount right-aligned in seven columns, the unit in two, then the name: one ingredient cell.
std::string Cell(std::string_view amount, std::string_view unit, std::string_view name) {
  std::string cell(7 - std::min<std::size_t>(amount.size(), 7), ' ');
  cell.append(amount);
  cell.push_back(' ');
  cell.append(unit);
  cell.append(3 - unit.size(), ' ');
  cell.append(name);
  return cell;
}

// The cells of a section in order, a continuation taking a cell of its own under its ingredient.
std::vector<std::string> Cells(const Section& section) {
  std::vector<std::string> cells;
  for (const Ingredient& item : section.ingredients) {
    cells.push_back(Cell(item.amount, item.unit, item.name));
    if (!item.continuation.empty()) cells.push_back(Cell("", "", item.continuation));
  }
  return cells;
}

// Two columns are read down, then across: the left column holds the first half.
void AddIngredientLines(std::vector<std::string>& lines, const Section& section, bool two_columns) {
  const std::vector<std::string> cells = Cells(section);
  if (!two_columns) {
    lines.insert(lines.end(), cells.begin(), cells.end());
    return;
  }
  std::size_t rows = (cells.size() + 1) / 2;
  // A continuation stays in the column of its ingredient.
  if (rows < cells.size() && cells[rows][kContinuationColumn] == '-') ++rows;
  for (std::size_t row = 0; row < rows; ++row) {
    std::string line = cells[row];
    if (row + rows < cells.size()) {
      line.append(kCellWidth - std::min(line.size(), kCellWidth), ' ');
      line.append(cells[row + rows]);
    }
    lines.push_back(std::move(line));
  }
}

// "MMMMM----------------SAUCE-----------------" and its like: `start`, then hyphens, with the
// name centred on a fixed column so that it crosses the columns the end-line tests look at.
std::string SectionLine(std::string_view start, std::string_view name, std::size_t width) {
  std::string line(start);
  line.append(kSectionCentre - name.size() / 2 - line.size() - 1, '-');
  line.append(name);
  line.append(width - line.size(), '-');
  return line;
}

void AddDirections(Dice& dice, std::vector<std::string>& lines, const ArchiveRecipe& recipe,
                   std::string_view blank) {
  for (std::size_t index = 0; index < recipe.paragraphs.size(); ++index) {
    if (index > 0) lines.emplace_back(blank);
    std::vector<std::string> wrapped = Wrap(recipe.paragraphs[index], kDirectionsWidth, "  ");
    if (dice.Percent(25)) wrapped.front().insert(0, "   ");
    lines.insert(lines.end(), wrapped.begin(), wrapped.end());
  }
  if (!recipe.note.empty()) {
    lines.emplace_back(blank);
    lines.push_back("  " + recipe.note);
  }
}

std::vector<std::string> LayOutExtracted(Dice& dice, const ArchiveRecipe& recipe) {
  const std::string_view header = dice.Pick(kExtractedHeaders);
  std::vector<std::string> lines{std::string(header), ""};
  lines.push_back("     Title: " + recipe.title);
  lines.push_back("Categories: " + Joined(recipe.categories, " "));
  lines.push_back("  Servings: " + PadLeft(std::to_string(recipe.yield), 2));
  lines.emplace_back("");
  for (const Section& section : recipe.sections) {
    if (!section.name.empty()) lines.push_back(SectionLine("", section.name, 69));
    AddIngredientLines(lines, section, recipe.two_columns);
  }
  lines.emplace_back("");
  AddDirections(dice, lines, recipe, "");
  lines.emplace_back("");
  // The end line is as long as the header that starts the recipe.
  const std::size_t end_width = header.size() < 77 ? 77 : header.size();
  lines.emplace_back(end_width, '-');
  return lines;
}

std::vector<std::string> LayOutLater(Dice& dice, const ArchiveRecipe& recipe, HeaderForm form) {
  const bool mmmmm = form == HeaderForm::kMmmmm;
  const std::string_view start = mmmmm ? "MMMMM" : "-----";
  const std::string_view version = dice.Pick(mmmmm ? kMmmmmVersions : kDashesVersions);
  // Blank lines inside these recipes are often a single blank.
  const std::string_view blank = dice.Percent(60) ? " " : "";
  std::vector<std::string> lines{std::string(start) + "----- Recipe via Meal-Master (tm) " +
                                 std::string(version)};
  lines.emplace_back(blank);
  lines.push_back("      Title: " + recipe.title);
  lines.push_back(" Categories: " + Joined(recipe.categories, ", "));
  if (mmmmm && dice.Percent(70)) {
    lines.push_back("      Yield: " + std::to_string(recipe.yield) + " " +
                    std::string(recipe.yield_unit));
  } else {
    lines.push_back("   Servings: " + PadLeft(std::to_string(recipe.yield), 2));
  }
  lines.emplace_back(blank);
  for (const Section& section : recipe.sections) {
    if (!section.name.empty()) lines.push_back(SectionLine(start, section.name, 75));
    AddIngredientLines(lines, section, recipe.two_columns);
  }
  lines.emplace_back(blank);
  AddDirections(dice, lines, recipe, mmmmm ? "  " : blank);
  lines.emplace_back(blank);
  lines.emplace_back(start);
  return lines;
}

std::vector<std::string> LayOutArchiveRecipe(Dice& dice, const ArchiveRecipe& recipe) {
  const std::size_t roll = dice.Below(100);
  if (roll < 40) return LayOutExtracted(dice, recipe);
  return LayOutLater(dice, recipe, roll < 75 ? HeaderForm::kMmmmm : HeaderForm::kDashes);
}

// One message of the echo: most carry a run of recipes, some only talk. Recipes follow each
// other with a blank line between them, and now and then a word about the next one.
void WriteArchiveMessage(Dice& dice, CaptureWriter& capture, std::size_t& recipes_written) {
  const Person from = MakePerson(dice);
  const Person to = MakePerson(dice);
  const bool chatter_only = dice.Percent(12);
  const std::size_t recipe_count = chatter_only ? 0 : dice.Between(1, 8);
  const std::string part = std::to_string(dice.Between(1, 9));

  capture.Line("From: " + from.FullName());
  const bool to_all = recipe_count > 0 || dice.Percent(50);
  capture.Line("To: " + (to_all ? std::string("All") : to.FullName()));
  if (recipe_count > 0) {
    capture.Line("Subj: " + std::string(dice.Pick(kArchiveSubjects)) + " " + part + " of 9");
  } else {
    capture.Line("Subj: " + std::string(dice.Pick(kSubjects)));
  }
  capture.Line("");

  const std::string topic = MakeTitle(dice);
  if (chatter_only || dice.Percent(30)) {
    capture.Line(FillIn(dice, dice.Pick(kGreetings), topic, to_all ? "All" : to.first));
    capture.Line("");
    if (chatter_only && dice.Percent(60)) WriteQuote(dice, capture, to, topic, kQuotedHeaders);
    capture.Lines(Paragraph(dice, dice.Between(1, 4), topic, to.first, ""));
    capture.Line("");
  }

  for (std::size_t index = 0; index < recipe_count; ++index) {
    const ArchiveRecipe recipe = MakeArchiveRecipe(dice, from);
    capture.Lines(LayOutArchiveRecipe(dice, recipe));
    ++recipes_written;
    capture.Line("");
    if (index + 1 < recipe_count && dice.Percent(10)) {
      capture.Lines(Paragraph(dice, dice.Between(1, 2), MakeTitle(dice), "All", ""));
      capture.Line("");
    }
  }
  if (recipe_count == 0 || dice.Percent(50)) WriteSignature(dice, capture, from);
  WriteTearLine(dice, capture);
  WriteOrigin(dice, capture);
  capture.Line("");
}

}  // namespace
}  // namespace recipesort::bench

int main(int argc, char** argv) {
  using namespace recipesort::bench;
  std::uint64_t byte_count = 0;
  std::uint64_t seed = 1;
  if (!ReadSizeAndSeed(argc, argv, kUsage, byte_count, seed)) return 2;

  Dice dice(seed);
  CaptureWriter capture(stdout);
  std::size_t recipes = 0;
  while (capture.BytesWritten() < byte_count) WriteArchiveMessage(dice, capture, recipes);
  if (!capture.Finish()) {
    std::fputs("generate_archive: cannot write the archive\n", stderr);
    return 1;
  }
  std::fprintf(stderr, "MM2PLOUT %zu\n", recipes);
  return 0;
}
