// Header recognition: each test of the fixed order, its boundaries, and which test wins when a
// line would pass several.
#include "sorter/header_recognition.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/recipe_lines.h"
#include "tests/support/case_names.h"

namespace recipesort {
namespace {

// Checks how a line is recognised as a recipe header, and which line the capture then starts with.
// The tables of HeaderCase feed one parameterised test, which sends each line through
// RecogniseHeader and compares the outcome and the stored line. Further tests generate lines in
// bulk and hold the quicker checks, MayStartHeader, IsMealMasterHeader and IsQuotedLine, against
// the full header tests or a plain reading of the rule. A last group checks how the version digits
// choose the Meal-Master variant. Columns count from 1 throughout, and the helpers below build
// lines that put a text in an exact column.
struct HeaderCase {
  const char* what;
  std::string line;
  HeaderOutcome outcome;
  std::string stored;  // the line the capture starts with; empty when nothing starts
};

// GoogleTest finds this overload through the namespace of HeaderCase, so it must stay beside the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const HeaderCase& c, std::ostream* out) {
  *out << c.what;
}

// GoogleTest needs names that are unique within an instantiation and free of blanks and
// punctuation. The descriptions therefore go through TestName, and two cases in one table must not
// share a description.
std::string CaseName(const ::testing::TestParamInfo<HeaderCase>& info) {
  return testing::TestName(info.param.what);
}

// "Recipe Extracted from Meal-Master (tm) v6.14" placed so that "Recipe Ex" starts at `column`.
std::string ExtractedAt(std::size_t column, char fill = ' ') {
  // ExtractedAt(12) puts 11 fill characters first, so "Recipe Ex" fills columns 12 to 20. A column
  // of 0 would wrap the unsigned count, so 1 is the least that may be passed.
  return std::string(column - 1, fill) + "Recipe Extracted from Meal-Master (tm) v6.14 -----";
}

// "Meal-Master" starting at `column` of a line that begins with four hyphens.
std::string MealMasterAt(std::size_t column) {
  // Four hyphens and column - 5 blanks come before the name: for column 6 that is one blank, for
  // column 5 none. Anything below 5 would wrap the unsigned count.
  return "----" + std::string(column - 5, ' ') + "Meal-Master";
}

// The line that the capture starts with.
std::string FirstLine(const HeaderMatch& match) {
  // A match may hold its line in two parts. Joining them keeps the cases independent of where the
  // split falls, and gives the empty string when nothing starts.
  return std::string(match.line) + std::string(match.continued);
}

// Strings, so that cases can add text in front of them with +. They stand above the tables because
// objects at namespace scope in one file are initialised in the order they are written.
const std::string kVariant1Stored(kMealMasterV614Header);
const std::string kImportableStored(kMealMasterImportableHeader);

// Holds no state of its own; it exists to carry the parameter. Its one test body runs for each
// case of the five tables below.
class HeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTest, GivesOutcomeAndStoredLine) {
  const HeaderCase& c = GetParam();
  const HeaderMatch match = RecogniseHeader(c.line);
  EXPECT_EQ(match.outcome, c.outcome) << c.what;
  EXPECT_EQ(FirstLine(match), c.stored) << c.what;
  // Derived from the outcome the case expects, not from the one returned. IsMealMasterHeader is
  // thus checked on its own, and a mistake shared with RecogniseHeader still shows.
  const bool meal_master = c.outcome == HeaderOutcome::kExtractedMealMaster ||
                           c.outcome == HeaderOutcome::kImportableMealMaster;
  EXPECT_EQ(IsMealMasterHeader(c.line), meal_master) << c.what;
}

// A quotation is a ">" in columns 1 to 9 or a "::" that starts there, so its second colon may
// stand in column 10. The pairs on either side of that edge use "---Start", which is an OTHER
// header as soon as the mark moves one column right. The cases with complete headers show that the
// quotation test comes before the header tests.
INSTANTIATE_TEST_SUITE_P(
    Quotations, HeaderTest,
    ::testing::Values(
        HeaderCase{"> before a Plattero header", ">-Begin Recipe Export-", HeaderOutcome::kDrop,
                   ""},
        HeaderCase{"> in column 7", "-Begin>", HeaderOutcome::kDrop, ""},
        HeaderCase{"> in column 9", "---Start>", HeaderOutcome::kDrop, ""},
        HeaderCase{"> in column 10 is no quotation", "---Start >", HeaderOutcome::kOther,
                   "---Start >"},
        HeaderCase{":: in columns 9 and 10", "---Start::", HeaderOutcome::kDrop, ""},
        HeaderCase{":: in columns 10 and 11 is no quotation", "---Start ::", HeaderOutcome::kOther,
                   "---Start ::"},
        HeaderCase{"one : in column 9", "---Start: x", HeaderOutcome::kOther, "---Start: x"},
        HeaderCase{"quoted Meal-Master header", "> " + kVariant1Stored, HeaderOutcome::kDrop, ""},
        HeaderCase{"> in column 3 of an MRS header", "MR>: MASTER ", HeaderOutcome::kDrop, ""}),
    CaseName);

