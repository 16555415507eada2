// The Meal-Master ingredient list by its fixed columns: one column, two columns with and without
// a right column on every line, continuations and sections in both columns, amounts of every
// form, and where the list gives way to the directions.
#include "export/meal_master_ingredients.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recipesort {
namespace {

// One ingredient field as Meal-Master writes it: the amount right-aligned in columns 1 to 7, the
// unit in 9 and 10, the text from 12.
std::string Field(std::string amount, std::string unit, std::string text) {
  // The size check keeps 7 - size from wrapping round to a huge unsigned number. "1 1/2" has five
  // characters and gets two blanks in front; an amount of more than seven would go in uncut and
  // push the unit and text to the right.
  amount.insert(0, amount.size() < 7 ? 7 - amount.size() : 0, ' ');
  // An empty unit becomes two blanks and a longer one is cut to two letters, so that 7 + 1 + 2 + 1
  // characters always stand before the text and it begins in column 12, provided the amount fits
  // its seven.
  unit.resize(2, ' ');
  return amount + " " + unit + " " + text;
}

// Two fields on one line, the second from column 42 as Meal-Master writes it (after the left
// field's 40 columns and a blank), or from column 41.
std::string Pair(const std::string& left, const std::string& right, std::size_t right_column = 42) {
  std::string line = left;
  // Padding to right_column - 1 puts the right field's first character exactly in right_column: 41
  // characters for column 42, 40 for column 41. The same call would cut a left field longer than
  // that, so the left texts in the cases have to be short.
  line.resize(right_column - 1, ' ');
  return line + right;
}

// One ingredient list and what it must give. The lines start at the first ingredient, with no
// header or title, and may run on into the directions. Section headings are expected among the
// ingredients as entries that begin with "## ". lines_used counts the lines the list takes from
// the top, blank ones included, so lines[lines_used] is where the directions begin.
struct ListCase {
  const char* what;
  std::vector<std::string> lines;
  std::vector<std::string> ingredients;
  std::size_t lines_used;
};

class IngredientListTest : public ::testing::TestWithParam<ListCase> {};

// Checks the entries and the count apart, since a list can give the right ingredients and still
// stop a line too early or too late. The suite's tests are told apart only by an index, so each
// failure prints the row's `what`.
TEST_P(IngredientListTest, ReadsTheColumns) {
  const ListCase& row = GetParam();
  const MealMasterIngredients list = ReadMealMasterIngredients(row.lines);
  EXPECT_EQ(list.ingredients, row.ingredients) << row.what;
  EXPECT_EQ(list.lines_used, row.lines_used) << row.what;
}

// The first case uses 4 lines: three fields and the blank one. In the sections case a section's
// left column comes out before its right, and both before the next heading. A continuation loses
// its hyphen and joins the last entry of its own column. The heading over the directions is not
// counted, so that list ends after 2 lines. In the overlong text, 29 letters fill columns 12 to 40
// and a blank falls in column 41, just as between two columns, but the letters from column 42
// stand where an amount belongs, so the line stays one ingredient.
INSTANTIATE_TEST_SUITE_P(
    EachLayout, IngredientListTest,
    ::testing::Values(
        ListCase{"one column, then the directions",
                 {Field("1", "c", "Pearl barley"), Field("1/2", "lb", "Mushrooms,  sliced"),
                  Field("2", "", "Carrots"), " ", "  Rinse the barley."},
                 {"1 c Pearl barley", "1/2 lb Mushrooms, sliced", "2 Carrots"},
                 4},
        ListCase{
            "amounts of every form",
            {Field("1 1/2", "c", "Flour"), Field("1/2", "ts", "Salt"), Field(".5", "oz", "Yeast"),
             Field("1-2", "tb", "Sugar"), Field("1-1 1/2", "c", "Milk"), Field("", "", "Oil")},
            {"1 1/2 c Flour", "1/2 ts Salt", ".5 oz Yeast", "1-2 tb Sugar", "1-1 1/2 c Milk",
             "Oil"},
            6},
        ListCase{"two columns on every line: the left column, then the right",
                 {Pair(Field("1", "c", "Flour"), Field("2", "", "Eggs")),
                  Pair(Field("1", "ts", "Salt"), Field("1", "c", "Milk"))},
                 {"1 c Flour", "1 ts Salt", "2 Eggs", "1 c Milk"},
                 2},
        ListCase{"two columns, the right one from column 41",
                 {Pair(Field("1", "c", "Flour"), Field("2", "", "Eggs"), 41),
                  Pair(Field("10", "ts", "Salt"), Field("1", "c", "Milk"), 41)},
                 {"1 c Flour", "10 ts Salt", "2 Eggs", "1 c Milk"},
                 2},
        ListCase{"two columns, the last line with none on the right",
                 {Pair(Field("1", "c", "Flour"), Field("2", "", "Eggs")),
                  Pair(Field("1", "ts", "Salt"), Field("1", "c", "Milk")), Field("", "", "Butter")},
                 {"1 c Flour", "1 ts Salt", "Butter", "2 Eggs", "1 c Milk"},
                 3},
        ListCase{"continuations in both columns",
                 {Pair(Field("1", "c", "Flour, sifted"), Field("2", "", "Eggs, beaten")),
                  Pair(Field("", "", "-twice"), Field("", "", "-until frothy")),
                  Field("", "", "-and again")},
                 {"1 c Flour, sifted twice and again", "2 Eggs, beaten until frothy"},
                 3},
        ListCase{"a continuation only in the right column",
                 {Pair(Field("1", "c", "ingredient1"), Field("1", "ts", "ingredient3")),
                  Pair(Field("1", "c", "ingredient2"), Field("", "", "-continued"))},
                 {"1 c ingredient1", "1 c ingredient2", "1 ts ingredient3 continued"},
                 2},
        ListCase{
            "sections in both columns, each section column by column",
            {Pair(Field("2", "", "Chiles"), Field("1", "", "Egg")),
             Pair(Field("1", "oz", "Cheese"), Field("3", "tb", "Flour")), "",
             "-----------------------------TOMATO SAUCE-----------------------------",
             Pair(Field("1", "sm", "Tomato"), Field("1", "ts", "Salt")),
             Pair(Field("1", "sm", "Onion"), Field("", "pn", "Cinnamon")), "MMMMM-----TOPPING",
             Field("1", "c", "Cream")},
            {"2 Chiles", "1 oz Cheese", "1 Egg", "3 tb Flour", "## TOMATO SAUCE", "1 sm Tomato",
             "1 sm Onion", "1 ts Salt", "pn Cinnamon", "## TOPPING", "1 c Cream"},
            8},
        ListCase{"a heading in each column",
                 {Pair("-----CRUST-----", "-----FILLING-----"),
                  Pair(Field("1", "c", "Flour"), Field("2", "c", "Apples"))},
                 {"## CRUST", "1 c Flour", "## FILLING", "2 c Apples"},
                 2},
        ListCase{"no ingredients: the directions begin at once",
                 {"  Mix everything and bake.", Field("1", "c", "Flour")},
                 {},
                 0},
        ListCase{"a heading over the directions stays with them",
                 {Field("1", "c", "Flour"), "", "-----DIRECTIONS-----", "", "  Bake it."},
                 {"1 c Flour"},
                 2},
        ListCase{"a corpus line: the right field from column 42",
                 {"      2    Chiles, calif.; roast & peel        1    Eggs; separated",
                  "  1 1/3 oz Cheese, monterey jack            3/16 c  Flour, all purpose",
                  "           Oil; for frying"},
                 {"2 Chiles, calif.; roast & peel", "1 1/3 oz Cheese, monterey jack",
                  "Oil; for frying", "1 Eggs; separated", "3/16 c Flour, all purpose"},
                 3},
        ListCase{"an overlong text is one ingredient, not two",
                 {"100 2/3 ts abcdefghijklmnopqrstuvwxyzabc defghijk"},
                 {"100 2/3 ts abcdefghijklmnopqrstuvwxyzabc defghijk"},
                 1}));

// The result tests as false when the line is no heading. The hyphens need not match in number or
// stand on both sides, and the MMMMM prefix goes with them. Hyphens with no text between them name
// no section, a single hyphen in column 12 is a continuation, and the mail line with three hyphens
// ends records in other kinds, so none of these may open a section.
TEST(SectionHeadingTest, EachFormGivesItsText) {
  EXPECT_EQ(SectionHeading("MMMMM-----SAUCE-----"), "SAUCE");
  EXPECT_EQ(SectionHeading("-----SAUCE-----"), "SAUCE");
  EXPECT_EQ(SectionHeading("  ------------TOMATO SAUCE------------"), "TOMATO SAUCE");
  EXPECT_FALSE(SectionHeading("-----------"));
  EXPECT_FALSE(SectionHeading("           -continued"));
  EXPECT_FALSE(SectionHeading("--- SampleMail 1.2"));
}

// Each refused line breaks one rule of the column plan, and the refusals are what end a list at
// the directions. Blank amount and unit columns are allowed, as in the line for oil, provided the
// text starts in column 12. The line "  350 F is hot enough" begins with a number like an
// ingredient, but its F lands in column 7, the last of the amount.
TEST(IngredientFieldTest, KeepsTheColumnPlan) {
  EXPECT_TRUE(ReadIngredientField("      1 c  Flour"));
  EXPECT_TRUE(ReadIngredientField("           Oil; for frying"));
  EXPECT_FALSE(ReadIngredientField("  Rinse the barley"));           // letters among the amount
  EXPECT_FALSE(ReadIngredientField("  350 F is hot enough"));        // a letter in the amount field
  EXPECT_FALSE(ReadIngredientField("              indented text"));  // text not in column 12
  EXPECT_FALSE(ReadIngredientField("      1 c1 Flour"));             // a digit in the unit
}

}  // namespace
}  // namespace recipesort
