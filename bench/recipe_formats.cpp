// Invents recipes from the word lists and lays them out in the forms of the recipe programs that
// the sorter recognises. Every layout keeps to what its kind's capture accepts, so a capture made
// of them never stops the program with an error screen.
#include "bench/recipe_formats.h"

#include <array>
#include <cctype>

namespace recipesort::bench {

namespace {

// One entry of the table by which PickRecipeForm turns a roll into a form.
struct FormWeight {
  RecipeForm form;
  std::size_t weight;  // out of 100
};

// The weights add up to 100, the range of the roll in PickRecipeForm. Whoever raises one must
// lower another: entries past a running sum of 100 lose their share, and a smaller sum hands the
// rest to kOther.
constexpr FormWeight kFormWeights[] = {{RecipeForm::kMealMasterExtracted614, 9},
                                       {RecipeForm::kMealMasterExtracted615, 6},
                                       {RecipeForm::kMealMasterExtracted620, 4},
                                       {RecipeForm::kMealMasterViaMmmmm, 10},
                                       {RecipeForm::kMealMasterViaDashes, 8},
                                       {RecipeForm::kCompuChef, 11},
                                       {RecipeForm::kMrs, 9},
                                       {RecipeForm::kVittles, 9},
                                       {RecipeForm::kStevens, 9},
                                       {RecipeForm::kOther, 10},
                                       {RecipeForm::kPlattero, 11},
                                       {RecipeForm::kPlatteroSmallLetters, 2},
                                       {RecipeForm::kPlatteroIndented, 2}};

// Headings for a second ingredient group. GroupRule writes the name between columns 36 and 70, so
// a name must stay within 35 characters; the longest here has eight.
constexpr std::string_view kGroupNames[] = {"TOPPING", "SAUCE",    "CRUST",   "FILLING",
                                            "GLAZE",   "DRESSING", "FROSTING"};

constexpr std::string_view kOvenTemperatures[] = {"325", "350", "375", "400", "425"};

// MakeTitle tests this limit before it adds an ending. The boxed layouts leave 48 columns
// (CompuChef) and 46 (Stevens) for a title, so one of 40 characters keeps their right border in
// line.
constexpr std::size_t kLongestTitle = 40;
// Counted without the indent: with an indent of four, a line of directions can reach column 74.
constexpr std::size_t kDirectionsWidth = 70;

// The header lines as the writing programs put them; the sorter rewrites the Meal-Master ones.
constexpr std::string_view kExtracted614Header =
    "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------";
constexpr std::string_view kExtracted615Header =
    "------------- Recipe Extracted from Meal-Master (tm) v6.15 --------------------";
constexpr std::string_view kExtracted620Header =
    "------------- Recipe Extracted from Meal-Master (tm) v6.20 --------------------";
constexpr std::string_view kViaMmmmmHeader = "MMMMM----- Recipe via Meal-Master (tm) v8.05";
constexpr std::string_view kViaDashesHeader = "---------- Recipe via Meal-Master (tm) v8.02";
constexpr std::string_view kMrsHeader = "MRS: MASTER RECIPE SYSTEM  Version 2.1";
constexpr std::string_view kVittlesHeader = "=====< RECIPE EXTRACTED FROM VITTLES >=====";
constexpr std::string_view kPlatteroHeader = "-Begin Recipe Export- Plattero version 0.96 Beta A";
constexpr std::string_view kPlatteroSmallHeader =
    "-begin recipe export- plattero version 0.96 beta a";
constexpr std::string_view kCompuChefEnd = "    *** Recipe Via Compu-Chef ***";
// Width of the whole box line, its four leading blanks included, so the rule has 61 stars.
constexpr std::size_t kCompuChefBoxWidth = 65;
constexpr std::size_t kStevensBoxWidth = 60;

// Text that already fills the width comes back whole, never cut. The test also keeps the unsigned
// subtraction from wrapping round.
std::string PadRight(std::string_view text, std::size_t width) {
  std::string padded(text);
  if (padded.size() < width) padded.append(width - padded.size(), ' ');
  return padded;
}

std::string SmallLetters(std::string_view text) {
  std::string result(text);
  for (char& letter : result) {
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // a plain char above 127 can have.
    letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
  }
  return result;
}

// The ingredient's name without what follows its comma ("onion, chopped" gives "onion").
std::string_view HeadWord(std::string_view name) {
  // Without a comma, find gives npos and substr returns the whole name. The result is a view into
  // the caller's text and lives no longer than that text.
  return name.substr(0, name.find(','));
}

// "2 cups flour", leaving out the parts that are empty.
std::string InWords(const Ingredient& ingredient) {
  std::vector<std::string_view> parts;
  if (!ingredient.amount.empty()) parts.push_back(ingredient.amount);
  if (!ingredient.unit.long_form.empty()) parts.push_back(ingredient.unit.long_form);
  parts.push_back(ingredient.name);
  return Joined(parts, " ");
}

// Amount right-aligned in seven columns, then the unit in a column of `unit_width`: the layout
// of Meal-Master and CompuChef. The amount is never seven characters, so the line starts blank.
std::string InColumns(const Ingredient& ingredient, std::size_t unit_width) {
  // With unit_width 2 the name starts in column 12, with 3 in column 13. An amount "1/2" gets four
  // blanks before it, so the amounts line up at their right ends.
  return PadLeft(ingredient.amount, 7) + " " + PadRight(ingredient.unit.short_form, unit_width) +
         " " + std::string(ingredient.name);
}

// Shared by the layouts that set a second group off with a blank line and a plain heading.
// `format` turns one Ingredient into its line, the one thing in which their lists differ besides
// the heading's indent.
template <typename Format>
void AddIngredients(std::vector<std::string>& lines, const RecipeText& recipe, Format format,
                    std::string_view group_heading_indent) {
  for (std::size_t index = 0; index < recipe.ingredients.size(); ++index) {
    // Zero means that there is no second group, so a group can't begin at the first ingredient.
    if (recipe.second_group_at != 0 && index == recipe.second_group_at) {
      lines.emplace_back("");
      lines.push_back(std::string(group_heading_indent) + std::string(recipe.second_group_name));
    }
    lines.push_back(format(recipe.ingredients[index]));
  }
}

void AddDirections(std::vector<std::string>& lines, const RecipeText& recipe,
                   std::string_view indent) {
  // The loop owns the vector that Wrap returns, so its lines can be moved out instead of copied.
  for (std::string& line : Wrap(recipe.steps, kDirectionsWidth, indent)) {
    lines.push_back(std::move(line));
  }
}

// A heading of a second ingredient group in the Meal-Master forms of version 6.2 and later:
// the name stands from column 36, so that columns 35 to 44 are never all hyphens and the line
// is never taken for the end of the recipe.
std::string GroupRule(std::string_view start, std::string_view name) {
  std::string rule(start);
  // A start of five characters gets 30 hyphens, which puts "SAUCE" in columns 36 to 40, and 30
  // more hyphens fill the rule to 70. Both counts are unsigned subtractions: the start and the
  // name may have at most 35 characters each.
  rule.append(35 - start.size(), '-');
  rule.append(name);
  rule.append(70 - rule.size(), '-');
  return rule;
}

// Serves the three "Extracted" forms, which differ in their header and in the width of the closing
// rule. The rule of hyphens is the terminator, so it has to stay the last line: WriteMessage
// counts the recipe by the line written last.
std::vector<std::string> LayOutExtractedMealMaster(const RecipeText& recipe,
                                                   std::string_view header, std::size_t end_width) {
  std::vector<std::string> lines{std::string(header), ""};
  lines.push_back("     Title: " + recipe.title);
  lines.push_back("Categories: " + Joined(recipe.categories, " "));
  // Padded to two columns so that 4 and 12 end in the same column.
  lines.push_back("  Servings: " + PadLeft(std::to_string(recipe.servings), 2));
  lines.emplace_back("");
  AddIngredients(
      lines, recipe, [](const Ingredient& item) { return InColumns(item, 2); }, "  ");
  lines.emplace_back("");
  AddDirections(lines, recipe, "  ");
  lines.emplace_back("");
  lines.emplace_back(end_width, '-');
  return lines;
}

// Serves the two "via" forms. `rule_start` opens the heading of a second group and `end_line`
// closes the recipe; for either form LayOutRecipe passes the same five characters for both.
std::vector<std::string> LayOutLaterMealMaster(const RecipeText& recipe, std::string_view header,
                                               std::string_view rule_start,
                                               std::string_view end_line) {
  std::vector<std::string> lines{std::string(header), ""};
  lines.push_back("      Title: " + recipe.title);
  lines.push_back(" Categories: " + Joined(recipe.categories, " "));
  lines.push_back("   Servings: " + std::to_string(recipe.servings));
  lines.emplace_back("");
  for (std::size_t index = 0; index < recipe.ingredients.size(); ++index) {
    // AddIngredients doesn't fit here, since in these forms the group heading is a rule across the
    // line with no blank line before it.
    if (recipe.second_group_at != 0 && index == recipe.second_group_at) {
      lines.push_back(GroupRule(rule_start, recipe.second_group_name));
    }
    lines.push_back(InColumns(recipe.ingredients[index], 2));
  }
  lines.emplace_back("");
  AddDirections(lines, recipe, "  ");
  lines.emplace_back("");
  lines.emplace_back(end_line);
  return lines;
}

// The three box lines come to the same width, and the closing "Recipe Via" line is the terminator.
std::vector<std::string> LayOutCompuChef(const RecipeText& recipe) {
  const std::string stars = "    " + std::string(kCompuChefBoxWidth - 4, '*');
  std::vector<std::string> lines{stars};
  // The opening takes 12 columns and the closing stars five, hence the 17: the title is padded to
  // 48 and the line ends in column 65 like the rules above and below it.
  lines.push_back("    *****   " + PadRight(Capitals(recipe.title), kCompuChefBoxWidth - 17) +
                  "*****");
  lines.push_back(stars);
  lines.emplace_back("");
  std::string categories = "    Categories: ";
  for (std::size_t index = 0; index < recipe.categories.size(); ++index) {
    // Each category but the last fills 16 columns. With names of at most 15 characters at least
    // one blank parts them, and the last gets no trailing blanks.
    categories += index + 1 < recipe.categories.size() ? PadRight(recipe.categories[index], 16)
                                                       : std::string(recipe.categories[index]);
  }
  lines.push_back(categories);
  lines.emplace_back("");
  AddIngredients(
      lines, recipe, [](const Ingredient& item) { return InColumns(item, 3); }, "    ");
  lines.emplace_back("");
  AddDirections(lines, recipe, "    ");
  lines.emplace_back("");
  lines.emplace_back(kCompuChefEnd);
  return lines;
}

// Returns no terminator. The list stops at a blank line, and WriteMessage adds the signature and
// then the tear line that ends the recipe.
std::vector<std::string> LayOutMrs(const RecipeText& recipe) {
  std::vector<std::string> lines{std::string(kMrsHeader), ""};
  lines.push_back("TITLE:     " + recipe.title);
  lines.push_back("KEYWORDS:  " + Joined(recipe.categories, " "));
  lines.push_back("SERVINGS:  " + std::to_string(recipe.servings));
  lines.emplace_back("");
  lines.emplace_back("INGREDIENTS:");
  AddIngredients(
      lines, recipe, [](const Ingredient& item) { return "  " + InWords(item); }, "  ");
  lines.emplace_back("");
  lines.emplace_back("DIRECTIONS:");
  AddDirections(lines, recipe, "  ");
  lines.emplace_back("");
  return lines;
}

// `version_index` must be a valid index into kVittlesVersions, and the recipe needs at least one
// category because the first one names the collection. As with MRS, the message's tear line ends
// the recipe.
std::vector<std::string> LayOutVittles(const RecipeText& recipe, std::size_t version_index) {
  std::vector<std::string> lines{std::string(kVittlesHeader)};
  lines.push_back("    Vittles recipe file, release " +
                  std::string(kVittlesVersions[version_index]));
  lines.push_back("    Collection: " + Capitals(recipe.categories.front()));
  lines.push_back("    " + std::string(38, '='));
  lines.push_back("    RECIPE NAME: " + recipe.title);
  std::vector<std::string_view> key_ingredients;
  // Takes the first three ingredients, or fewer if the recipe is shorter. The views point into the
  // ingredients' names, which outlive this call.
  for (std::size_t index = 0; index < recipe.ingredients.size() && index < 3; ++index) {
    key_ingredients.push_back(HeadWord(recipe.ingredients[index].name));
  }
  lines.push_back("KEY INGREDIENTS: " + Joined(key_ingredients, " "));
  lines.push_back("       SERVINGS: " + std::to_string(recipe.servings));
  lines.emplace_back("");
  AddIngredients(
      lines, recipe, [](const Ingredient& item) { return "  " + InWords(item); }, "  ");
  lines.emplace_back("");
  AddDirections(lines, recipe, "  ");
  lines.emplace_back("");
  return lines;
}

// No terminator here either: the tear line that follows in the message closes the recipe.
std::vector<std::string> LayOutStevens(const RecipeText& recipe) {
  const std::string percents(kStevensBoxWidth, '%');
  std::vector<std::string> lines{percents};
  // Border and blanks take seven columns on either side, hence the 14: the title is padded to 46
  // and the line is 60 wide like the rules.
  lines.push_back("%%%%%  " + PadRight(recipe.title, kStevensBoxWidth - 14) + "  %%%%%");
  lines.push_back(percents);
  lines.emplace_back("");
  lines.push_back("  Serves " + std::to_string(recipe.servings));
  lines.emplace_back("");
  AddIngredients(
      lines, recipe, [](const Ingredient& item) { return "  " + InWords(item); }, "  ");
  lines.emplace_back("");
  AddDirections(lines, recipe, "  ");
  lines.emplace_back("");
  return lines;
}

// The title follows "---Start" directly, without a label, and "---End" is the terminator.
std::vector<std::string> LayOutOther(const RecipeText& recipe) {
  std::vector<std::string> lines{"---Start", recipe.title, ""};
  lines.emplace_back("Ingredients:");
  AddIngredients(
      lines, recipe, [](const Ingredient& item) { return "  * " + InWords(item); }, "");
  lines.emplace_back("");
  AddDirections(lines, recipe, "");
  lines.emplace_back("");
  lines.emplace_back("---End");
  return lines;
}

// One layout for three forms. Small letters change the header, the two labels and the end line,
// but not the title or the keywords. The indented form moves just the header and the end line by
// one blank; the body is the same.
std::vector<std::string> LayOutPlattero(const RecipeText& recipe, RecipeForm form) {
  const bool small_letters = form == RecipeForm::kPlatteroSmallLetters;
  const std::string_view indent = form == RecipeForm::kPlatteroIndented ? " " : "";
  std::vector<std::string> lines;
  lines.push_back(std::string(indent) +
                  std::string(small_letters ? kPlatteroSmallHeader : kPlatteroHeader));
  lines.emplace_back("");
  lines.push_back((small_letters ? "title: " : "Title: ") + recipe.title);
  lines.push_back((small_letters ? "keywords: " : "Keywords: ") + Joined(recipe.categories, ", "));
  lines.emplace_back("");
  AddIngredients(
      lines, recipe, [](const Ingredient& item) { return "  " + InWords(item); }, "  ");
  lines.emplace_back("");
  AddDirections(lines, recipe, "  ");
  lines.emplace_back("");
  lines.push_back(std::string(indent) +
                  (small_letters ? "-end recipe export-" : "-End Recipe Export-"));
  return lines;
}

}  // namespace

// Text as long as the width or longer comes back unchanged, so a wide amount pushes its line to
// the right instead of losing characters.
std::string PadLeft(std::string_view text, std::size_t width) {
  std::string padded;
  if (text.size() < width) padded.assign(width - text.size(), ' ');
  padded.append(text);
  return padded;
}

std::string Capitals(std::string_view text) {
  std::string result(text);
  for (char& letter : result) {
    // The cast serves the same purpose as in SmallLetters: toupper is undefined for negative
    // values other than EOF.
    letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  }
  return result;
}

// An empty list gives an empty string, and no separator follows the last word.
std::string Joined(const std::vector<std::string_view>& words, std::string_view separator) {
  std::string result;
  for (std::size_t index = 0; index < words.size(); ++index) {
    if (index > 0) result.append(separator);
    result.append(words[index]);
  }
  return result;
}

// The order and number of the draws are part of the result: one draw more or less shifts all that
// come later, and the same seed then gives another capture.
std::string MakeTitle(Dice& dice) {
  std::string title;
  if (dice.Percent(70)) {
    title.append(dice.Pick(kTitleOpenings));
    title.push_back(' ');
  }
  title.append(dice.Pick(kTitleMains));
  title.push_back(' ');
  title.append(dice.Pick(kTitleDishes));
  // Drawn even when it goes unused, and the roll for 20 percent comes before the length test, so
  // both draws happen for every title. A title of 30 characters takes an ending of nine, since 30
  // + 1 + 9 is 40, but not one of ten.
  const std::string_view ending = dice.Pick(kTitleEndings);
  if (dice.Percent(20) && title.size() + 1 + ending.size() <= kLongestTitle) {
    title.push_back(' ');
    title.append(ending);
  }
  return title;
}

// Walks the table and takes each weight off the roll until what is left falls inside an entry. A
// roll of 20 becomes 11, 5 and 1 after the first three entries, and 1 is below 10, so the form is
// kMealMasterViaMmmmm.
RecipeForm PickRecipeForm(Dice& dice) {
  std::size_t roll = dice.Below(100);
  for (const FormWeight& entry : kFormWeights) {
    if (roll < entry.weight) return entry.form;
    roll -= entry.weight;
  }
  // Reached only if the weights add up to less than the range of the roll.
  return RecipeForm::kOther;
}

// The title has to come first, because the steps at the end may mention it. The recipe isn't tied
// to a form: LayOutRecipe can put the same one into any of them.
RecipeText MakeRecipeText(Dice& dice) {
  RecipeText recipe;
  recipe.title = MakeTitle(dice);
  const std::size_t category_count = dice.Between(1, 3);
  if (dice.Percent(15)) recipe.categories.push_back(dice.Pick(kLeadingCategories));
  // A leading category counts towards the total, so with a count of one it stands alone and this
  // loop doesn't run. Picks aren't compared with each other.
  while (recipe.categories.size() < category_count) {
    recipe.categories.push_back(dice.Pick(kCategories));
  }
  recipe.servings = dice.Between(2, 12);
  const std::size_t ingredient_count = dice.Between(5, 24);
  for (std::size_t index = 0; index < ingredient_count; ++index) {
    // The braces matter: they fix the evaluation from left to right, so the dice are drawn for
    // amount, unit and name in that order. Arguments of a function call would have no such order,
    // and the capture could then differ between compilers.
    Ingredient ingredient{dice.Pick(kAmounts), kUnits[dice.Below(std::size(kUnits))],
                          dice.Pick(kIngredients)};
    // The unit has been drawn by now and is thrown away, so an ingredient without an amount uses
    // up as many draws as any other.
    if (ingredient.amount.empty()) ingredient.unit = Unit{};  // "salt", "black pepper"
    recipe.ingredients.push_back(ingredient);
  }
  if (dice.Percent(20)) {
    // Keeps two or more ingredients on both sides of the heading. With the minimum of five
    // ingredients the group starts at index 2 or 3. It also never yields 0, which would mean no
    // group.
    recipe.second_group_at = dice.Between(2, ingredient_count - 2);
    recipe.second_group_name = dice.Pick(kGroupNames);
  }
  const std::size_t step_count = dice.Between(4, 16);
  for (std::size_t index = 0; index < step_count; ++index) {
    recipe.steps.push_back(FillIn(dice, dice.Pick(kDirectionSteps), recipe.title, ""));
  }
  return recipe;
}

// Must agree with the layouts: these are the forms whose LayOut function returns no terminator.
// WriteMessage relies on it to put such a recipe last in its message and to count it only once the
// tear line is written.
bool EndsAtTearLine(RecipeForm form) {
  return form == RecipeForm::kMrs || form == RecipeForm::kVittles || form == RecipeForm::kStevens;
}

// WriteMessage uses the result as an index into its tally, and main prints that beside
// kResultFileNames, so the enumerators and the names must keep the same order.
ResultFile ResultFileOf(RecipeForm form) {
  switch (form) {
    case RecipeForm::kMealMasterExtracted614:
    case RecipeForm::kMealMasterExtracted615:
    case RecipeForm::kMealMasterExtracted620:
    case RecipeForm::kMealMasterViaMmmmm:
    case RecipeForm::kMealMasterViaDashes:
      return ResultFile::kMealMaster;
    case RecipeForm::kCompuChef:
      return ResultFile::kCompuChef;
    case RecipeForm::kMrs:
      return ResultFile::kMrs;
    case RecipeForm::kVittles:
      return ResultFile::kVittles;
    case RecipeForm::kStevens:
      return ResultFile::kStevens;
    case RecipeForm::kOther:
      return ResultFile::kOther;
    case RecipeForm::kPlattero:
    case RecipeForm::kPlatteroSmallLetters:
    case RecipeForm::kPlatteroIndented:
      return ResultFile::kPlattero;
  }
  // Every form has a case above. With no default label, a compiler can warn when a new form lacks
  // one.
  return ResultFile::kOther;
}

// Draws no dice: the same form and recipe always give the same lines.
std::vector<std::string> LayOutRecipe(RecipeForm form, const RecipeText& recipe) {
  switch (form) {
    case RecipeForm::kMealMasterExtracted614:
      // The last argument makes the closing rule as wide as the header: 77 columns for v6.14, 79
      // for the two later versions.
      return LayOutExtractedMealMaster(recipe, kExtracted614Header, 77);
    case RecipeForm::kMealMasterExtracted615:
      return LayOutExtractedMealMaster(recipe, kExtracted615Header, 79);
    case RecipeForm::kMealMasterExtracted620:
      return LayOutExtractedMealMaster(recipe, kExtracted620Header, 79);
    case RecipeForm::kMealMasterViaMmmmm:
      return LayOutLaterMealMaster(recipe, kViaMmmmmHeader, "MMMMM", "MMMMM");
    case RecipeForm::kMealMasterViaDashes:
      return LayOutLaterMealMaster(recipe, kViaDashesHeader, "-----", "-----");
    case RecipeForm::kCompuChef:
      return LayOutCompuChef(recipe);
    case RecipeForm::kMrs:
      return LayOutMrs(recipe);
    case RecipeForm::kVittles:
      // The version is derived from the servings, which varies it between recipes without a draw.
      // The remainder keeps the index inside the list.
      return LayOutVittles(recipe, recipe.servings % std::size(kVittlesVersions));
    case RecipeForm::kStevens:
      return LayOutStevens(recipe);
    case RecipeForm::kOther:
      return LayOutOther(recipe);
    case RecipeForm::kPlattero:
    case RecipeForm::kPlatteroSmallLetters:
    case RecipeForm::kPlatteroIndented:
      return LayOutPlattero(recipe, form);
  }
  return {};
}

// The sentences run on as one paragraph: `line` is carried from one to the next, so a new sentence
// starts on the same line if its first word fits.
std::vector<std::string> Wrap(const std::vector<std::string>& sentences, std::size_t width,
                              std::string_view indent) {
  std::vector<std::string> lines;
  std::string line(indent);
  for (const std::string& sentence : sentences) {
    std::size_t start = 0;
    while (start < sentence.size()) {
      std::size_t end = sentence.find(' ', start);
      if (end == std::string::npos) end = sentence.size();
      const std::string_view word(sentence.data() + start, end - start);
      const bool line_empty = line.size() == indent.size();
      // The 1 is the blank before the word. With an indent of 2 and a width of 70, a line of 68
      // characters still takes a word of three (72) but not one of four (73). A word longer than
      // the width gets a line of its own and sticks out, because an empty line is never pushed.
      if (!line_empty && line.size() + 1 + word.size() > indent.size() + width) {
        lines.push_back(line);
        line.assign(indent);
      }
      if (line.size() > indent.size()) line.push_back(' ');
      line.append(word);
      start = end + 1;
    }
  }
  // Writes out the last, partly filled line. Without sentences there is nothing beyond the indent,
  // and the result is an empty list.
  if (line.size() > indent.size()) lines.push_back(line);
  return lines;
}

// Copies the pattern piece by piece and puts a value in place of each key in braces. For "Add
// {i}." it copies "Add ", finds the braces at 4 and 6, takes the key "i", goes on at 7 and copies
// the full stop. Inserted text isn't searched again, so braces in a title would stay as they are.
std::string FillIn(Dice& dice, std::string_view pattern, std::string_view title,
                   std::string_view name) {
  std::string text;
  std::size_t position = 0;
  while (position < pattern.size()) {
    const std::size_t open = pattern.find('{', position);
    if (open == std::string_view::npos) {
      text.append(pattern.substr(position));
      break;
    }
    text.append(pattern.substr(position, open - position));
    // Each opening brace in a pattern needs its closing one, since both the key and the place to
    // go on from are reckoned from it.
    const std::size_t close = pattern.find('}', open);
    const std::string_view key = pattern.substr(open + 1, close - open - 1);
    // Both keys do the same and exist for patterns that name two ingredients. Each occurrence is a
    // new draw, so the two can turn out alike, and so can {i} used twice.
    if (key == "i" || key == "j") {
      text.append(HeadWord(dice.Pick(kIngredients)));
    } else if (key == "n") {
      text.append(std::to_string(dice.Between(2, 45)));
    } else if (key == "t") {
      // Takes two draws, the temperature and then its sign. The literal with the degree sign is
      // written in two pieces because F is a hexadecimal digit and would otherwise be read as part
      // of the escape.
      text.append(dice.Pick(kOvenTemperatures));
      // Some writers type the degree sign of code page 437.
      text.append(dice.Percent(30) ? "\xF8"
                                     "F"
                                   : " degrees");
    } else if (key == "p") {
      text.append(dice.Pick(kPans));
    } else if (key == "s") {
      text.append(dice.Pick(kSides));
    } else if (key == "title") {
      text.append(title);
    } else if (key == "dish") {
      // Any dish from the list, not the one in the title; small letters let it stand in the middle
      // of a sentence.
      text.append(SmallLetters(dice.Pick(kTitleDishes)));
    } else if (key == "relative") {
      text.append(dice.Pick(kRelatives));
    } else if (key == "day") {
      text.append(dice.Pick(kDays));
    } else if (key == "season") {
      text.append(dice.Pick(kSeasons));
    } else if (key == "name") {
      text.append(name);
    }
    // A key that matches none of the names above has added nothing by this point, so it disappears
    // from the text together with its braces.
    position = close + 1;
  }
  return text;
}

}  // namespace recipesort::bench