// "Recipe Ex" must start in columns 12 to 18, exactly in that spelling, and what stands before it
// does not matter. Cases that end right after it, in column 20 or 26, need no further text; cases
// one letter short must be dropped. Extra R's before the word check that a false start does not
// end the search. With hyphens in front, column 11 fails here but still passes as the later form,
// because the line begins with "----" and has "Meal-Master" further on.
INSTANTIATE_TEST_SUITE_P(
    ExtractedMealMaster, HeaderTest,
    ::testing::Values(
        HeaderCase{"stored v6.14 header, not the later form", kVariant1Stored,
                   HeaderOutcome::kExtractedMealMaster, kVariant1Stored},
        HeaderCase{"Recipe Ex at column 12", ExtractedAt(12), HeaderOutcome::kExtractedMealMaster,
                   kVariant1Stored},
        HeaderCase{"Recipe Ex at column 18", ExtractedAt(18), HeaderOutcome::kExtractedMealMaster,
                   kVariant1Stored},
        HeaderCase{"Recipe Ex at column 11", ExtractedAt(11), HeaderOutcome::kDrop, ""},
        HeaderCase{"Recipe Ex at column 19", ExtractedAt(19), HeaderOutcome::kDrop, ""},
        HeaderCase{"Recipe Ex at column 11 after hyphens is the later form", ExtractedAt(11, '-'),
                   HeaderOutcome::kImportableMealMaster, kImportableStored},
        HeaderCase{"Recipe Ex cut short", std::string(14, ' ') + "Recipe E", HeaderOutcome::kDrop,
                   ""},
        HeaderCase{"a quotation wins over Recipe Ex", "x>zzzzzzzzzz Recipe Ex",
                   HeaderOutcome::kDrop, ""},
        HeaderCase{"Recipe Ex after other text", "abcdefghijk Recipe Ex",
                   HeaderOutcome::kExtractedMealMaster, kVariant1Stored},
        HeaderCase{"Recipe Ex after an R in column 12", std::string(11, ' ') + "RRRecipe Ex",
                   HeaderOutcome::kExtractedMealMaster, kVariant1Stored},
        HeaderCase{"Recipe Ex ending the line at column 26", std::string(17, ' ') + "Recipe Ex",
                   HeaderOutcome::kExtractedMealMaster, kVariant1Stored},
        HeaderCase{"Recipe Ex ending the line at column 20", std::string(11, ' ') + "Recipe Ex",
                   HeaderOutcome::kExtractedMealMaster, kVariant1Stored},
        HeaderCase{"Recipe Ex cut short at column 12", std::string(11, ' ') + "Recipe E",
                   HeaderOutcome::kDrop, ""},
        HeaderCase{"Recipe Ex cut short at column 18", std::string(17, ' ') + "Recipe E",
                   HeaderOutcome::kDrop, ""},
        HeaderCase{"recipe ex in small letters", std::string(11, ' ') + "recipe ex",
                   HeaderOutcome::kDrop, ""},
        HeaderCase{"Recipe Ex at column 13 after an R cut short",
                   std::string(11, ' ') + "RRecipe Ex", HeaderOutcome::kExtractedMealMaster,
                   kVariant1Stored},
        HeaderCase{"R in every column but no Recipe Ex", std::string(30, 'R'), HeaderOutcome::kDrop,
                   ""}),
    CaseName);

