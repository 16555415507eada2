// One invented recipe, and how each recipe program that the sorter knows would lay it out in a
// message: header, body and (for most forms) terminator, every one well formed for its kind.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "bench/dice.h"
#include "bench/words.h"

namespace recipesort::bench {

struct Ingredient {
  std::string_view amount;
  Unit unit;
  std::string_view name;
};

struct RecipeText {
  std::string title;                         // at most 40 characters
  std::vector<std::string_view> categories;  // one to three, each at most 15 characters
  std::size_t servings = 4;
  std::vector<Ingredient> ingredients;
  std::size_t second_group_at = 0;  // index of the first ingredient of a second group, 0 for none
  std::string_view second_group_name;
  std::vector<std::string> steps;  // sentences of the directions, not yet wrapped
};

enum class RecipeForm {
  kMealMasterExtracted614,
  kMealMasterExtracted615,
  kMealMasterExtracted620,
  kMealMasterViaMmmmm,
  kMealMasterViaDashes,
  kCompuChef,
  kMrs,
  kVittles,
  kStevens,
  kOther,
  kPlattero,
  kPlatteroSmallLetters,
  kPlatteroIndented,
};

// The file in which the program's run leaves the records of a form's recipes.
enum class ResultFile { kPlattero, kCompuChef, kMealMaster, kMrs, kOther, kStevens, kVittles };
inline constexpr std::size_t kResultFileCount = 7;
inline constexpr std::string_view kResultFileNames[kResultFileCount] = {
    "PLATTERO", "CC2PLOUT", "MM2PLOUT", "MR2PLOUT", "OT2PLOUT", "SS2PLOUT", "VT2PLOUT"};

RecipeText MakeRecipeText(Dice& dice);
std::string MakeTitle(Dice& dice);
RecipeForm PickRecipeForm(Dice& dice);

// MRS, Vittles and Stevens recipes end at the tear line of the message that carries them.
bool EndsAtTearLine(RecipeForm form);
ResultFile ResultFileOf(RecipeForm form);

// The recipe's lines from its header on. For forms that end at a tear line the tear line is not
// included (the message adds it); for all others the last line is the terminator.
std::vector<std::string> LayOutRecipe(RecipeForm form, const RecipeText& recipe);

// The text with blanks before it up to `width` characters.
std::string PadLeft(std::string_view text, std::size_t width);
std::string Capitals(std::string_view text);
// The words with `separator` between each two.
std::string Joined(const std::vector<std::string_view>& words, std::string_view separator);

// Greedy word wrap of sentences into lines of at most `width` characters, each after `indent`.
std::vector<std::string> Wrap(const std::vector<std::string>& sentences, std::size_t width,
                              std::string_view indent);

// Replaces {i}, {j}, {n}, {t}, {p}, {s}, {title}, {dish}, {relative}, {day}, {season} and
// {name} in a template with picks from the word lists.
std::string FillIn(Dice& dice, std::string_view pattern, std::string_view title,
                   std::string_view name);

}  // namespace recipesort::bench
