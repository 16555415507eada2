// Bad inputs end to end: files with no line at all, only NUL bytes, other line ends, a line of
// 50 MB, binary noise, every header cut off by the end of the file, 10,000 recipes of one kind
// and errors near the end of 100,000 lines. Each test looks at the files left behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/fuzz/reference_lines.h"
#include "tests/reliability/reliability_support.h"

namespace recipesort::testing {
namespace {

using Lines = std::vector<std::string>;

struct Outcome {
  ProgramRun run;
  std::vector<Snapshot> screens;
};

Outcome RunOn(const ScratchDirectory& directory, const std::string& capture) {
  directory.WriteFile(kCaptureName, capture);
  directory.WriteFile("DELP.CFG", DefaultSettings());
  Outcome outcome;
  outcome.run = RunRecipesort(directory, "CAPTURE.TXT\n\n\n", kRunLimit);
  EXPECT_FALSE(outcome.run.timed_out);
  // The program's own messages may stand there; anything else (a sanitizer's report) may not.
  EXPECT_EQ(ForeignErrorLines(outcome.run.standard_error), "");
  EXPECT_EQ(directory.ReadFile(kCaptureName), capture) << "the capture was changed";
  outcome.screens = SplitSnapshots(outcome.run.standard_output);
  return outcome;
}

// The screen at the key wait after the summary, if the run got there.
const Snapshot* SummaryScreen(const Outcome& outcome) {
  for (const Snapshot& screen : outcome.screens) {
    if (screen.Text().find("Press ANY key to begin conversion") != std::string::npos)
      return &screen;
  }
  return nullptr;
}

// The summary's "E.O.F. at Line" with its number as it stands from row 2, column 25.
std::string EndOfInputText(std::int64_t lines) {
  return "  E.O.F. at Line  " + std::to_string(lines) + " ";
}

void ExpectEndOfInputAt(const Snapshot& summary, std::int64_t lines) {
  const std::string expected = EndOfInputText(lines);
  EXPECT_EQ(summary.At(2, 25, static_cast<int>(expected.size())), expected) << summary.Text();
}

// A normal end with nothing sorted: every sorted file holds only its closing line, every
// converted file exists and is empty, and the summary names `lines` as the last line.
void ExpectNothingSorted(const ScratchDirectory& directory, const Outcome& outcome,
                         std::int64_t lines) {
  EXPECT_EQ(outcome.run.exit_status, 0) << LastScreen(outcome.run.standard_output);
  for (const std::string& name : kSortedFiles) {
    EXPECT_EQ(directory.ReadFile(name), kClosingLine) << name;
  }
  for (const std::string& name : kConvertedFiles) EXPECT_EQ(directory.ReadFile(name), "") << name;
  const Snapshot* summary = SummaryScreen(outcome);
  ASSERT_NE(summary, nullptr);
  ExpectEndOfInputAt(*summary, lines);
}

std::string Recipe(const std::string& title) {
  return CrLfLines({"---Start", title, "Stir well.", "---End"});
}
std::string SortedRecipe(const std::string& title) {
  return CrLfLines({"---Start", title, "Stir well.", " ", "---End"});
}

// --- Files with no line to read ---------------------------------------------------------------

struct NoLine {
  const char* name;
  std::string bytes;
};

void PrintTo(const NoLine& each, std::ostream* out) {
  *out << each.name;
}

class InputWithoutLines : public ::testing::TestWithParam<NoLine> {};

TEST_P(InputWithoutLines, StopsAtTheFirstReadAndCreatesNoFile) {
  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, GetParam().bytes);
  EXPECT_EQ(outcome.run.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(outcome.run.standard_output, "Input past end of file"))
      << LastScreen(outcome.run.standard_output);
  for (const std::string& name : kSortedFiles) EXPECT_FALSE(directory.Exists(name)) << name;
  for (const std::string& name : kConvertedFiles) EXPECT_FALSE(directory.Exists(name)) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Files, InputWithoutLines,
    ::testing::Values(NoLine{"Empty", ""}, NoLine{"OnlySub", "\x1a"},
                      NoLine{"SubBeforeBlanksAndLineEnds", std::string("\x1a \r\n\n\x1a\0  ", 9)}),
    [](const ::testing::TestParamInfo<NoLine>& test) { return std::string(test.param.name); });

TEST(BadInput, OnlyNulBytesReadAsOneEmptyLine) {
  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, std::string(4096, '\0'));
  ExpectNothingSorted(directory, outcome, 1);
}