// Two conditions together: the line begins with "----" or "MMMMM", and "Meal-Master" starts in
// columns 6 to 69. At column 69 the name's 11 characters end in column 79. Whatever version the
// line names, the capture starts with the one importable header and not with the line itself.
INSTANTIATE_TEST_SUITE_P(
    LaterMealMaster, HeaderTest,
    ::testing::Values(
        HeaderCase{"MMMMM form", "MMMMM----- Recipe via Meal-Master (tm) v8.05",
                   HeaderOutcome::kImportableMealMaster, kImportableStored},
        HeaderCase{"dashed form", "---------- Recipe via Meal-Master (tm) v7.04",
                   HeaderOutcome::kImportableMealMaster, kImportableStored},
        HeaderCase{"Meal-Master at column 6", MealMasterAt(6), HeaderOutcome::kImportableMealMaster,
                   kImportableStored},
        HeaderCase{"Meal-Master at column 69", MealMasterAt(69),
                   HeaderOutcome::kImportableMealMaster, kImportableStored},
        HeaderCase{"Meal-Master at column 70", MealMasterAt(70), HeaderOutcome::kDrop, ""},
        HeaderCase{"Meal-Master cut short by the line's end", "---- Meal-Maste",
                   HeaderOutcome::kDrop, ""},
        HeaderCase{"Meal-Master at column 5", "----Meal-Master", HeaderOutcome::kDrop, ""},
        HeaderCase{"three hyphens only", "--- Recipe via Meal-Master", HeaderOutcome::kDrop, ""},
        HeaderCase{"neither ---- nor MMMMM first", " ---- Recipe via Meal-Master",
                   HeaderOutcome::kDrop, ""},
        HeaderCase{"MMMM is too short", "MMMM------ Recipe via Meal-Master", HeaderOutcome::kDrop,
                   ""},
        HeaderCase{"Meal-Master cut short", "---------- Meal-Maste", HeaderOutcome::kDrop, ""}),
    CaseName);

// The mixed-case header is stored as it came, with at most one blank in front. The small-letter
// form counts only from column 1, and its first 21 characters are replaced by the mixed-case
// spelling while the rest is kept. The long case has 21 + 60 = 81 characters and is cut to 78,
// which leaves 57 of the z's.
INSTANTIATE_TEST_SUITE_P(
    PlatteroHeaders, HeaderTest,
    ::testing::Values(
        HeaderCase{"-Begin", "-Begin Recipe Export-", HeaderOutcome::kPlattero,
                   "-Begin Recipe Export-"},
        HeaderCase{"one blank first", " -Begin Recipe Export-", HeaderOutcome::kPlattero,
                   " -Begin Recipe Export-"},
        HeaderCase{"two blanks first", "  -Begin Recipe Export-", HeaderOutcome::kDrop, ""},
        HeaderCase{"small letters rewritten", "-begin recipe export- from BBS",
                   HeaderOutcome::kPlattero, "-Begin Recipe Export- from BBS"},
        HeaderCase{"small letters alone", "-begin recipe export-", HeaderOutcome::kPlattero,
                   "-Begin Recipe Export-"},
        HeaderCase{"small letters cut at column 78", "-begin recipe export-" + std::string(60, 'z'),
                   HeaderOutcome::kPlattero, "-Begin Recipe Export-" + std::string(57, 'z')},
        HeaderCase{"small letters with a blank first", " -begin recipe export-",
                   HeaderOutcome::kDrop, ""},
        HeaderCase{"capitals throughout", "-BEGIN RECIPE EXPORT-", HeaderOutcome::kDrop, ""},
        HeaderCase{"-begin alone", "-begin", HeaderOutcome::kDrop, ""}),
    CaseName);

// Each kind comes with near misses that differ by one character. CompuChef needs four blanks and
// ten asterisks; five blanks and nine asterisks are the same picture moved one column right, which
// has an outcome of its own and stores nothing. The blank after "MASTER" belongs to the MRS
// header, and Stevens needs at least twelve percent signs. These kinds store the line unchanged.
INSTANTIATE_TEST_SUITE_P(
    OtherKinds, HeaderTest,
    ::testing::Values(
        HeaderCase{"CompuChef", "    ********** CompuChef", HeaderOutcome::kCompuChef,
                   "    ********** CompuChef"},
        HeaderCase{"CompuChef one column right", "     *********", HeaderOutcome::kShiftedCompuChef,
                   ""},
        HeaderCase{"CompuChef with nine asterisks", "    *********-", HeaderOutcome::kDrop, ""},
        HeaderCase{"three blanks and asterisks", "   **********", HeaderOutcome::kDrop, ""},
        HeaderCase{"MRS", "MRS: MASTER RECIPE SYSTEM", HeaderOutcome::kMrs,
                   "MRS: MASTER RECIPE SYSTEM"},
        HeaderCase{"MRS without the blank", "MRS: MASTER", HeaderOutcome::kDrop, ""},
        HeaderCase{"MRS followed by a letter", "MRS: MASTERS", HeaderOutcome::kDrop, ""},
        HeaderCase{"Vittles", "=====< RECIPE 12 >=====", HeaderOutcome::kVittles,
                   "=====< RECIPE 12 >====="},
        HeaderCase{"Vittles without blank", "=====<RECIPE ", HeaderOutcome::kDrop, ""},
        HeaderCase{"OTHER", "---Start", HeaderOutcome::kOther, "---Start"},
        HeaderCase{"OTHER in small letters", "---start", HeaderOutcome::kDrop, ""},
        HeaderCase{"twelve percent signs", "%%%%%%%%%%%%", HeaderOutcome::kStevens, "%%%%%%%%%%%%"},
        HeaderCase{"thirteen percent signs", "%%%%%%%%%%%%%", HeaderOutcome::kStevens,
                   "%%%%%%%%%%%%%"},
        HeaderCase{"eleven percent signs", "%%%%%%%%%%% x", HeaderOutcome::kDrop, ""},
        HeaderCase{"empty line", "", HeaderOutcome::kDrop, ""},
        HeaderCase{"tear line", "--- Blue Wave", HeaderOutcome::kDrop, ""}),
    CaseName);

