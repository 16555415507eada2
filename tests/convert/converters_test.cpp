// Each converter driven on its own: sorted file and DELP.CFG written as bytes in a fresh
// directory, the converter run over the fake device, the converted file and the screen checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "convert/converters.h"
#include "tests/convert/converter_fixture.h"
#include "tests/convert/sample_recipes.h"

namespace recipesort::testing {
namespace {

// The expected lines are compared and joined as std::string, so the shared begin and end lines are
// turned into strings once here. Tests that build records from these two follow a change of the
// constants, while the worked examples further down spell the text out and fail on such a change.
const std::string kBegin(kBeginLine);
const std::string kEnd(kEndLine);

std::string Numbered(int number) {
  char text[16];
  std::snprintf(text, sizeof text, "line %04d", number);
  return text;
}

// Numbering starts at 1 and each line differs from the others, so a line lost, doubled or moved in
// a long record shows in the comparison. A count of 0 gives no lines.
std::vector<std::string> NumberedLines(int count) {
  std::vector<std::string> lines;
  for (int number = 1; number <= count; ++number) lines.push_back(Numbered(number));
  return lines;
}

// ---- What every converter shares ----

class EveryConverter : public ConverterFixture,
                       public ::testing::WithParamInterface<ConverterCase> {};

// The converted file exists beforehand, which separates the two ways of opening it. A converter
// with `appends` set must leave the earlier record in front of its own; the others must replace
// the file.
TEST_P(EveryConverter, WritesOneRecordAndShowsItsCount) {
  const ConverterCase& converter = GetParam();
  const std::string earlier = CrLf({"an earlier record"});
  WriteFile(converter.converted_file, earlier);
  WriteSettings(0, 0, 0);
  WriteFile(converter.sorted_file, SortedFile(RecipeOf(converter, {"  1 cup water"})));

  // An empty result means that the converter returned instead of ending the program. RunConverter
  // has then committed the outputs as well, so the converted file can be read back.
  EXPECT_EQ(RunConverter(converter.convert), std::nullopt);

  const std::string record = CrLf(RecordOf(converter, {"  1 cup water"}));
  EXPECT_EQ(ReadFile(converter.converted_file), converter.appends ? earlier + record : record);
  // The count stands right-aligned in columns 22 to 25, so 1 is three blanks and a digit. Columns
  // 26 and 27 stay blank, and the label starts in column 28.
  EXPECT_EQ(CellsAt(TheScreen(), converter.row, 22, 4), "   1");
  EXPECT_EQ(CellsAt(TheScreen(), converter.row, 26, 2), "  ");
  EXPECT_EQ(CellsAt(TheScreen(), converter.row, 28, static_cast<int>(converter.label.size())),
            converter.label);
  // One cell stands for the colours of the label: foreground 15 on background 1, the same
  // background that the frame has in the whole pass.
  const Cell& label_cell = TheScreen().At(converter.row, 28);
  EXPECT_EQ(label_cell.foreground, 15);
  EXPECT_EQ(label_cell.background, 1);
}

// With just the closing line to read, the converter still opens its output: a replaced file ends
// up empty and an appended one keeps its old bytes. No count is drawn at all, so the four cells
// are blank and do not show "   0".
TEST_P(EveryConverter, SortedFileWithoutRecipeShowsTheLabelOnly) {
  const ConverterCase& converter = GetParam();
  const std::string earlier = CrLf({"an earlier record"});
  WriteFile(converter.converted_file, earlier);
  WriteSettings(0, 0, 0);
  WriteFile(converter.sorted_file, std::string(kClosingLine));

  EXPECT_EQ(RunConverter(converter.convert), std::nullopt);

  EXPECT_EQ(ReadFile(converter.converted_file), converter.appends ? earlier : "");
  EXPECT_EQ(CellsAt(TheScreen(), converter.row, 22, 4), "    ");
  EXPECT_EQ(CellsAt(TheScreen(), converter.row, 28, static_cast<int>(converter.label.size())),
            converter.label);
}

TEST_P(EveryConverter, RecordLongerThan200LinesIsWrittenWhole) {
  const ConverterCase& converter = GetParam();
  WriteSettings(0, 0, 0);
  const std::vector<std::string> body = NumberedLines(260);
  WriteFile(converter.sorted_file,
            SortedFile(Join(RecipeOf(converter, body), RecipeOf(converter, {"short"}))));

  EXPECT_EQ(RunConverter(converter.convert), std::nullopt);

  EXPECT_EQ(ReadFile(converter.converted_file), CrLf(RecordsOf(converter, {body, {"short"}})));
  EXPECT_EQ(CellsAt(TheScreen(), converter.row, 22, 4), "   2");
}

// A record reaches the file when its terminator is read. Here the second recipe runs into the
// closing line first, so neither its begin line nor its body may appear, and the count stays at
// that of the whole recipe before it.
TEST_P(EveryConverter, RecipeWithoutTerminatorIsNotWritten) {
  const ConverterCase& converter = GetParam();
  WriteSettings(0, 0, 0);
  WriteFile(converter.sorted_file,
            SortedFile(Join(RecipeOf(converter, {"whole"}),
                            Join(converter.recipe_head, {"cut short", "before its end"}))));

  EXPECT_EQ(RunConverter(converter.convert), std::nullopt);

  EXPECT_EQ(ReadFile(converter.converted_file), CrLf(RecordOf(converter, {"whole"})));
  EXPECT_EQ(CellsAt(TheScreen(), converter.row, 22, 4), "   1");
}

// The converter's name becomes the end of the test name in place of a bare index. GoogleTest
// accepts letters, digits and underscores there and needs each name once, which binds the names in
// AllConverters().
INSTANTIATE_TEST_SUITE_P(Converters, EveryConverter, ::testing::ValuesIn(AllConverters()),
                         [](const auto& test) { return std::string(test.param.name); });

// The start steps come in each converter's own order, which shows when one of them fails: the
// label stands on the screen or not, the converted file was created or not.
struct StartOrderCase {
  std::size_t converter;  // index into AllConverters()
  // True when the label is drawn before DELP.CFG is read, so that it is on the screen when the
  // settings file turns out to be missing.
  bool label_before_settings;
  // True when the label is drawn before the sorted file is opened. Both flags are false for a
  // converter that reads the settings and opens its files before it draws.
  bool label_before_sorted_file;
};

// GoogleTest finds this function by its name and the namespace of its argument, so it must stay
// beside the struct. Without it a failure would list the raw bytes of the case.
void PrintTo(const StartOrderCase& each, std::ostream* out) {
  *out << AllConverters()[each.converter].name;
}

class StartOrder : public ConverterFixture, public ::testing::WithParamInterface<StartOrderCase> {};

// The sorted file and an earlier converted file are both there, so DELP.CFG is the one file that
// can stop the converter. How far the converter got is then read from the screen.
TEST_P(StartOrder, MissingSettingsFileStopsAtTheConvertersOwnPoint) {
  const ConverterCase& converter = AllConverters()[GetParam().converter];
  WriteFile(converter.sorted_file, SortedFile(RecipeOf(converter, {"body"})));
  WriteFile(converter.converted_file, "earlier\r\n");

  // The status comes from the ProgramEnd that RunConverter catches. A converter that returned
  // would give an empty optional, which is unequal to any status, so this line also fails when the
  // missing file goes unnoticed.
  EXPECT_EQ(RunConverter(converter.convert), kExitFatal);

  // The comparison is kept as a value instead of being expected at once, because either answer is
  // right for some converter; the case says which.
  const bool label_shown = CellsAt(TheScreen(), converter.row, 28,
                                   static_cast<int>(converter.label.size())) == converter.label;
  EXPECT_EQ(label_shown, GetParam().label_before_settings);
  // Opened before the stop or not, the converted file is as the converter found it.
  EXPECT_EQ(ReadFile(converter.converted_file), "earlier\r\n");
  EXPECT_NE(TheDevice().last_snapshot.find("File not found"), std::string::npos);
}

// Here the settings can be read and the sorted file is absent, so the stop comes at the opening of
// the files. A converter with the order settings, label, files shows its label; one that opens its
// files first does not.
TEST_P(StartOrder, MissingSortedFileStopsAtTheConvertersOwnPoint) {
  const ConverterCase& converter = AllConverters()[GetParam().converter];
  WriteSettings(0, 0, 0);

  EXPECT_EQ(RunConverter(converter.convert), kExitFatal);

  const bool label_shown = CellsAt(TheScreen(), converter.row, 28,
                                   static_cast<int>(converter.label.size())) == converter.label;
  EXPECT_EQ(label_shown, GetParam().label_before_sorted_file);
  EXPECT_NE(TheDevice().last_snapshot.find("File not found"), std::string::npos);
}

// The flags follow from the order noted above each group. For files, label, settings the label
// comes before the settings but after the files, giving true and false; for settings, label, files
// it is the reverse. A new converter needs a row here, since the indexes are written out and are
// not taken from AllConverters().
INSTANTIATE_TEST_SUITE_P(Converters, StartOrder,
                         ::testing::Values(
                             // settings, files, label
                             StartOrderCase{0, false, false}, StartOrderCase{1, false, false},
                             StartOrderCase{2, false, false},
                             // settings, label, files
                             StartOrderCase{3, false, true},
                             // files, label, settings
                             StartOrderCase{4, true, false},
                             // settings, files, label
                             StartOrderCase{5, false, false},
                             // settings, label, files
                             StartOrderCase{6, false, true}),
                         [](const auto& test) {
                           return std::string(AllConverters()[test.param.converter].name);
                         });

// The lines that a converter reads on its own after a recognised line have the line loop's end
// test: a sorted file that ends among them (no closing line) ends the converter, and the recipe
// cut there is not written. The sorting pass never writes such a file.
const ConverterCase& ConverterNamed(std::string_view name) {
  // The names are compared whole and with their capitals. The reference returned points into
  // AllConverters(), so that list must outlive the call.
  for (const ConverterCase& converter : AllConverters()) {
    if (converter.name == name) return converter;
  }
  // ADD_FAILURE marks the test as failed and goes on, where FAIL would need a function that
  // returns void. The first converter is returned just so that there is a valid reference to give
  // back.
  ADD_FAILURE() << "no converter " << name;
  return AllConverters().front();
}

// One way for a sorted file to stop in the middle of a recipe, right after a line that makes its
// converter read further lines on its own.
struct EndAmongOwnReadsCase {
  const char* name;
  // Looked up with ConverterNamed, so it must be spelled as the name in AllConverters().
  const char* converter;
  std::vector<std::string> cut_recipe;  // the file's last lines, after a whole recipe
};

void PrintTo(const EndAmongOwnReadsCase& each, std::ostream* out) {
  *out << each.name;
}

class EndAmongOwnReads : public ConverterFixture,
                         public ::testing::WithParamInterface<EndAmongOwnReadsCase> {};

// The file is built with CrLf and not with SortedFile, so no closing line follows and the
// converter meets the real end of the file. The whole recipe in front proves that the work done
// before the cut is kept and counted.
TEST_P(EndAmongOwnReads, EndsTheConverterWithoutTheCutRecipe) {
  const ConverterCase& converter = ConverterNamed(GetParam().converter);
  WriteSettings(0, 0, 0);
  WriteFile(converter.sorted_file,
            CrLf(Join(RecipeOf(converter, {"whole"}), GetParam().cut_recipe)));

  EXPECT_EQ(RunConverter(converter.convert), std::nullopt);

  EXPECT_EQ(ReadFile(converter.converted_file), CrLf(RecordOf(converter, {"whole"})));
  EXPECT_EQ(CellsAt(TheScreen(), converter.row, 22, 4), "   1");
}

// The cases end the file at each depth of a converter's own reads. CompuChef reads two lines after
// a title, so it is cut after one and after two; Vittles reads three after its header, so it is
// cut after one, two and three. OTHER and Stevens read one line, which is then the last of the
// file.
INSTANTIATE_TEST_SUITE_P(
    Converters, EndAmongOwnReads,
    ::testing::Values(EndAmongOwnReadsCase{"CompuChefTitle",
                                           "CompuChef",
                                           {"    " + Repeat('*', 61), "    *****  PIE  *****",
                                            "    " + Repeat('*', 61)}},
                      EndAmongOwnReadsCase{"CompuChefTitleThenTwoLines",
                                           "CompuChef",
                                           {"    *****  PIE  *****", "    " + Repeat('*', 61), ""}},
                      EndAmongOwnReadsCase{"OtherStart", "Other", {"---Start", "x"}},
                      EndAmongOwnReadsCase{"StevensTitle", "Stevens", {"%%%%%  Pie  %%%%%", "x"}},
                      EndAmongOwnReadsCase{"VittlesHeader", "Vittles", {"=====< RECIPE EXT", "a"}},
                      EndAmongOwnReadsCase{
                          "VittlesHeaderThenTwoLines", "Vittles", {"=====< RECIPE EXT", "a", "b"}},
                      EndAmongOwnReadsCase{"VittlesHeaderThenThreeLines",
                                           "Vittles",
                                           {"=====< RECIPE EXT", "a", "b", "c"}}),
    [](const auto& test) { return std::string(test.param.name); });

// The one keyword of OTHER (rule D1) and Stevens (rule D2) records for every triple of 0 and 1.
struct DefaultKeywordCase {
  // The three numbers as they go into DELP.CFG, one per line.
  CaseStyle style;
  // The two expected keywords are held apart because the converters do not agree for every triple:
  // for 1, 1, 1 this one is "misc" and the Stevens one is "MISC".
  std::string other;
  std::string stevens;
};

// Gives the triple as three digits, 0, 1, 0 as "010", for both the printed case and the test name,
// which is then "Style010".
std::string StyleDigits(const CaseStyle& style) {
  return std::to_string(style.first) + std::to_string(style.second) + std::to_string(style.third);
}

void PrintTo(const DefaultKeywordCase& each, std::ostream* out) {
  *out << "style " << StyleDigits(each.style);
}

class DefaultKeyword : public ConverterFixture,
                       public ::testing::WithParamInterface<DefaultKeywordCase> {};

// Both converters run under the same DELP.CFG and on the same title, so a difference between the
// two records can come from the keyword rule alone. They write to separate files, and neither run
// disturbs the other's result.
TEST_P(DefaultKeyword, FollowsTheCaseStyle) {
  const CaseStyle& style = GetParam().style;
  WriteSettings(style.first, style.second, style.third);
  WriteFile("OTHER", SortedFile({"---Start", "pie", " ", "---End"}));
  WriteFile("STEVENS",
            SortedFile({Repeat('%', 20), "%%%%%  pie  %%%%%", Repeat('%', 20), " ", "--- "}));
  ASSERT_EQ(RunConverter(ConvertOther), std::nullopt);
  ASSERT_EQ(RunConverter(ConvertStevens), std::nullopt);

  // The title depends on the first number alone: "pie" becomes "PIE" for 1 and "Pie" for 0,
  // whatever the other two are.
  const std::string title = style.first == 1 ? "Title: PIE" : "Title: Pie";
  EXPECT_EQ(ReadFile("OT2PLOUT"),
            CrLf({kBegin, " ", title, "Keywords: " + GetParam().other, " ", kEnd}));
  EXPECT_EQ(ReadFile("SS2PLOUT"),
            CrLf({kBegin, " ", title, "Keywords: " + GetParam().stevens, " ", kEnd}));
}

// All eight triples are listed because the keyword does not follow one number by itself. With the
// second number at 1 and the others at 0 it is "Misc", yet with the third at 1 as well it falls
// back to "misc". Only the last row has different words for the two converters.
INSTANTIATE_TEST_SUITE_P(Triples, DefaultKeyword,
                         ::testing::Values(DefaultKeywordCase{{0, 0, 0}, "misc", "misc"},
                                           DefaultKeywordCase{{0, 0, 1}, "misc", "misc"},
                                           DefaultKeywordCase{{0, 1, 0}, "Misc", "Misc"},
                                           DefaultKeywordCase{{0, 1, 1}, "misc", "misc"},
                                           DefaultKeywordCase{{1, 0, 0}, "misc", "misc"},
                                           DefaultKeywordCase{{1, 0, 1}, "Misc", "Misc"},
                                           DefaultKeywordCase{{1, 1, 0}, "MISC", "MISC"},
                                           DefaultKeywordCase{{1, 1, 1}, "misc", "MISC"}),
                         [](const auto& test) { return "Style" + StyleDigits(test.param.style); });

// ---- CompuChef ----

const std::string kStarLine = "    " + Repeat('*', 61);
// This exact line closes a CompuChef record and is replaced by the end line. A line of the same
// shape with other words in it is copied as text, as OtherRecipeEndLineJoinsTwoRecipes shows.
const std::string kCompuChefEnd = "    *** Recipe Via Compu-Chef ***";

using CompuChefConversion = ConverterFixture;

// The star line gives the begin line and a blank one, the title loses its asterisks, and the two
// lines behind it vanish. The columns of categories become a list with commas. The second setting
// is 1, so keywords start with a capital, but "Main-dishes" keeps its small d after the hyphen,
// unlike a title. The empty line after the end line is not written, as no record follows.
TEST_F(CompuChefConversion, WorkedExample) {
  WriteSettings(0, 1, 0);
  WriteFile("COMPCHEF", SortedFile({
                            "    *************************************************************",
                            "    *****   CHICKEN POT PIE (FAMILY SIZE)                   *****",
                            "    *************************************************************",
                            "",
                            "    Categories: Poultry         Pies            Main-dishes",
                            "",
                            "      1 lb  chicken breasts",
                            " ",
                            "    *** Recipe Via Compu-Chef ***",
                            "",
                        }));

  EXPECT_EQ(RunConverter(ConvertCompuChef), std::nullopt);

  EXPECT_EQ(ReadFile("CC2PLOUT"), CrLf({
                                      "-Begin Recipe Export- Plattero version 0.96 Beta A",
                                      " ",
                                      "Title: Chicken Pot Pie (Family Size)",
                                      "Keywords: Poultry, Pies, Main-dishes",
                                      "",
                                      "      1 lb  chicken breasts",
                                      " ",
                                      "-End Recipe Export-",
                                  }));
}

// The empty line that follows an end line is held until the next record is written and then stands
// before its begin line. After the last recipe no record takes it up, so the file ends with the
// end line and not with an empty one.
TEST_F(CompuChefConversion, EmptyLineAfterTheEndLineLeadsTheNextRecord) {
  WriteSettings(0, 0, 0);
  WriteFile("COMPCHEF", SortedFile({kStarLine, "    *****  ONE  *****", kStarLine, "", " ",
                                    kCompuChefEnd, "", kStarLine, "    *****  TWO  *****",
                                    kStarLine, "", " ", kCompuChefEnd, ""}));

  EXPECT_EQ(RunConverter(ConvertCompuChef), std::nullopt);

  EXPECT_EQ(ReadFile("CC2PLOUT"),
            CrLf({kBegin, " ", "Title: One", " ", kEnd, "", kBegin, " ", "Title: Two", " ", kEnd}));
  EXPECT_EQ(CellsAt(TheScreen(), 5, 22, 4), "   2");
}

// A star line opens a record only when none is open. A later one is neither copied nor turned into
// a second begin line, unlike a second "---Start" in the OTHER converter, which does add one.
TEST_F(CompuChefConversion, StarLineWhileARecordIsOpenIsDropped) {
  WriteSettings(0, 0, 0);
  // The third star line comes after the two lines dropped behind the title.
  WriteFile("COMPCHEF", SortedFile({kStarLine, "    *****  ONE  *****", "dropped", "dropped",
                                    kStarLine, "body", " ", kCompuChefEnd, ""}));

  EXPECT_EQ(RunConverter(ConvertCompuChef), std::nullopt);

  EXPECT_EQ(ReadFile("CC2PLOUT"), CrLf({kBegin, " ", "Title: One", "body", " ", kEnd}));
}

// If these two lines went through the usual tests, the record would gain a "Keywords: " line and a
// second title. Reading goes on as usual at "body", and the count stays at 1.
TEST_F(CompuChefConversion, TwoLinesAfterTheTitleAreDroppedUntested) {
  WriteSettings(0, 0, 0);
  // A categories line and a title line there are neither converted nor stored; only the end line
  // would have counted (see ShortRecipe).
  WriteFile("COMPCHEF", SortedFile({kStarLine, "    *****  ONE  *****", "    Categories: Pies",
                                    "    *****  TWO  *****", "body", " ", kCompuChefEnd, ""}));

  EXPECT_EQ(RunConverter(ConvertCompuChef), std::nullopt);

  EXPECT_EQ(ReadFile("CC2PLOUT"), CrLf({kBegin, " ", "Title: One", "body", " ", kEnd}));
  EXPECT_EQ(CellsAt(TheScreen(), 5, 22, 4), "   1");
}

// The foreign end line does not close the record, so it and the empty line after it are copied as
// body. The next star line then meets an open record and is dropped, while the second title is
// still converted. One record with two titles comes out.
TEST_F(CompuChefConversion, OtherRecipeEndLineJoinsTwoRecipes) {
  WriteSettings(0, 0, 0);
  const std::string foreign_end = "    *** Recipe From Elsewhere ***";
  WriteFile("COMPCHEF", SortedFile({kStarLine, "    *****  ONE  *****", kStarLine, "", "first", " ",
                                    foreign_end, "", kStarLine, "    *****  TWO  *****", kStarLine,
                                    "", "second", " ", kCompuChefEnd, ""}));

  EXPECT_EQ(RunConverter(ConvertCompuChef), std::nullopt);

  EXPECT_EQ(ReadFile("CC2PLOUT"), CrLf({kBegin, " ", "Title: One", "first", " ", foreign_end, "",
                                        "Title: Two", "second", " ", kEnd}));
}

// Ten asterisks are too few for a start line, so the first such line is copied where the begin
// line would stand. The second one disappears only because it is the first of the two lines
// dropped after the title. The end line still closes and writes the record.
TEST_F(CompuChefConversion, TenAsterisksGiveNoBeginLine) {
  WriteSettings(0, 0, 0);
  const std::string ten = "    " + Repeat('*', 10);
  WriteFile("COMPCHEF",
            SortedFile({ten, "    *****  ONE  *****", ten, "", "body", " ", kCompuChefEnd, ""}));

  EXPECT_EQ(RunConverter(ConvertCompuChef), std::nullopt);

  EXPECT_EQ(ReadFile("CC2PLOUT"), CrLf({ten, "Title: One", "body", " ", kEnd}));
}

// ---- Meal-Master ----

const std::string kImportableHeader(kMealMasterImportableHeader);
// The extracted converter takes this header and the v6.15 one as start lines. It does not take the
// importable header, which it copies like any other line.
const std::string kV614Header(kMealMasterV614Header);
const std::string kV615Header(kMealMasterV615Header);

// The example carries the two special cases of this format. The title is cut at "+", which leaves
// "Beef Stew " with the blank that stood before the sign. "Main dish" stays together as one
// keyword, while the blanks after it separate "Beef" and "Stews".
const std::vector<std::string> kImportableExample = {
    "----- Recipe in Meal-Master v6.2 and above Importable Format from DELP 4.4",
    "",
    "     Title: Beef Stew + Dumplings",
    "Categories: Main dish Beef Stews",
    "  Servings: 6",
    "",
    "      2 lb beef chuck, cubed",
    Repeat('-', 79),
};
// This record holds for the settings 0, 1, 0, which capitalise the keywords. A test that uses it
// under other settings must spell out its own lines.
const std::vector<std::string> kImportableExampleRecord = {
    "-Begin Recipe Export- Plattero version 0.96 Beta A",
    "",
    "Title: Beef Stew ",
    "Keywords: Main Dish, Beef, Stews",
    "  Servings: 6",
    "",
    "      2 lb beef chuck, cubed",
    "-End Recipe Export-",
};
// This form closes with 77 hyphens and the importable example with 79. Both converters accept
// either length, so the two examples cover one each.
const std::vector<std::string> kExtractedExample = {
    "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------",
    "",
    "     Title: Pickled Beets",
    "Categories: Vegetables Canning",
    "  Servings: 8",
    Repeat('-', 77),
};
// This record belongs to the settings 0, 0, 0: the keywords are in small letters, while the title
// still has word capitals.
const std::vector<std::string> kExtractedExampleRecord = {
    "-Begin Recipe Export- Plattero version 0.96 Beta A",
    "",
    "Title: Pickled Beets",
    "Keywords: vegetables, canning",
    "  Servings: 8",
    "-End Recipe Export-",
};

using MealMasterConversion = ConverterFixture;

// MM2PLOUT has text from before, which must stay in front byte for byte. The count on row 7 covers
// this converter's own records and takes no account of what the file already held.
TEST_F(MealMasterConversion, ImportableWorkedExampleIsAppended) {
  WriteSettings(0, 1, 0);
  WriteFile("MM2PLOUT", CrLf({"from an earlier run"}));
  WriteFile("IMPORT.MMF", SortedFile(kImportableExample));

  EXPECT_EQ(RunConverter(ConvertMealMasterImportable), std::nullopt);

  EXPECT_EQ(ReadFile("MM2PLOUT"), CrLf({"from an earlier run"}) + CrLf(kImportableExampleRecord));
  EXPECT_EQ(CellsAt(TheScreen(), 7, 22, 4), "   1");
}

// Both Meal-Master converters write to MM2PLOUT, so they must run in this order for the importable
// record to come first. The file ends with three records, but the screen shows 1 on row 7 and 2 on
// row 9.
TEST_F(MealMasterConversion, ExtractedRecordsFollowImportableOnesWithTheirOwnCount) {
  WriteSettings(0, 1, 0);
  WriteFile("IMPORT.MMF", SortedFile(kImportableExample));
  WriteFile("MEALMAST", SortedFile(Join(kExtractedExample, kExtractedExample)));

  ASSERT_EQ(RunConverter(ConvertMealMasterImportable), std::nullopt);
  // The settings change between the two runs, and the second converter must follow the new ones.
  // Its keywords therefore come out small, although the record before them in the file has
  // capitals.
  WriteSettings(0, 0, 0);
  ASSERT_EQ(RunConverter(ConvertMealMasterExtracted), std::nullopt);

  EXPECT_EQ(ReadFile("MM2PLOUT"), CrLf(kImportableExampleRecord) + CrLf(kExtractedExampleRecord) +
                                      CrLf(kExtractedExampleRecord));
  EXPECT_EQ(CellsAt(TheScreen(), 7, 22, 4), "   1");
  EXPECT_EQ(CellsAt(TheScreen(), 9, 22, 4), "   2");
}

TEST_F(MealMasterConversion, BothExtractedHeadersStartARecordAndEitherEndLineEndsIt) {
  WriteSettings(0, 0, 0);
  WriteFile("MEALMAST", SortedFile({kV615Header, "", "     Title: One", Repeat('-', 77),
                                    kV614Header, "", "     Title: Two", Repeat('-', 79),
                                    kImportableHeader, "", "     Title: Three", Repeat('-', 79)}));

  EXPECT_EQ(RunConverter(ConvertMealMasterExtracted), std::nullopt);

  EXPECT_EQ(ReadFile("MM2PLOUT"), CrLf({kBegin, "", "Title: One", kEnd, kBegin, "", "Title: Two",
                                        kEnd, kImportableHeader, "", "Title: Three", kEnd}));
}

// Real files indent their title and categories lines in more than one way: each is known by its
// label after any blanks, in both forms.
struct LabelBlanksCase {
  // Forms the test name together with the two numbers of blanks, so the three together must differ
  // from case to case.
  const char* name;
  // The same kind of function pointer that RunConverter takes; the second argument is left at null
  // by these tests.
  void (*convert)(Console&, RecordHandOver*);
  std::string sorted_file;
  std::string header;
  std::size_t title_blanks;
  std::size_t categories_blanks;
};

class MealMasterLabelBlanks : public ConverterFixture,
                              public ::testing::WithParamInterface<LabelBlanksCase> {};

// The indent before a recognised label is lost, but the servings line keeps its own because it is
// copied. The title has two blanks at its end and they are trimmed, in contrast to a title cut at
// "+", which keeps the blank before the sign.
TEST_P(MealMasterLabelBlanks, TitleAndCategoriesAreRecognisedAfterAnyBlanks) {
  const LabelBlanksCase& c = GetParam();
  WriteSettings(0, 0, 0);
  WriteFile(c.sorted_file,
            SortedFile({c.header, "", std::string(c.title_blanks, ' ') + "Title: Beef Stew  ",
                        std::string(c.categories_blanks, ' ') + "Categories: Main dish Beef",
                        "  Servings: 4", Repeat('-', 79)}));

  EXPECT_EQ(RunConverter(c.convert), std::nullopt);

  EXPECT_EQ(ReadFile("MM2PLOUT"), CrLf({kBegin, "", "Title: Beef Stew", "Keywords: main dish, beef",
                                        "  Servings: 4", kEnd}));
}

// Five widths for each of the two converters give ten cases with equal indents, and two more have
// a different indent for each label. A test that took the width of one line from the other would
// pass the first ten and fail the last two.
std::vector<LabelBlanksCase> LabelBlanksCases() {
  std::vector<LabelBlanksCase> cases;
  for (const std::size_t blanks : {0U, 1U, 5U, 6U, 8U}) {
    cases.push_back({"Importable", ConvertMealMasterImportable, "IMPORT.MMF", kImportableHeader,
                     blanks, blanks});
    cases.push_back(
        {"Extracted", ConvertMealMasterExtracted, "MEALMAST", kV614Header, blanks, blanks});
  }
  // The two layouts of real extracted files: five blanks with none, six with one.
  cases.push_back({"Extracted", ConvertMealMasterExtracted, "MEALMAST", kV615Header, 6, 1});
  cases.push_back(
      {"Importable", ConvertMealMasterImportable, "IMPORT.MMF", kImportableHeader, 5, 0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(LeadingBlanks, MealMasterLabelBlanks,
                         ::testing::ValuesIn(LabelBlanksCases()),
                         [](const ::testing::TestParamInfo<LabelBlanksCase>& param) {
                           // Both numbers go into the name, for example
                           // "ExtractedTitle6Categories1", because two cases can share the
                           // converter and the title's indent and must still be told apart.
                           return std::string(param.param.name) + "Title" +
                                  std::to_string(param.param.title_blanks) + "Categories" +
                                  std::to_string(param.param.categories_blanks);
                         });

// A label counts only with a blank after its colon, so "Title:Not Converted" and the bare
// "Categories:" are copied with their indent. Rows of 78 and 80 hyphens are body text; the 79 at
// the end close the record. The stray line before the header is kept too and goes out ahead of the
// begin line.
TEST_F(MealMasterConversion, StrayLinesAndNearMissesAreCopied) {
  WriteSettings(0, 0, 0);
  WriteFile("IMPORT.MMF", SortedFile({"stray line", kImportableHeader, "     Title:Not Converted",
                                      "     Title: Converted", "Categories:", "Categories: a b",
                                      Repeat('-', 78), Repeat('-', 80), Repeat('-', 79)}));

  EXPECT_EQ(RunConverter(ConvertMealMasterImportable), std::nullopt);

  EXPECT_EQ(ReadFile("MM2PLOUT"),
            CrLf({"stray line", kBegin, "     Title:Not Converted", "Title: Converted",
                  "Categories:", "Keywords: a, b", Repeat('-', 78), Repeat('-', 80), kEnd}));
}

// Several exporters put the title (or the categories) on the line right after the start line,
// with no blank line between. That line is converted as any later one; an end line there closes
// the record (see ShortRecipe); any other line there is copied as it is, even a start line. Every
// layout runs in both converters and under each start line, followed by a usual recipe that must
// come out unchanged.
struct MealMasterForm {
  // Three forms share two converters, so this name, and not the converter's, tells the start lines
  // apart in a test name.
  const char* name;
  void (*convert)(Console&, RecordHandOver*);
  std::string sorted_file;
  std::string header;
};

void PrintTo(const MealMasterForm& form, std::ostream* out) {
  *out << form.name;
}

// The headers are copied in when this list is built. Objects of one source file are initialised
// from top to bottom, so the list has to stay below the header strings; above them it would copy
// strings that do not exist yet.
const std::vector<MealMasterForm> kMealMasterForms = {
    {"Importable", ConvertMealMasterImportable, "IMPORT.MMF", kImportableHeader},
    {"ExtractedV614", ConvertMealMasterExtracted, "MEALMAST", kV614Header},
    {"ExtractedV615", ConvertMealMasterExtracted, "MEALMAST", kV615Header},
};

// A recipe and its record without their first and last lines, which the test adds for each form.
// The record is written for the settings 0, 0, 0.
struct SecondLineCase {
  const char* name;
  std::vector<std::string> after_start;  // the recipe's lines between start and end line
  std::vector<std::string> record_body;  // the record's lines between begin and end line
};

void PrintTo(const SecondLineCase& layout, std::ostream* out) {
  *out << layout.name;
}

// The layouts come in pairs that mark a border. "  Categories:   " has the blank after its colon
// and nothing to list, so it gives the default keyword; "Categories:" lacks that blank and is
// copied. In the same way a title without any indent is converted, but one without the blank after
// its colon, or in small letters, is not.
const std::vector<SecondLineCase> kSecondLineCases = {
    {"TitleThenCategories",
     {"     Title: Beef Stew + Dumplings", "Categories: Main dish Beef", "  Servings: 4"},
     {"Title: Beef Stew ", "Keywords: main dish, beef", "  Servings: 4"}},
    {"TitleWithoutCategories",
     {"     Title: Pickled beets", "  Servings: 8", "", "      2 lb beets"},
     {"Title: Pickled Beets", "  Servings: 8", "", "      2 lb beets"}},
    {"TitleWithSixBlanksThenIndentedCategories",
     {"      Title: Lentil Soup", " Categories: Soups Vegetarian", "      Yield: 4 servings"},
     {"Title: Lentil Soup", "Keywords: soups, vegetarian", "      Yield: 4 servings"}},
    {"TitleWithoutBlanks",
     {"Title: chicken SOUP + rice", "  Servings: 2"},
     {"Title: Chicken Soup ", "  Servings: 2"}},
    {"CategoriesThenTitle",
     {"Categories: Soups Beef", "     Title: Soup"},
     {"Keywords: soups, beef", "Title: Soup"}},
    {"EmptyCategories",
     {"  Categories:   ", "     Title: Soup"},
     {"Keywords: misc", "Title: Soup"}},
    {"EmptyLineIsCopied", {"", "     Title: Soup"}, {"", "Title: Soup"}},
    {"BlanksAreCopied", {"   ", "     Title: Soup"}, {"   ", "Title: Soup"}},
    {"ServingsLineIsCopied",
     {"  Servings: 4", "     Title: Soup"},
     {"  Servings: 4", "Title: Soup"}},
    {"TitleWithoutItsBlankIsCopied", {"     Title:Soup"}, {"     Title:Soup"}},
    {"CategoriesWithoutItsBlankIsCopied", {"Categories:"}, {"Categories:"}},
    {"SmallLettersAreCopied", {"     title: Soup"}, {"     title: Soup"}},
};

class MealMasterSecondLine
    : public ConverterFixture,
      public ::testing::WithParamInterface<std::tuple<MealMasterForm, SecondLineCase>> {};

// The usual recipe behind the layout catches a converter that reads one line too many or leaves a
// record open: either would change the second record. The first recipe closes with 79 hyphens and
// the second with 77, so both end lines are met in every run.
TEST_P(MealMasterSecondLine, TitleOrCategoriesThereIsConvertedAnyOtherLineCopied) {
  const auto& [form, layout] = GetParam();
  WriteSettings(0, 0, 0);
  const std::vector<std::string> usual_recipe = {form.header, "", "     Title: Next",
                                                 Repeat('-', 77)};
  WriteFile(form.sorted_file,
            SortedFile(Join(Join(Join({form.header}, layout.after_start), {Repeat('-', 79)}),
                            usual_recipe)));

  EXPECT_EQ(RunConverter(form.convert), std::nullopt);

  EXPECT_EQ(ReadFile("MM2PLOUT"), CrLf(Join(Join(Join({kBegin}, layout.record_body), {kEnd}),
                                            {kBegin, "", "Title: Next", kEnd})));
}

// Every form is combined with every layout: 3 forms and 12 layouts make 36 tests, named for
// example "ExtractedV614EmptyCategories".
INSTANTIATE_TEST_SUITE_P(
    Layouts, MealMasterSecondLine,
    ::testing::Combine(::testing::ValuesIn(kMealMasterForms),
                       ::testing::ValuesIn(kSecondLineCases)),
    [](const ::testing::TestParamInfo<std::tuple<MealMasterForm, SecondLineCase>>& param) {
      return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name;
    });

// A start line right after a start line is copied too, whichever form it is of.
TEST_F(MealMasterConversion, StartLineRightAfterAStartLineIsCopied) {
  for (const MealMasterForm& form : kMealMasterForms) {
    SCOPED_TRACE(form.name);
    WriteSettings(0, 0, 0);
    // The converters append to MM2PLOUT, and the three forms share one scratch directory. Without
    // this the second form would find the first one's record in front of its own.
    WriteFile("MM2PLOUT", "");
    WriteFile(form.sorted_file,
              SortedFile({form.header, form.header, "     Title: Soup", Repeat('-', 79)}));

    EXPECT_EQ(RunConverter(form.convert), std::nullopt);

    EXPECT_EQ(ReadFile("MM2PLOUT"), CrLf({kBegin, form.header, "Title: Soup", kEnd}));
    // The next form gets a screen and a device as a new run would have them. The first form
    // already has these from SetUp, so the change comes at the end of the loop.
    NewConsole();
  }
}

// The second start line opens a record and its second line is read at once, which is where the
// file stops. That record is dropped and the whole recipe before it stays. The expected lines are
// spelled out because the settings here give small keywords, unlike kImportableExampleRecord.
TEST_F(MealMasterConversion, EndOfFileRightAfterAStartLineEndsTheConverter) {
  WriteSettings(0, 0, 0);
  // No closing line: the line after the second start line is the file's last.
  WriteFile("IMPORT.MMF", CrLf(Join(kImportableExample, {kImportableHeader, "last"})));

  EXPECT_EQ(RunConverter(ConvertMealMasterImportable), std::nullopt);

  EXPECT_EQ(ReadFile("MM2PLOUT"),
            CrLf({kBegin, "", "Title: Beef Stew ", "Keywords: main dish, beef, stews",
                  "  Servings: 6", "", "      2 lb beef chuck, cubed", kEnd}));
}

// The header becomes one begin line with no blank line added, so the record has 1 + 1 + 198 + 1 =
// 201 lines. The end line is the 201st, and a limit of 200 would lose exactly that one.
TEST_F(MealMasterConversion, RecipeOf200LinesNeeds201Slots) {
  WriteSettings(0, 0, 0);
  // The header, the second line and 198 further lines, then the hyphens.
  const std::vector<std::string> body = NumberedLines(198);
  WriteFile("IMPORT.MMF", SortedFile(Join(Join({kImportableHeader, ""}, body), {Repeat('-', 79)})));

  EXPECT_EQ(RunConverter(ConvertMealMasterImportable), std::nullopt);

  const std::vector<std::string> record = Join(Join({kBegin, ""}, body), {kEnd});
  // Checks the sum of the test itself, so that a change to the body cannot quietly move the record
  // off the length it is meant to have.
  ASSERT_EQ(record.size(), 201U);
  EXPECT_EQ(ReadFile("MM2PLOUT"), CrLf(record));
}

// ---- MRS ----

using MrsConversion = ConverterFixture;

// The rule for the first title starts afresh with each record, so "stir-fry" is converted though
// the record before it had two titles. Both "--- MRS" and " --- " end a record, while the bare
// "---" has no blank after it and is copied. MRS keywords are split at every blank: "Main dish"
// gives two, where Meal-Master keeps one.
TEST_F(MrsConversion, OnlyTheFirstTitleOfARecordIsConvertedAndEveryKeywordsLine) {
  WriteSettings(0, 0, 0);
  WriteFile("MRS-MAST",
            SortedFile({"MRS: MASTER RECIPE SYSTEM 3.0", "", "TITLE:     beef stew (quick)",
                        "TITLE:     second title", "KEYWORDS:  Main dish Beef", "KEYWORDS:  Quick",
                        "---", "  2 lb beef", " ", "--- MRS", "MRS: MASTER RECIPE SYSTEM",
                        "TITLE:     stir-fry", " ", " --- "}));

  EXPECT_EQ(RunConverter(ConvertMrs), std::nullopt);

  EXPECT_EQ(ReadFile("MR2PLOUT"),
            CrLf({kBegin, "", "Title: Beef Stew (Quick)", "TITLE:     second title",
                  "Keywords: main, dish, beef", "Keywords: quick", "---", "  2 lb beef", " ", kEnd,
                  kBegin, "Title: Stir-Fry", " ", kEnd}));
  EXPECT_EQ(CellsAt(TheScreen(), 11, 22, 4), "   2");
}

// Without the words RECIPE SYSTEM the first line is no start line and goes out as it is. The
// title, the keywords and the end line are handled all the same, so the record differs only in its
// first line. The settings 1, 1, 0 put both title and keywords in capitals.
TEST_F(MrsConversion, HeaderWithoutRecipeSystemIsCopied) {
  WriteSettings(1, 1, 0);
  WriteFile("MRS-MAST", SortedFile({"MRS: MASTER CHEF", "TITLE:     pie", "KEYWORDS:  Sweet Pie",
                                    " ", "--- "}));

  EXPECT_EQ(RunConverter(ConvertMrs), std::nullopt);

  EXPECT_EQ(ReadFile("MR2PLOUT"),
            CrLf({"MRS: MASTER CHEF", "Title: PIE", "Keywords: SWEET, PIE", " ", kEnd}));
}

// ---- OTHER ----

using OtherConversion = ConverterFixture;

// The title has no label here and is known by its place alone. Its outer blanks are trimmed, and a
// letter after a hyphen or an opening bracket gets a capital. The sorted file has no keywords for
// this kind, so the default one is added under the title.
TEST_F(OtherConversion, LineAfterStartIsTheTitle) {
  WriteSettings(0, 0, 0);
  WriteFile("OTHER", SortedFile({"---Start", "  quick BREAD-sticks (easy)  ", "2 cups flour", " ",
                                 "---End"}));

  EXPECT_EQ(RunConverter(ConvertOther), std::nullopt);

  EXPECT_EQ(ReadFile("OT2PLOUT"), CrLf({kBegin, " ", "Title: Quick Bread-Sticks (Easy)",
                                        "Keywords: misc", "2 cups flour", " ", kEnd}));
  EXPECT_EQ(CellsAt(TheScreen(), 13, 22, 4), "   1");
}

// One trailing blank is enough to turn a frame line into text. The exact "---Start" comes later,
// so its begin line stands in the middle of the record. The empty line after it is taken as the
// title and gives "Title: " with nothing behind it.
TEST_F(OtherConversion, FrameLinesCountOnlyWhenWhole) {
  WriteSettings(0, 0, 0);
  // "---Start " and "---End " are copied; the record runs on to the next exact "---End".
  WriteFile("OTHER", SortedFile({"---Start ", "first", " ", "---End ", "---Start", "", "second",
                                 " ", "---End"}));

  EXPECT_EQ(RunConverter(ConvertOther), std::nullopt);

  EXPECT_EQ(ReadFile("OT2PLOUT"), CrLf({"---Start ", "first", " ", "---End ", kBegin, " ",
                                        "Title: ", "Keywords: misc", "second", " ", kEnd}));
}

// A start line is handled the same way whether or not a record is open. The second one writes its
// own begin line, title and keyword into the same record, and a single end line closes them both.
TEST_F(OtherConversion, SecondStartInsideARecordAddsItsLines) {
  WriteSettings(0, 0, 0);
  WriteFile("OTHER", SortedFile({"---Start", "one", "---Start", "two", " ", "---End"}));

  EXPECT_EQ(RunConverter(ConvertOther), std::nullopt);

  EXPECT_EQ(ReadFile("OT2PLOUT"), CrLf({kBegin, " ", "Title: One", "Keywords: misc", kBegin, " ",
                                        "Title: Two", "Keywords: misc", " ", kEnd}));
}

// ---- Stevens ----

using StevensConversion = ConverterFixture;

// The title is known by its percent signs and loses them, and the default keyword is added right
// under it. The bare "---" is copied because the end line needs a blank after its hyphens; "--- "
// then closes the record.
TEST_F(StevensConversion, LineAfterTheTitleIsDroppedUntested) {
  WriteSettings(0, 0, 0);
  // A second title line there is dropped, not converted; only a "--- " line would have counted
  // (see ShortRecipe).
  WriteFile("STEVENS",
            SortedFile({Repeat('%', 30), "%%%%%  hot POTATO salad  %%%%%",
                        "%%%%%  dropped title  %%%%%", "4 potatoes", "---", " ", "--- "}));

  EXPECT_EQ(RunConverter(ConvertStevens), std::nullopt);

  EXPECT_EQ(ReadFile("SS2PLOUT"), CrLf({kBegin, " ", "Title: Hot Potato Salad", "Keywords: misc",
                                        "4 potatoes", "---", " ", kEnd}));
  EXPECT_EQ(CellsAt(TheScreen(), 15, 22, 4), "   1");
}

// Twelve percent signs are too few for a start line, though 20 and 30 are enough in the tests
// above. The first row is therefore copied and no begin line is written; the second is the line
// dropped after the title. The settings 1, 0, 1 give "PIE" but "Misc".
TEST_F(StevensConversion, ShortHeaderIsCopiedAndTheTitleStillConverted) {
  WriteSettings(1, 0, 1);
  WriteFile("STEVENS",
            SortedFile({Repeat('%', 12), "%%%%%  Pie  %%%%%", Repeat('%', 12), " ", "--- "}));

  EXPECT_EQ(RunConverter(ConvertStevens), std::nullopt);

  EXPECT_EQ(ReadFile("SS2PLOUT"),
            CrLf({Repeat('%', 12), "Title: PIE", "Keywords: Misc", " ", kEnd}));
}

// ---- Vittles ----

using VittlesConversion = ConverterFixture;

// The three lines after the header are dropped although each of them looks like one that would be
// converted elsewhere. Only the fourth gives the title. The ingredients stay one keyword without
// commas, blanks included, and an empty line is added after them.
TEST_F(VittlesConversion, HeaderBlockGivesBeginLineAndEmptyLine) {
  WriteSettings(0, 0, 0);
  WriteFile(
      "VITTLES",
      SortedFile({"=====< RECIPE EXTRACTED FROM VITTLES >=====", "=====< RECIPE EXT dropped first",
                  "KEY INGREDIENTS: dropped second", "    RECIPE NAME: dropped third",
                  "    RECIPE NAME: chicken POT pie", "KEY INGREDIENTS: Chicken Peas (frozen)",
                  "  1 cup peas", " ", "--- Vittles"}));

  EXPECT_EQ(RunConverter(ConvertVittles), std::nullopt);

  EXPECT_EQ(ReadFile("VT2PLOUT"),
            CrLf({kBegin, "", "Title: Chicken Pot Pie", "Keywords: chicken peas (frozen)", "",
                  "  1 cup peas", " ", kEnd}));
  EXPECT_EQ(CellsAt(TheScreen(), 17, 22, 4), "   1");
}

// This header is not the recognised one, so it is copied and the three lines after it are not
// dropped. An ingredients line with nothing after its label gives the default keyword, "Misc"
// under the settings 0, 1, 0. Each keywords line brings its own empty line, and a hyphen at the
// end of the text stays.
TEST_F(VittlesConversion, OtherRecipeHeaderIsTestedAsUsual) {
  WriteSettings(0, 1, 0);
  WriteFile("VITTLES", SortedFile({"=====< RECIPE FILE >=====", "    RECIPE NAME: pot pie",
                                   "KEY INGREDIENTS: ", "KEY INGREDIENTS: beef-", " ", "--- "}));

  EXPECT_EQ(RunConverter(ConvertVittles), std::nullopt);

  EXPECT_EQ(ReadFile("VT2PLOUT"), CrLf({"=====< RECIPE FILE >=====", "Title: Pot Pie",
                                        "Keywords: Misc", "", "Keywords: Beef-", "", " ", kEnd}));
}

// ---- Short recipes, every converter ----

// A recipe with nothing or little after its header still ends at its own terminator, also where
// that stands among the lines a converter reads on its own after a recognised line (the lines
// dropped after a Vittles header, a CompuChef or Stevens title; the OTHER title line; the second
// Meal-Master line). Each recipe is laid out as the sorting pass writes it (the line above a
// terminator of a kind other than Meal-Master is one blank), except those named "...RightAfter...",
// which the sorting pass no longer writes. It is followed by the kind's usual recipe and then
// stands once more as the file's last recipe: three records, the usual one unchanged.
struct ShortRecipeCase {
  // Looked up with ConverterNamed and also used as the first half of the test name.
  const char* converter;
  const char* layout;
  std::vector<std::string> recipe;  // as the sorted file holds it, terminator (and after) included
  // The record by itself, without the empty line that CompuChef carries over from the recipe
  // before; the test adds that where it is due.
  std::vector<std::string> record;
};

void PrintTo(const ShortRecipeCase& each, std::ostream* out) {
  *out << each.converter << each.layout;
}

// The text of each title differs from its record in capitals, so a title that was copied and not
// converted would show. The box has 30 percent signs, well past what a start line needs.
std::vector<ShortRecipeCase> ShortRecipeCases() {
  const std::string compuchef_title = "    *****  ONE  *****";
  const std::string box = Repeat('%', 30);
  const std::string stevens_title = "%%%%%  pie  %%%%%";
  const std::string vittles_header = "=====< RECIPE EXTRACTED FROM VITTLES >=====";
  const std::string mrs_header = "MRS: MASTER RECIPE SYSTEM 3.0";
  // The two Meal-Master end lines, 79 and 77 hyphens. Each converter of that kind gets a bare
  // header with either of them.
  const std::string long_end = Repeat('-', 79);
  const std::string short_end = Repeat('-', 77);
  // OTHER and Stevens records open alike: a blank line, the title, the one keyword.
  const std::vector<std::string> pie_head = {kBegin, " ", "Title: Pie", "Keywords: misc"};
  // Several layouts share a record because lines are dropped on the way. After a CompuChef title
  // the blank is the first dropped line and the end line stands in the second place, where it must
  // still count. For OTHER the blank, or the end line itself, stands where the title is read, and
  // both give an empty "Title: ". A Vittles header alone gives its begin line and empty line, then
  // the end.
  return {
      {"CompuChef", "HeaderAlone", {kStarLine, " ", kCompuChefEnd, ""}, {kBegin, " ", " ", kEnd}},
      {"CompuChef",
       "HeaderAndTitle",
       {kStarLine, compuchef_title, " ", kCompuChefEnd, ""},
       {kBegin, " ", "Title: One", kEnd}},
      {"CompuChef",
       "HeaderTitleAndStarLine",
       {kStarLine, compuchef_title, kStarLine, " ", kCompuChefEnd, ""},
       {kBegin, " ", "Title: One", kEnd}},
      {"CompuChef",
       "EndLineRightAfterTitle",
       {kStarLine, compuchef_title, kCompuChefEnd, ""},
       {kBegin, " ", "Title: One", kEnd}},

      {"MealMasterImportable", "HeaderAlone", {kImportableHeader, long_end}, {kBegin, kEnd}},
      {"MealMasterImportable",
       "HeaderAloneShortEndLine",
       {kImportableHeader, short_end},
       {kBegin, kEnd}},
      {"MealMasterImportable",
       "HeaderAndOne",
       {kImportableHeader, "", long_end},
       {kBegin, "", kEnd}},
      {"MealMasterImportable",
       "HeaderAndTwo",
       {kImportableHeader, "", "     Title: Soup", long_end},
       {kBegin, "", "Title: Soup", kEnd}},
      {"MealMasterExtracted", "HeaderAlone", {kV614Header, short_end}, {kBegin, kEnd}},
      {"MealMasterExtracted", "HeaderAloneLongEndLine", {kV615Header, long_end}, {kBegin, kEnd}},
      {"MealMasterExtracted", "HeaderAndOne", {kV614Header, "", short_end}, {kBegin, "", kEnd}},
      {"MealMasterExtracted",
       "HeaderAndTwo",
       {kV615Header, "", "     Title: Soup", short_end},
       {kBegin, "", "Title: Soup", kEnd}},

      {"Mrs", "HeaderAlone", {mrs_header, " ", "--- "}, {kBegin, " ", kEnd}},
      {"Mrs",
       "HeaderAndOne",
       {mrs_header, "TITLE:     pie", " ", "--- "},
       {kBegin, "Title: Pie", " ", kEnd}},
      {"Mrs",
       "HeaderAndTwo",
       {mrs_header, "", "TITLE:     pie", " ", " --- "},
       {kBegin, "", "Title: Pie", " ", kEnd}},

      {"Other",
       "HeaderAlone",
       {"---Start", " ", "---End"},
       {kBegin, " ", "Title: ", "Keywords: misc", kEnd}},
      {"Other", "HeaderAndOne", {"---Start", "pie", " ", "---End"}, Join(pie_head, {" ", kEnd})},
      {"Other",
       "HeaderAndTwo",
       {"---Start", "pie", "1 cup flour", " ", "---End"},
       Join(pie_head, {"1 cup flour", " ", kEnd})},
      {"Other",
       "EndLineRightAfterHeader",
       {"---Start", "---End"},
       {kBegin, " ", "Title: ", "Keywords: misc", kEnd}},

      {"Stevens", "HeaderAlone", {box, " ", "--- "}, {kBegin, " ", " ", kEnd}},
      {"Stevens", "HeaderAndTitle", {box, stevens_title, " ", "--- "}, Join(pie_head, {kEnd})},
      {"Stevens",
       "HeaderTitleAndBox",
       {box, stevens_title, box, " ", "--- "},
       Join(pie_head, {" ", kEnd})},
      {"Stevens", "TearLineRightAfterTitle", {box, stevens_title, "--- "}, Join(pie_head, {kEnd})},

      {"Vittles", "HeaderAlone", {vittles_header, " ", "--- "}, {kBegin, "", kEnd}},
      {"Vittles", "HeaderAndOne", {vittles_header, "  Serves 4", " ", "--- "}, {kBegin, "", kEnd}},
      {"Vittles",
       "HeaderAndTwo",
       {vittles_header, "", "  Serves 4", " ", "--- "},
       {kBegin, "", kEnd}},
      {"Vittles", "TearLineRightAfterHeader", {vittles_header, "--- "}, {kBegin, "", kEnd}},
  };
}

class ShortRecipe : public ConverterFixture,
                    public ::testing::WithParamInterface<ShortRecipeCase> {};

// The short recipe stands once before a usual one and once before the closing line. A converter
// that missed the terminator would take lines of the usual recipe into the first record or drop
// them, so the middle record and the count of 3 both guard against it.
TEST_P(ShortRecipe, GivesOneRecordOfItsOwn) {
  const ShortRecipeCase& layout = GetParam();
  const ConverterCase& converter = ConverterNamed(layout.converter);
  WriteSettings(0, 0, 0);
  const std::vector<std::string> usual = RecipeOf(converter, {"next"});
  WriteFile(converter.sorted_file, SortedFile(Join(Join(layout.recipe, usual), layout.recipe)));

  EXPECT_EQ(RunConverter(converter.convert), std::nullopt);

  // CompuChef's empty line after an end line leads the record after it.
  const std::vector<std::string> usual_record =
      Join(converter.carried, RecordOf(converter, {"next"}));
  // The first record has no carried line, since no end line comes before it. The last one has it,
  // because the usual recipe in front of it left one behind.
  const std::vector<std::string> last_record = Join(converter.carried, layout.record);
  EXPECT_EQ(ReadFile(converter.converted_file),
            CrLf(Join(Join(layout.record, usual_record), last_record)));
  EXPECT_EQ(CellsAt(TheScreen(), converter.row, 22, 4), "   3");
}

// The converter and the layout together make the name, for example "CompuChefHeaderAlone". Layout
// names repeat between converters, so neither half would do alone.
INSTANTIATE_TEST_SUITE_P(Converters, ShortRecipe, ::testing::ValuesIn(ShortRecipeCases()),
                         [](const ::testing::TestParamInfo<ShortRecipeCase>& param) {
                           return std::string(param.param.converter) + param.param.layout;
                         });

}  // namespace
}  // namespace recipesort::testing