// --- Line ends ---------------------------------------------------------------------------------

struct LineEndCase {
  const char* name;
  const char* end;
  bool sorted;
};

void PrintTo(const LineEndCase& each, std::ostream* out) {
  *out << each.name;
}

class OtherLineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(OtherLineEnds, SortAsTheRulesSay) {
  const LineEndCase& ends = GetParam();
  const Lines lines = {"chatter", "---Start", "Leek soup", "Stir well.", "---End", "more chatter"};
  std::string capture;
  for (const std::string& line : lines) capture += line + ends.end;
  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, capture);
  if (!ends.sorted) {
    ExpectNothingSorted(directory, outcome, 1);
    return;
  }
  EXPECT_EQ(outcome.run.exit_status, 0);
  EXPECT_EQ(directory.ReadFile("OTHER"), SortedRecipe("Leek soup") + std::string(kClosingLine));
}

INSTANTIATE_TEST_SUITE_P(Ends, OtherLineEnds,
                         ::testing::Values(LineEndCase{"CrLf", "\r\n", true},
                                           LineEndCase{"CrOnly", "\r", true},
                                           LineEndCase{"LfOnly", "\n", true}),
                         [](const ::testing::TestParamInfo<LineEndCase>& test) {
                           return std::string(test.param.name);
                         });

// --- A line of 50 MB ---------------------------------------------------------------------------

TEST(BadInput, FiftyMegabyteLineIsSortedAndConvertedWhole) {
  std::string huge;
  huge.reserve(50'000'000);
  for (std::uint32_t index = 0; huge.size() < 50'000'000; ++index) {
    huge += "ingredient " + std::to_string(index) + "; ";
  }
  const std::string capture =
      CrLfLines({"---Start", "Long soup"}) + huge + "\r\n" + CrLfLines({"Stir.", "---End", "bye"});
  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, capture);
  EXPECT_EQ(outcome.run.exit_status, 0);
  EXPECT_EQ(directory.ReadFile("OTHER"), CrLfLines({"---Start", "Long soup"}) + huge + "\r\n" +
                                             CrLfLines({"Stir.", " ", "---End", "\r"}));
  const std::string converted = directory.ReadFile("OT2PLOUT");
  EXPECT_NE(converted.find("\r\n" + huge + "\r\n"), std::string::npos)
      << "the long line is not in OT2PLOUT whole";
}

// Lines outside a recipe are read only as far as the header tests look; a header line that
// long is the recipe's own, and is sorted whole.
TEST(BadInput, LongHeaderLineIsSortedWhole) {
  const std::string header = "---Start" + std::string(5'000'000, 'x');
  const std::string capture =
      CrLfLines({"chatter" + std::string(3'000'000, 'y'), header, "Long soup", "---End", "bye"});
  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, capture);
  EXPECT_EQ(outcome.run.exit_status, 0);
  EXPECT_TRUE(directory.ReadFile("OTHER") == CrLfLines({header, "Long soup", " ", "---End", "\r"}));
}

// --- Binary noise ------------------------------------------------------------------------------

// Bytes of every value but SUB (which would end the content at once), from a fixed seed.
std::string Noise(std::size_t size, std::uint32_t seed) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string noise;
  noise.reserve(size);
  while (noise.size() < size) {
    const int value = byte(generator);
    if (value != 0x1a) noise.push_back(static_cast<char>(value));
  }
  return noise;
}

TEST(BadInput, BinaryNoiseIsReadToTheEndAndSortsNothing) {
  const std::string noise = Noise(1'000'000, 1);
  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, noise);
  ExpectNothingSorted(
      directory, outcome,
      static_cast<std::int64_t>(fuzz::ReadLinesByRules(noise, fuzz::kAsTheCapture).lines.size()));
}