// The quick test before the header tests passes every line that one of them matches: each
// header's text after every possible first byte, and "Recipe Ex" at every column.
TEST(MayStartHeaderTest, PassesEveryLineThatAHeaderTestMatches) {
  // Headers without their first character. Putting all 256 byte values in front gives the true
  // headers and many near misses: "-" before "--Start" is a header, "x" before it is not. A new
  // kind of header needs its tail added here.
  const std::vector<std::string> tails = {"Begin Recipe Export-",
                                          "begin recipe export- x",
                                          "-Begin Recipe Export-",
                                          "---Start",
                                          "---------- Meal-Master",
                                          "MMMM----- Meal-Master",
                                          "RS: MASTER RECIPE",
                                          "   ********** CompuChef",
                                          "    *********",
                                          "====< RECIPE 1 >=====",
                                          "%%%%%%%%%%%",
                                          "--Start"};
  int matched = 0;
  // An int counter, because the loop must reach 256 to stop and a char cannot hold that value.
  for (int first = 0; first < 256; ++first) {
    for (const std::string& tail : tails) {
      const std::string line = static_cast<char>(first) + tail;
      // The check goes one way. MayStartHeader may let through a line that the header tests then
      // refuse, but refusing one they accept would lose a recipe, so lines without a match are
      // skipped.
      if (MatchHeaderTests(line).outcome == HeaderOutcome::kDrop) continue;
      ++matched;
      EXPECT_TRUE(MayStartHeader(line)) << line;
    }
  }
  // Guards against a test that checks nothing: if MatchHeaderTests dropped every line, the loop
  // above would pass without a single comparison.
  EXPECT_GT(matched, 0);
  // Starts at 2 because the "x" takes column 1, and column - 2 must not go below zero. The range
  // reaches past both ends of the allowed columns, and the three lengths after the text include a
  // line that ends with it.
  for (std::size_t column = 2; column <= 24; ++column) {
    for (const std::size_t after : {std::size_t{0}, std::size_t{1}, std::size_t{40}}) {
      const std::string line =
          "x" + std::string(column - 2, ' ') + "Recipe Ex" + std::string(after, 'z');
      const bool header = MatchHeaderTests(line).outcome != HeaderOutcome::kDrop;
      // Ties the header tests to the named limits in both directions, so moving a limit without
      // the test, or the test without the limit, fails here.
      EXPECT_EQ(header, column >= kFirstRecipeExColumn && column <= kLastRecipeExColumn)
          << "column " << column;
      if (header) {
        EXPECT_TRUE(MayStartHeader(line)) << "column " << column;
      }
    }
  }
}

// ...and drops the usual text line at once: no header's first byte, no "R" in columns 12 to 19.
TEST(MayStartHeaderTest, DropsTextThatNoHeaderCanMatch) {
  // Asking RecogniseHeader as well shows that the quick refusal loses nothing. "abcdefghijk
  // Recipe" has its R in column 13 but ends after 18 characters, before "Recipe Ex" could be
  // complete, and must be refused too.
  for (const std::string_view line :
       {"", "x", "Hello all, here is the one I promised", "Subj: cake",
        "Ingredients for twelve people, or more", "abcdefghijk Recipe", "\tRecipe Extracted"}) {
    EXPECT_FALSE(MayStartHeader(line)) << line;
    EXPECT_EQ(RecogniseHeader(line).outcome, HeaderOutcome::kDrop) << line;
  }
  // An R in column 19 only lets the tests run; they find nothing.
  const std::string r_in_19 = std::string(18, 'x') + "R" + std::string(20, 'x');
  // A header needs the R in columns 12 to 18, so this pass is a harmless surplus. The full tests
  // have the last word.
  EXPECT_TRUE(MayStartHeader(r_in_19));
  EXPECT_EQ(RecogniseHeader(r_in_19).outcome, HeaderOutcome::kDrop);
}

