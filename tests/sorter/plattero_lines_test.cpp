// The Plattero-kind normalisation of title, keywords and end lines, for several case styles.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "sorter/plattero_capture.h"
#include "tests/support/case_names.h"

namespace recipesort {
namespace {

// Feeds single lines to NormalisePlatteroLine and checks both the kind it returns and the text it
// leaves in the string. Each row of the three tables below is a LineCase, which becomes a test of
// its own with its description as name and failure message. The rows hold everything a test needs
// and the tests share no state that changes, so they can run in any order or alone.
struct LineCase {
  const char* what;
  // Has an effect on title and keywords rows; the end lines are all run with 0,0,0.
  CaseStyle style;
  std::string line;
  PlatteroLine kind;
  // The whole string expected after the call. In the kOrdinary rows it repeats the input, which
  // proves that an unrecognised line is left untouched.
  std::string normalised;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LineCase. Without it a failure would show the parameter as raw bytes.
void PrintTo(const LineCase& c, std::ostream* out) {
  *out << c.what;
}

// GoogleTest requires distinct names within one instantiation, so two rows of the same table need
// different descriptions. The same description may recur in another table, because the prefix,
// such as Titles or Keywords, tells them apart.
std::string CaseName(const ::testing::TestParamInfo<LineCase>& info) {
  return testing::TestName(info.param.what);
}

// The digits of each name are the three style values in order.
constexpr CaseStyle kStyle000{0, 0, 0};
constexpr CaseStyle kStyle010{0, 1, 0};
constexpr CaseStyle kStyle100{1, 0, 0};
constexpr CaseStyle kStyle101{1, 0, 1};
constexpr CaseStyle kStyle110{1, 1, 0};
constexpr CaseStyle kStyle111{1, 1, 1};
// Shows that a title is capitalised for the value 1 itself, not for any value other than 0.
constexpr CaseStyle kStyle200{2, 0, 0};

class PlatteroLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(PlatteroLineTest, Normalises) {
  const LineCase& c = GetParam();
  // The parameter is const and the function rewrites its argument in place, so it works on a copy.
  std::string line = c.line;
  // This call has to come before the text comparison, which looks at its result. EXPECT rather
  // than ASSERT lets a wrong kind and a wrong text show up in the same run.
  EXPECT_EQ(NormalisePlatteroLine(line, c.style), c.kind) << c.what;
  EXPECT_EQ(line, c.normalised) << c.what;
}

// The first style value alone separates capitals from words here. A word also starts after a
// hyphen or an opening bracket, so LOW-FAT (easy) becomes Low-Fat (Easy). The cut counts columns
// of the input: "Title:" takes 6 and the 72 letters reach column 78, so bbb in columns 79 to 81
// goes. The result is 79 long, since a blank is put in after the colon.
INSTANTIATE_TEST_SUITE_P(
    Titles, PlatteroLineTest,
    ::testing::Values(LineCase{"words capitalised", kStyle000, "Title: LOW-FAT (easy) chicken soup",
                               PlatteroLine::kTitle, "Title: Low-Fat (Easy) Chicken Soup"},
                      LineCase{"capitals when the first value is 1", kStyle100,
                               "title: mom's apple pie", PlatteroLine::kTitle,
                               "Title: MOM'S APPLE PIE"},
                      LineCase{"capitals for 1,1,1 too", kStyle111, "title:pie",
                               PlatteroLine::kTitle, "Title: PIE"},
                      LineCase{"a first value of 2 gives words", kStyle200, "Title: pie",
                               PlatteroLine::kTitle, "Title: Pie"},
                      LineCase{"blanks around the text dropped", kStyle000, "Title:    bean dip   ",
                               PlatteroLine::kTitle, "Title: Bean Dip"},
                      LineCase{"empty title", kStyle000, "Title:", PlatteroLine::kTitle, "Title: "},
                      LineCase{"text beyond column 78 lost", kStyle100,
                               "Title:" + std::string(72, 'a') + "bbb", PlatteroLine::kTitle,
                               "Title: " + std::string(72, 'A')},
                      LineCase{"capitals throughout not rewritten", kStyle000, "TITLE: pie",
                               PlatteroLine::kOrdinary, "TITLE: pie"},
                      LineCase{"blank before the colon not rewritten", kStyle000, "Title : pie",
                               PlatteroLine::kOrdinary, "Title : pie"}),
    CaseName);

// Here the three values count together: 1,1,0 gives capitals, 0,1,0 and 1,0,1 give words, and the
// other styles tried give small letters. A comma without a blank starts no new word, so "main
// dish,beef" becomes "Main Dish,beef". An empty text is replaced by misc, in the case the style
// asks for. "Keywords:" takes 9 columns, so 69 letters fit up to column 78.
INSTANTIATE_TEST_SUITE_P(
    Keywords, PlatteroLineTest,
    ::testing::Values(LineCase{"capitals for 1,1,0", kStyle110, "keywords: Main Dish, BEEF",
                               PlatteroLine::kKeywords, "Keywords: MAIN DISH, BEEF"},
                      LineCase{"words for 0,1,0", kStyle010, "Keywords: main dish, BEEF",
                               PlatteroLine::kKeywords, "Keywords: Main Dish, Beef"},
                      LineCase{"words for 1,0,1", kStyle101, "Keywords: main dish,beef",
                               PlatteroLine::kKeywords, "Keywords: Main Dish,beef"},
                      LineCase{"small for 1,1,1", kStyle111, "Keywords: Main Dish",
                               PlatteroLine::kKeywords, "Keywords: main dish"},
                      LineCase{"small for 0,0,0", kStyle000, "Keywords: Main DISH",
                               PlatteroLine::kKeywords, "Keywords: main dish"},
                      LineCase{"small for 1,0,0", kStyle100, "Keywords:SOUP",
                               PlatteroLine::kKeywords, "Keywords: soup"},
                      LineCase{"empty gives misc", kStyle000,
                               "Keywords:   ", PlatteroLine::kKeywords, "Keywords: misc"},
                      LineCase{"empty gives MISC for 1,1,0", kStyle110,
                               "keywords:", PlatteroLine::kKeywords, "Keywords: MISC"},
                      LineCase{"empty gives Misc for 0,1,0", kStyle010,
                               "Keywords:", PlatteroLine::kKeywords, "Keywords: Misc"},
                      LineCase{"text beyond column 78 lost", kStyle000,
                               "Keywords:" + std::string(69, 'a') + "zz", PlatteroLine::kKeywords,
                               "Keywords: " + std::string(69, 'a')},
                      LineCase{"capitals throughout not rewritten", kStyle000, "KEYWORDS: x",
                               PlatteroLine::kOrdinary, "KEYWORDS: x"}),
    CaseName);

// A line that begins with exactly "-End" ends the recipe as it stands, whatever follows. The
// looser forms, "-end" or either spelling after one blank, need a blank behind the word as well
// and are rewritten to the standard end line. So "-end" and " -End" alone stay ordinary, as do two
// blanks or a tab in front. The shortest rows, down to the empty line, check that input shorter
// than a marker is handled.
INSTANTIATE_TEST_SUITE_P(
    EndLines, PlatteroLineTest,
    ::testing::Values(
        LineCase{"end line unchanged", kStyle000, "-End Recipe Export-", PlatteroLine::kTerminator,
                 "-End Recipe Export-"},
        LineCase{"any -End line ends unchanged", kStyle000, "-Ending here",
                 PlatteroLine::kTerminator, "-Ending here"},
        LineCase{"-end and a blank", kStyle000, "-end recipe export-", PlatteroLine::kTerminator,
                 "-End Recipe Export-"},
        LineCase{"blank, -End, blank", kStyle000, " -End of record", PlatteroLine::kTerminator,
                 "-End Recipe Export-"},
        LineCase{"blank, -end in small letters, blank", kStyle000, " -end x",
                 PlatteroLine::kTerminator, "-End Recipe Export-"},
        LineCase{"-end without a blank", kStyle000, "-end", PlatteroLine::kOrdinary, "-end"},
        LineCase{"blank and -End alone", kStyle000, " -End", PlatteroLine::kOrdinary, " -End"},
        LineCase{"-END in capitals", kStyle000, "-END", PlatteroLine::kOrdinary, "-END"},
        LineCase{"ordinary line", kStyle000, "1 c  flour", PlatteroLine::kOrdinary, "1 c  flour"},
        LineCase{"empty line", kStyle000, "", PlatteroLine::kOrdinary, ""},
        LineCase{"a blank alone", kStyle000, " ", PlatteroLine::kOrdinary, " "},
        LineCase{"two blanks before -End", kStyle000, "  -End x", PlatteroLine::kOrdinary,
                 "  -End x"},
        LineCase{"tab before -End", kStyle000, "\t-End x", PlatteroLine::kOrdinary, "\t-End x"},
        LineCase{"hyphen alone", kStyle000, "-", PlatteroLine::kOrdinary, "-"},
        LineCase{"-En cut short", kStyle000, "-En", PlatteroLine::kOrdinary, "-En"},
        LineCase{"t alone", kStyle000, "t", PlatteroLine::kOrdinary, "t"},
        LineCase{"title cut short", kStyle000, "Title", PlatteroLine::kOrdinary, "Title"},
        LineCase{"keywords cut short", kStyle000, "keywords", PlatteroLine::kOrdinary, "keywords"},
        LineCase{"blank before the title", kStyle000, " Title: pie", PlatteroLine::kOrdinary,
                 " Title: pie"}),
    CaseName);

}  // namespace
}  // namespace recipesort