TEST(BadInput, RecipesAmongBinaryNoiseAreSortedExactly) {
  // Each stretch of noise ends with a plain byte and CR LF, so the recipe starts a line.
  const std::string capture = Noise(200'000, 2) + "x\r\n" + Recipe("Noisy soup") +
                              Noise(200'000, 3) + "x\r\n" + Recipe("Quiet soup") + Noise(1000, 4);
  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, capture);
  EXPECT_EQ(outcome.run.exit_status, 0) << LastScreen(outcome.run.standard_output);
  EXPECT_EQ(directory.ReadFile("OTHER"),
            SortedRecipe("Noisy soup") + SortedRecipe("Quiet soup") + std::string(kClosingLine));
}

// --- Every header cut off by the end of the file -----------------------------------------------

struct CutOffHeader {
  const char* name;
  std::string header;
};

const std::vector<CutOffHeader>& Headers() {
  static const std::vector<CutOffHeader> headers = {
      {"Other", "---Start"},
      {"Mrs", "MRS: MASTER RECIPE SYSTEM"},
      {"Vittles", "=====< RECIPE EXTRACTED FROM VITTLES >====="},
      {"Stevens", std::string(15, '%')},
      {"CompuChef", "    " + std::string(61, '*')},
      {"MealMasterExtracted",
       "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------"},
      {"MealMasterImportable", "MMMMM----- Recipe via Meal-Master (tm) v8.05"},
      {"Plattero", "-Begin Recipe Export- Plattero version 0.96 Beta A"},
      {"PlatteroSmallLetters", "-begin recipe export- plattero"},
  };
  return headers;
}

struct HeaderAtEnd {
  CutOffHeader header;
  bool line_end;  // the header ends with CR LF, or the file ends right after its text
};

void PrintTo(const HeaderAtEnd& each, std::ostream* out) {
  *out << each.header.name << (each.line_end ? " with its line end" : " without a line end");
}

class HeaderAtTheEnd : public ::testing::TestWithParam<HeaderAtEnd> {};

TEST_P(HeaderAtTheEnd, StartsARecipeThatIsDroppedWithoutAMessage) {
  const HeaderAtEnd& cut = GetParam();
  const std::string capture =
      Recipe("Kept soup") + "chatter\r\n" + cut.header.header + (cut.line_end ? "\r\n" : "");
  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, capture);
  EXPECT_EQ(outcome.run.exit_status, 0) << LastScreen(outcome.run.standard_output);
  for (const std::string& name : kSortedFiles) {
    const std::string recipes = name == "OTHER" ? SortedRecipe("Kept soup") : "";
    EXPECT_EQ(directory.ReadFile(name), recipes + std::string(kClosingLine)) << name;
  }
  const Snapshot* summary = SummaryScreen(outcome);
  ASSERT_NE(summary, nullptr);
  ExpectEndOfInputAt(*summary, 6);
}

std::vector<HeaderAtEnd> HeadersAtEnd() {
  std::vector<HeaderAtEnd> cases;
  for (const CutOffHeader& header : Headers()) {
    cases.push_back({header, true});
    cases.push_back({header, false});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Headers, HeaderAtTheEnd, ::testing::ValuesIn(HeadersAtEnd()),
                         [](const ::testing::TestParamInfo<HeaderAtEnd>& test) {
                           return std::string(test.param.header.name) +
                                  (test.param.line_end ? "WithLineEnd" : "WithoutLineEnd");
                         });

TEST(BadInput, ShiftedCompuChefHeaderAsTheLastLineStillNamesItsLine) {
  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, "chatter\r\n     *********");
  EXPECT_EQ(outcome.run.exit_status, 1);
  EXPECT_TRUE(AnyScreenShows(outcome.run.standard_output, "This recipe starts on line 2  in your"))
      << LastScreen(outcome.run.standard_output);
  for (const std::string& name : kSortedFiles) EXPECT_EQ(directory.ReadFile(name), "") << name;
}

// --- Many recipes, many lines ------------------------------------------------------------------