// The Meal-Master header test inside a recipe, which drops most lines before the header tests,
// says what they say: after every first byte, for each form, quoted or not, and for the lines
// of a recipe, and with "Recipe Ex" at every column.
TEST(IsMealMasterHeaderTest, AgreesWithTheHeaderTests) {
  // Beside true headers the list holds one with ">" beyond the quotation columns, one with ">" in
  // column 2 that must be refused, plain recipe lines, and headers of other kinds, which must not
  // be taken for Meal-Master.
  const std::vector<std::string> tails = {"---------- Meal-Master",
                                          "MMMM----- Meal-Master",
                                          "---- Meal-Master >",
                                          "> -------- Meal-Master",
                                          "         Recipe Extracted from Meal-Master (tm) v6.14",
                                          "        Recipe Extracted from Meal-Master (tm) v6.14",
                                          " 1 c  flour                      2 ts  salt",
                                          "----------------------------------------------------",
                                          "Begin Recipe Export-",
                                          "=====< RECIPE 1 >====="};
  int headers = 0;
  for (int first = 0; first < 256; ++first) {
    for (const std::string& tail : tails) {
      const std::string line = static_cast<char>(first) + tail;
      const HeaderOutcome outcome = RecogniseHeader(line).outcome;
      const bool meal_master = outcome == HeaderOutcome::kExtractedMealMaster ||
                               outcome == HeaderOutcome::kImportableMealMaster;
      headers += meal_master ? 1 : 0;
      // Equality in both directions, stricter than for MayStartHeader: inside a recipe this answer
      // stands alone, so a false yes would be as wrong as a false no.
      EXPECT_EQ(IsMealMasterHeader(line), meal_master) << line;
    }
  }
  // Shows that the generated lines include real Meal-Master headers, as agreement on refusals
  // alone would prove little.
  EXPECT_GT(headers, 0);
  // These lines also contain "Meal-Master", but they begin with blanks or with "Recipe", so the
  // later form cannot match. The column of "Recipe Ex" alone decides.
  for (std::size_t column = 1; column <= 24; ++column) {
    const std::string line = ExtractedAt(column);
    EXPECT_EQ(IsMealMasterHeader(line),
              column >= kFirstRecipeExColumn && column <= kLastRecipeExColumn)
        << "column " << column;
  }
}

// Every line of up to eleven characters made of ">", ":" and a letter, around the edges of columns
// 9 and 10, against a reading of the rule by the bytes of the line.
TEST(QuotedLineTest, AgreesWithTheRuleOnEveryShortLine) {
  // Three characters are enough: the two that the rule looks at and one that stands for all
  // others. That keeps the number of lines small enough to try them all, 265720 for lengths 0 to
  // 11.
  constexpr std::string_view kAlphabet = ">:a";
  const auto by_the_rule = [](const std::string& line) {
    // Indexes 0 to 8 are columns 1 to 9. Lengths up to 11 go past column 10, the last one the rule
    // can look at.
    for (std::size_t index = 0; index < 9 && index < line.size(); ++index) {
      if (line[index] == '>') return true;
      // On the last character compare sees one character and not two, so a single ":" at the
      // line's end does not count as "::". At index 8 it reads columns 9 and 10.
      if (line.compare(index, 2, "::") == 0) return true;
    }
    return false;
  };
  std::size_t quoted = 0;
  for (std::size_t length = 0; length <= 11; ++length) {
    // Three to the power of length. Length 0 leaves it at 1, so the empty line is tried once.
    std::size_t combinations = 1;
    for (std::size_t column = 0; column < length; ++column) combinations *= kAlphabet.size();
    for (std::size_t code = 0; code < combinations; ++code) {
      std::string line(length, ' ');
      for (std::size_t column = 0, rest = code; column < length; ++column) {
        // The code is read as a number in base 3, one digit for each column, lowest digit first.
        // For length 2, code 5 is 2 + 1 * 3: digit 2 gives "a", digit 1 gives ":", and the line is
        // "a:".
        line[column] = kAlphabet[rest % kAlphabet.size()];
        rest /= kAlphabet.size();
      }
      const bool expected = by_the_rule(line);
      // Stops at the first disagreement; with this many lines, one wrong rule would otherwise
      // report thousands of failures.
      ASSERT_EQ(IsQuotedLine(line), expected) << '"' << line << '"';
      quoted += expected ? 1 : 0;
    }
  }
  // Confirms that the rule found quotations at all, so the agreement covers both answers.
  EXPECT_GT(quoted, 0U);
}

