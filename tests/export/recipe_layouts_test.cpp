// Each kind's layout: the recipe that a record's lines give, for the recipes of the kinds'
// examples as their sorted files hold them (header first, terminator last).
#include "export/recipe_layouts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/recipe_fields.h"

namespace recipesort {
namespace {

// One record of a given kind and the recipe it must become. `expected` is filled by position:
// title, yield, ingredients, steps, notes, categories, layout_fits. The four lists are written
// alike, so check their order when adding a case: two of them swapped may still compile.
struct LayoutCase {
  const char* what;
  RecipeKind kind;
  std::vector<std::string> lines;
  Recipe expected;
};

class RecipeLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// Compares the recipe field by field, so that a failure names the field as well as the case. A
// line that lands in the wrong place usually shows twice, as missing from one field and extra in
// another.
TEST_P(RecipeLayoutTest, PlacesEveryLine) {
  const LayoutCase& row = GetParam();
  const Recipe recipe = ReadRecipe(row.kind, row.lines);
  EXPECT_EQ(recipe.title, row.expected.title) << row.what;
  EXPECT_EQ(recipe.yield, row.expected.yield) << row.what;
  EXPECT_EQ(recipe.ingredients, row.expected.ingredients) << row.what;
  EXPECT_EQ(recipe.steps, row.expected.steps) << row.what;
  EXPECT_EQ(recipe.notes, row.expected.notes) << row.what;
  EXPECT_EQ(recipe.categories, row.expected.categories) << row.what;
  // False only in the case without a title line. There the title stays empty and the lines between
  // header and terminator are joined into one step, ingredient line included, so the text is kept
  // although the layout did not fit.
  EXPECT_EQ(recipe.layout_fits, row.expected.layout_fits) << row.what;
}

// The 79 hyphens end the Meal-Master records and must not turn up as a step or a note.
const std::string kMinus79(79, '-');
// The star line frames the CompuChef title above and below: four blanks and 61 stars, 65 columns
// in all.
const std::string kStars = "    " + std::string(61, '*');
// The Stevens title stands between two of these lines, with percent signs at its own ends that
// have to be stripped as well.
const std::string kPercents(75, '%');

// Lines of directions that follow each other are joined into one step, and runs of blanks shrink
// to one. A bare "Servings: 6" becomes "6 servings", while "Yield: 2  loaves" keeps its own word.
// In the first case the "From:" line after the directions is a note, not a step. The Vittles key
// ingredients become categories and do not join the ingredient list. In the OTHER and Plattero
// records no blank line parts the ingredients from the directions; only the leading blank and the
// amount tell them apart. Titles keep their letter case.
INSTANTIATE_TEST_SUITE_P(
    EachKind, RecipeLayoutTest,
    ::testing::Values(
        LayoutCase{"Meal-Master, later form",
                   RecipeKind::kMealMast,
                   {"----- Recipe in Meal-Master v6.2 and above Importable Format from DELP 4.4",
                    "", "     Title: Beef Stew + Dumplings", "Categories: Main dish Beef Stews",
                    "  Servings: 6", "", "      2 lb beef chuck, cubed", "", "  Brown the beef.",
                    "  Stew it.", "", "From: Jo's kitchen", kMinus79},
                   {"Beef Stew + Dumplings",
                    "6 servings",
                    {"2 lb beef chuck, cubed"},
                    {"Brown the beef. Stew it."},
                    {"From: Jo's kitchen"},
                    {"Main dish", "Beef", "Stews"},
                    true}},
        LayoutCase{"Meal-Master, categories split at commas, a yield of more than a number",
                   RecipeKind::kMealMast,
                   {"----- Recipe in Meal-Master v6.2 and above Importable Format from DELP 4.4",
                    "", "     Title: Bread", "Categories: Breads, Main dish, Cookies & Squares",
                    "     Yield: 2  loaves", "", "  Bake.", kMinus79},
                   {"Bread",
                    "2 loaves",
                    {},
                    {"Bake."},
                    {},
                    {"Breads", "Main dish", "Cookies & Squares"},
                    true}},
        LayoutCase{"Meal-Master without a title line: every line a direction",
                   RecipeKind::kMealMast,
                   {"----- Recipe in Meal-Master v6.2 and above Importable Format from DELP 4.4",
                    "Something odd", "      1 c  Flour", kMinus79},
                   {"", "", {}, {"Something odd 1 c Flour"}, {}, {}, false}},
        LayoutCase{"CompuChef",
                   RecipeKind::kCompChef,
                   {kStars, "    *****   CHICKEN POT PIE (FAMILY SIZE)                   *****",
                    kStars, "", "    Categories: Poultry         Pies            Main dish", "",
                    "      1 lb  chicken breasts", "      2 c   peas", " ", "      Bake it.", " ",
                    "    *** Recipe Via Compu-Chef ***"},
                   {"CHICKEN POT PIE (FAMILY SIZE)",
                    "",
                    {"1 lb chicken breasts", "2 c peas"},
                    {"Bake it."},
                    {},
                    {"Poultry", "Pies", "Main dish"},
                    true}},
        LayoutCase{"MRS",
                   RecipeKind::kMrsMast,
                   {"MRS: MASTER RECIPE SYSTEM  version 2", "TITLE:     quick tomato rice",
                    "KEYWORDS:  rice side dish", " ", "   1 cup long grain rice",
                    "   1 can diced tomatoes", " ", "Bring to a boil.", " ", "--- SampleMail 1.2"},
                   {"quick tomato rice",
                    "",
                    {"1 cup long grain rice", "1 can diced tomatoes"},
                    {"Bring to a boil."},
                    {},
                    {"rice", "side dish"},
                    true}},
        LayoutCase{"Vittles: the three banner lines are the program's",
                   RecipeKind::kVittles,
                   {"=====< RECIPE EXTRACTED FROM VITTLES >=====", " Vittles recipe file export",
                    " --------------------------", " ", "    RECIPE NAME: honey GLAZED carrots",
                    "KEY INGREDIENTS: carrots honey", " ", "   1 lb carrots, cut in coins",
                    "   2 tbsp honey", " ", "Steam the carrots.", " ", "--- SampleMail 1.2"},
                   {"honey GLAZED carrots",
                    "",
                    {"1 lb carrots, cut in coins", "2 tbsp honey"},
                    {"Steam the carrots."},
                    {},
                    {"carrots", "honey"},
                    true}},
        LayoutCase{"Stevens",
                   RecipeKind::kStevens,
                   {kPercents, "%%%%%  warm potato salad  %%%%%", kPercents, " 2 lb small potatoes",
                    " 1/4 cup cider vinegar", " ", "Boil the potatoes.", " ", "--- SampleMail 1.2"},
                   {"warm potato salad",
                    "",
                    {"2 lb small potatoes", "1/4 cup cider vinegar"},
                    {"Boil the potatoes."},
                    {},
                    {},
                    true}},
        LayoutCase{"OTHER: the ingredients run into the directions",
                   RecipeKind::kOther,
                   {"---Start", "oatmeal RAISIN cookies", " 1 cup butter", " 2 eggs",
                    "Cream the butter,", "drop by spoonfuls.", " ", "---End"},
                   {"oatmeal RAISIN cookies",
                    "",
                    {"1 cup butter", "2 eggs"},
                    {"Cream the butter, drop by spoonfuls."},
                    {},
                    {},
                    true}},
        LayoutCase{"Plattero export record",
                   RecipeKind::kPlattero,
                   {"-Begin Recipe Export- Plattero version 0.96 Beta A", "", "Title: Lemon Bars",
                    "Keywords: Desserts Cookies", " 1 cup flour", " 2 eggs", "Bake until set.", " ",
                    "-End Recipe Export-"},
                   {"Lemon Bars",
                    "",
                    {"1 cup flour", "2 eggs"},
                    {"Bake until set."},
                    {},
                    {"Desserts", "Cookies"},
                    true}}));

// A comma anywhere decides how the line is split. Without one, blanks separate the names, except
// that known pairs such as "Main dish" and "Ground beef" stay together.
TEST(CategoriesTest, SplitAsTheRecipeNamesThem) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(SplitCategories("Soups Vegetables"), (Names{"Soups", "Vegetables"}));
  EXPECT_EQ(SplitCategories("Beef Main dish Ground beef"),
            (Names{"Beef", "Main dish", "Ground beef"}));
  // No comma here, yet the ampersand holds both words together as one name.
  EXPECT_EQ(SplitCategories("Cookies & Squares"), (Names{"Cookies & Squares"}));
  // With commas only the commas count, so the ampersand alone becomes a name.
  EXPECT_EQ(SplitCategories("Cookies, &, Squares"), (Names{"Cookies", "&", "Squares"}));
  // The empty piece between two commas gives no name, and blanks around a piece are trimmed.
  EXPECT_EQ(SplitCategories("Appetizers, Main dish,,  Mexican "),
            (Names{"Appetizers", "Main dish", "Mexican"}));
  // A blank line gives an empty list, not a list with one empty name.
  EXPECT_EQ(SplitCategories("   "), Names{});
}

// YieldNumber gives a usable count for any of these texts, while YieldSaysMore tells whether the
// text holds something that the number alone would lose, such as the word "loaves".
TEST(YieldTest, NumberIsTheFirstWholeNumber) {
  EXPECT_EQ(YieldNumber("6 servings"), 6);
  // Reading stops at the first whole number: the 1/2 is neither added nor rounded.
  EXPECT_EQ(YieldNumber("1 1/2 dozen"), 1);
  EXPECT_EQ(YieldNumber("about 24 cookies"), 24);
  // With no number, or with zero, the count falls back to 1.
  EXPECT_EQ(YieldNumber(""), 1);
  EXPECT_EQ(YieldNumber("0"), 1);
  // Twenty nines do not fit in a 64-bit integer, so digits cannot simply be accumulated; the
  // result is held at 1000000.
  EXPECT_EQ(YieldNumber("99999999999999999999"), 1000000);
  EXPECT_TRUE(YieldSaysMore("2 loaves"));
  EXPECT_FALSE(YieldSaysMore("6"));
}

}  // namespace
}  // namespace recipesort