TEST(BadInput, TenThousandRecipesOfOneKindRunPastBothGlyphSeries) {
  constexpr int kRecipes = 10'000;
  std::string capture;
  std::string sorted;
  for (int index = 1; index <= kRecipes; ++index) {
    capture += Recipe("Soup " + std::to_string(index)) + "chatter\r\n";
    sorted += SortedRecipe("Soup " + std::to_string(index));
  }
  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, capture);
  EXPECT_EQ(outcome.run.exit_status, 0);
  EXPECT_EQ(directory.ReadFile("OTHER"), sorted + std::string(kClosingLine));

  const Snapshot* summary = SummaryScreen(outcome);
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->At(3, 1, 7), " 10000 ") << summary->Text();
  // Both series of blocks are full: the second glyph (omega) stands in all 227 places.
  std::string omegas;
  for (int column = 1; column <= 80; ++column) omegas += "\u03a9";
  EXPECT_EQ(summary->At(3, 14, 67), omegas.substr(0, 67 * 2)) << summary->Text();
  EXPECT_EQ(summary->At(4, 1, 80), omegas);
  EXPECT_EQ(summary->At(5, 1, 80), omegas);
  ExpectEndOfInputAt(*summary, 5 * kRecipes);

  const std::string converted = directory.ReadFile("OT2PLOUT");
  std::size_t records = 0;
  for (std::size_t at = converted.find("-Begin Recipe Export-"); at != std::string::npos;
       at = converted.find("-Begin Recipe Export-", at + 1)) {
    ++records;
  }
  EXPECT_EQ(records, static_cast<std::size_t>(kRecipes));
}

struct LateError {
  const char* name;
  Lines recipe;             // put in at line `first_line`
  std::int64_t first_line;  // of the recipe
  std::string screen_text;  // the error screen's words around the line it names
};

void PrintTo(const LateError& each, std::ostream* out) {
  *out << each.name;
}

class ErrorNearTheEndOfALongCapture : public ::testing::TestWithParam<LateError> {};

TEST_P(ErrorNearTheEndOfALongCapture, NamesTheRightLine) {
  constexpr std::int64_t kLines = 100'000;
  const LateError& late = GetParam();
  Lines lines;
  std::string sorted;
  // A few recipes early on, then chatter, the faulty recipe, and chatter to line 100,000.
  for (int index = 1; index <= 3; ++index) {
    for (std::string line : {"---Start", "Early soup", "Stir well.", "---End"}) {
      lines.push_back(line);
    }
    sorted += SortedRecipe("Early soup");
  }
  while (static_cast<std::int64_t>(lines.size()) < late.first_line - 1) {
    lines.push_back("chatter line " + std::to_string(lines.size() + 1));
  }
  lines.insert(lines.end(), late.recipe.begin(), late.recipe.end());
  while (static_cast<std::int64_t>(lines.size()) < kLines) lines.push_back("after the fault");

  const ScratchDirectory directory;
  const Outcome outcome = RunOn(directory, CrLfLines(lines));
  EXPECT_EQ(outcome.run.exit_status, 1);
  EXPECT_TRUE(AnyScreenShows(outcome.run.standard_output, late.screen_text))
      << LastScreen(outcome.run.standard_output);
  EXPECT_EQ(directory.ReadFile("OTHER"), sorted);
  for (const std::string& name : kConvertedFiles) EXPECT_FALSE(directory.Exists(name)) << name;
}

Lines OverlongMrsRecipe() {
  Lines recipe = {"MRS: MASTER RECIPE SYSTEM"};
  for (int index = 1; index <= 250; ++index) recipe.push_back("step " + std::to_string(index));
  return recipe;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ErrorNearTheEndOfALongCapture,
    ::testing::Values(
        // The third line of the recipe starts with a capital: the screen names that line.
        LateError{"MealMasterColumn",
                  {"------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------",
                   " ", "Xylophone music"},
                  99'993,
                  "first two characters of LINE 99995 , these two must be"},
        // No terminator within 200 lines: the screen names the header's line.
        LateError{"OverlongMrs", OverlongMrsRecipe(), 99'700,
                  "This recipe starts on line 99700  in your"}),
    [](const ::testing::TestParamInfo<LateError>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace recipesort::testing