// The text that follows "v" in an extracted header, and the variant it should select. Some texts
// are cut short on purpose, so the line ends where a digit is expected.
struct VariantCase {
  const char* version;
  MealMasterVariant variant;
};

void PrintTo(const VariantCase& c, std::ostream* out) {
  *out << "v" << c.version;
}

std::string VersionName(const ::testing::TestParamInfo<VariantCase>& info) {
  // The leading "V" makes the generated name start with a letter, although the version starts with
  // a digit.
  return "V" + testing::TestName(info.param.version);
}

class VariantTest : public ::testing::TestWithParam<VariantCase> {};

TEST_P(VariantTest, VersionDigitsChooseVariant) {
  const VariantCase& c = GetParam();
  // This line begins with hyphens and names Meal-Master, so it also fits the later form. The
  // outcome asserted below shows that the test for "Recipe Ex" is tried first.
  const std::string line =
      std::string("------------- Recipe Extracted from Meal-Master (tm) v") + c.version;
  const HeaderMatch match = RecogniseHeader(line);
  // Stops here on another outcome, since the version digits choose a variant only for an extracted
  // header.
  ASSERT_EQ(match.outcome, HeaderOutcome::kExtractedMealMaster) << c.version;
  EXPECT_EQ(match.variant, c.variant) << c.version;
  // The line stored is the header listed for the variant and not the line that was read, so the
  // version text in the input does not reach the capture.
  EXPECT_EQ(FirstLine(match), VariantInfo(c.variant).stored_header) << c.version;
}

// A 2 or 9 after the point gives the importable form. A last digit of 5 gives the 6.15 variant,
// for 6.05 as for 6.15. The rest fall to the 6.14 variant: 6.16, 6.02, 7.02 and the versions cut
// short, where there is no digit to read.
INSTANTIATE_TEST_SUITE_P(
    Versions, VariantTest,
    ::testing::Values(VariantCase{"6.14 ----", MealMasterVariant::kVersion614},
                      VariantCase{"6.15 ----", MealMasterVariant::kVersion615},
                      VariantCase{"6.20 ----", MealMasterVariant::kImportable},
                      VariantCase{"6.90", MealMasterVariant::kImportable},
                      VariantCase{"6.05", MealMasterVariant::kVersion615},
                      VariantCase{"6.16", MealMasterVariant::kVersion614},
                      VariantCase{"6.02", MealMasterVariant::kVersion614},
                      VariantCase{"7.02", MealMasterVariant::kVersion614},
                      VariantCase{"6.1", MealMasterVariant::kVersion614},
                      VariantCase{"6.", MealMasterVariant::kVersion614},
                      // A letter after the version's first character is above "3".
                      VariantCase{"6a14", MealMasterVariant::kImportable}),
    VersionName);

TEST(ExtractedVariantTest, DatabaseHeaderIsImportable) {
  // The header form without a version: the "a" of "Database" stands where the point would.
  const HeaderMatch match = RecogniseHeader(
      "------------- Recipe Extracted from Meal-Master (tm) Database --------------");
  EXPECT_EQ(match.outcome, HeaderOutcome::kExtractedMealMaster);
  EXPECT_EQ(match.variant, MealMasterVariant::kImportable);
}

TEST(ExtractedVariantTest, BytesAboveAsciiCompareAsHighCodes) {
  std::string line = ExtractedAt(15);
  // Keeps columns 1 to 55, so the byte added next lands in column 56, which is 15 + 41. That is
  // where the point stands in "v6.14", and nothing follows it.
  line.resize(15 + 41 - 1);
  line += static_cast<char>(0xF8);  // at J+41: above "3"
  // Where char is signed, 0xF8 is -8 and would compare below "3". The importable result therefore
  // requires the byte to be compared as unsigned, as 248. ExtractedVariant is called directly with
  // the column of "Recipe Ex", without the header tests in front.
  EXPECT_EQ(ExtractedVariant(line, 15), MealMasterVariant::kImportable);
}

}  // namespace
}  // namespace recipesort
