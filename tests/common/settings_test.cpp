// Tests of the settings file, the four letter-case transformations and the table of case rules.
#include "common/settings.h"

#include <cctype>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "tests/platform/file_test_support.h"
#include "tests/support/case_names.h"

namespace recipesort {

// This overload stands outside the unnamed namespace because GoogleTest finds it by
// argument-dependent lookup, which searches recipesort, the namespace of CaseStyle, but not an
// unnamed namespace inside it.
void PrintTo(const CaseStyle& style, std::ostream* out) {
  *out << "(" << style.first << ", " << style.second << ", " << style.third << ")";
}

namespace {

using testing::RecordingEnding;
using testing::ScratchDirectory;
using testing::StopOf;
using testing::WriteBytes;

using namespace std::string_literals;

// A case of a table prints as its description.
template <typename Case>
requires requires(const Case& each) {
  // Only types with a `what` member match, so CaseStyle keeps its own printing; SettingsCase
  // matches, while TransformCase and RuleCase have no such member.
  each.what;
}
void PrintTo(const Case& each, std::ostream* out) {
  *out << each.what;
}

// ---------------------------------------------------------------------------------------------
// ReadSettings

// A stop of ReadSettings, with what its message is to say about the file's content.
struct SettingsStop {
  // The defaults below describe a stop that is not about content, so
  // SettingsStop{Failure::kFileNotFound} also expects no fault, no item and a count of 0.
  Failure failure;
  ContentFault content = ContentFault::kNone;
  std::string item = {};   // for kNotANumber
  std::int64_t items = 0;  // for kIncompleteGroup
};

// The stops of a file whose items do not fill their last group.
SettingsStop NotANumber(std::string item) {
  // A word and a short group stop with the same failure; only the content fault and its detail
  // tell them apart.
  return {Failure::kInputPastEndOfFile, ContentFault::kNotANumber, std::move(item)};
}
SettingsStop NumbersOfAGroup(std::int64_t items) {
  return {Failure::kInputPastEndOfFile, ContentFault::kIncompleteGroup, "", items};
}

// An absent file and an empty one are different cases: std::nullopt expects a stop, while ""
// expects the style (0, 0, 0).
struct SettingsCase {
  const char* what;
  std::optional<std::string> file;  // nothing: there is no DELP.CFG
  std::variant<CaseStyle, SettingsStop> outcome;
};

// It must be defined before the table, whose rows are built from it during initialization in the
// order of definition.
const std::string kByteOrderMark = "\xEF\xBB\xBF";

// Only whole groups of three are accepted. YES, NO, YES fill a group and read as zeros, but a
// fourth word leaves a group unfilled and the first word is named. The count reported is that of
// all items, so "1,0,1,1" gives 4, not 1. Empty lines at the end are dropped after a full group,
// while one between numbers is an item: 1, empty, 0, 0 makes four. The SUB row splits its literal
// because "\x1a0" would be read as a single hexadecimal escape.
const SettingsCase kSettingsCases[] = {
    {"three lines", "1\r\n0\r\n1\r\n", CaseStyle{1, 0, 1}},
    {"three lines ended by LF", "1\n0\n1\n", CaseStyle{1, 0, 1}},
    {"three lines without the last line end", "0\r\n1\r\n1", CaseStyle{0, 1, 1}},
    {"one line with commas", "1,1,0\r\n", CaseStyle{1, 1, 0}},
    {"one line with blanks", "1 1 1\r\n", CaseStyle{1, 1, 1}},
    {"six lines, the last group wins", "1\r\n1\r\n1\r\n0\r\n1\r\n0\r\n", CaseStyle{0, 1, 0}},
    {"words read as 0", "YES\r\nNO\r\nYES\r\n", CaseStyle{0, 0, 0}},
    {"other values are kept", "2\r\n-1\r\n300\r\n", CaseStyle{2, -1, 300}},
    {"an empty file", "", CaseStyle{0, 0, 0}},
    {"a file ending at its SUB", "1\r\n1\r\n0\r\n\x1a"s + "0\r\n", CaseStyle{1, 1, 0}},
    {"a trailing empty line", "1\r\n0\r\n1\r\n\r\n", CaseStyle{1, 0, 1}},
    {"a trailing empty LF line", "1\n0\n1\n\n", CaseStyle{1, 0, 1}},
    {"trailing empty lines with blanks and tabs", "1\r\n1\r\n0\r\n  \r\n\t\r\n\r\n  ",
     CaseStyle{1, 1, 0}},
    {"three trailing empty lines are no group", "1\r\n0\r\n1\r\n\r\n\r\n\r\n", CaseStyle{1, 0, 1}},
    {"an empty line alone", "\r\n", CaseStyle{0, 0, 0}},
    {"an empty line before a number reads as 0", "1\r\n\r\n1\r\n", CaseStyle{1, 0, 1}},
    {"empty lines inside and at the end", "\r\n1\r\n0\r\n\r\n\r\n", CaseStyle{0, 1, 0}},
    {"a byte order mark", kByteOrderMark + "1\r\n0\r\n1\r\n", CaseStyle{1, 0, 1}},
    {"a byte order mark before one line with commas", kByteOrderMark + "1,1,0\n",
     CaseStyle{1, 1, 0}},
    {"a byte order mark and a trailing empty line", kByteOrderMark + "0\r\n1\r\n0\r\n\r\n",
     CaseStyle{0, 1, 0}},
    {"only a byte order mark", kByteOrderMark, CaseStyle{0, 0, 0}},
    {"a word alone", "abc\r\n", NotANumber("abc")},
    {"a word among numbers", "1\r\nabc\r\n", NotANumber("abc")},
    {"the first word is named", "YES\r\nNO\r\nYES\r\nNO\r\n", NotANumber("YES")},
    {"a long word is named by its start", std::string(40, 'z') + "\r\n",
     NotANumber(std::string(24, 'z') + "...")},
    {"one number", "1\r\n", NumbersOfAGroup(1)},
    {"two numbers", "1\r\n0\r\n", NumbersOfAGroup(2)},
    {"four numbers", "1,0,1,1\r\n", NumbersOfAGroup(4)},
    {"an empty line between two numbers is one", "1\r\n\r\n0\r\n0\r\n", NumbersOfAGroup(4)},
    {"no settings file", std::nullopt, SettingsStop{Failure::kFileNotFound}},
};

// The scratch directory is entered before the test body runs, so DELP.CFG can be named without a
// path. The ChannelTable is local to the body and is destroyed before both members.
class ReadSettingsTest : public ::testing::TestWithParam<SettingsCase> {
 protected:
  const ScratchDirectory scratch_{ScratchDirectory::Current::kYes};
  RecordingEnding ending_;
};

TEST_P(ReadSettingsTest, ReadsGroupsOfThreeNumbers) {
  const SettingsCase& settings_case = GetParam();
  if (settings_case.file) WriteBytes("DELP.CFG", *settings_case.file);
  ChannelTable files(ending_);
  std::optional<CaseStyle> style;
  // StopOf turns a stop into a value, and the lambda hands the style out by reference; after a
  // stop `style` is still empty.
  const std::optional<Failure> stop = StopOf([&] { style = ReadSettings(files); });
  if (const auto* expected = std::get_if<CaseStyle>(&settings_case.outcome)) {
    // ASSERT ends the case at an unexpected stop, where there is no style to compare.
    ASSERT_EQ(stop, std::nullopt);
    EXPECT_EQ(style, *expected);
    EXPECT_TRUE(files.IsOpen(kSettingsChannel)) << "the settings file stays open";
  } else {
    const auto& expected_stop = std::get<SettingsStop>(settings_case.outcome);
    EXPECT_EQ(stop, expected_stop.failure);
    // A failed read must leave the channel closed, whereas a successful one leaves it open.
    EXPECT_FALSE(files.IsOpen(kSettingsChannel));
    const FailureCause& cause = files.LastFailureCause();
    // The cause names the file whether it is missing or has bad content, and the three fields
    // after it are compared in each stop case, so a detail that does not belong to the fault shows
    // too.
    EXPECT_EQ(cause.file, kSettingsFileName);
    EXPECT_EQ(cause.content, expected_stop.content);
    EXPECT_EQ(cause.item, expected_stop.item);
    EXPECT_EQ(cause.items, expected_stop.items);
  }
}

// Test names come from the descriptions, and GoogleTest needs them unique within the suite, so two
// rows must not share a description.
INSTANTIATE_TEST_SUITE_P(Files, ReadSettingsTest, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& param_info) {
                           return testing::TestName(param_info.param.what);
                         });

// The second read must give the new numbers, which shows that nothing is kept from the first. The
// third follows without CloseAll and meets the channel that the second left open.
TEST(ReadSettings, IsReadAgainAfterCloseAllAndStopsWhileTheChannelIsOpen) {
  const ScratchDirectory scratch{ScratchDirectory::Current::kYes};
  RecordingEnding ending;
  WriteBytes("DELP.CFG", "1\r\n0\r\n1\r\n");
  ChannelTable files(ending);
  EXPECT_EQ(ReadSettings(files), (CaseStyle{1, 0, 1}));
  files.CloseAll();
  WriteBytes("DELP.CFG", "0\r\n1\r\n0\r\n");
  EXPECT_EQ(ReadSettings(files), (CaseStyle{0, 1, 0}));
  EXPECT_EQ(StopOf([&] { ReadSettings(files); }), Failure::kFileAlreadyOpen);
}

// The file is written only as delp.cfg, so where file names are case-sensitive the read has to
// match the name regardless of case.
TEST(ReadSettings, FindsASettingsFileInSmallLetters) {
  const ScratchDirectory scratch{ScratchDirectory::Current::kYes};
  RecordingEnding ending;
  WriteBytes("delp.cfg", "1,1,0\r\n");
  ChannelTable files(ending);
  EXPECT_EQ(ReadSettings(files), (CaseStyle{1, 1, 0}));
}

// ---------------------------------------------------------------------------------------------
// The four transformations

struct TransformCase {
  std::string text;
  std::string upper;
  std::string lower;
  std::string first_capital;
  std::string word_capitals;
};

// In the last column a word starts at the beginning of the text and after a blank, a hyphen or an
// opening parenthesis, but not after a comma, apostrophe, slash, full stop or tab: "main
// dish,beef" gives "Main Dish,beef". The first-capital column raises only the very first byte and
// lowers the rest, so " beef" keeps its small b. A byte above 127 is no word start either, so the
// t after \x82 stays small.
const TransformCase kTransformCases[] = {
    {"chicken and rice", "CHICKEN AND RICE", "chicken and rice", "Chicken and rice",
     "Chicken And Rice"},
    {"LOW-FAT (easy) soup", "LOW-FAT (EASY) SOUP", "low-fat (easy) soup", "Low-fat (easy) soup",
     "Low-Fat (Easy) Soup"},
    {"mom's apple pie", "MOM'S APPLE PIE", "mom's apple pie", "Mom's apple pie", "Mom's Apple Pie"},
    {"main dish,beef", "MAIN DISH,BEEF", "main dish,beef", "Main dish,beef", "Main Dish,beef"},
    {" beef", " BEEF", " beef", " beef", " Beef"},
    {"", "", "", "", ""},
    {"(", "(", "(", "(", "("},
    {"low-", "LOW-", "low-", "Low-", "Low-"},
    {"a--b", "A--B", "a--b", "A--b", "A--B"},
    {"x/y.z\tw", "X/Y.Z\tW", "x/y.z\tw", "X/y.z\tw", "X/y.z\tw"},
    {"caf\x82 \x82t\xe9", "CAF\x82 \x82T\xe9", "caf\x82 \x82t\xe9", "Caf\x82 \x82t\xe9",
     "Caf\x82 \x82t\xe9"},
    {"  two  blanks  ", "  TWO  BLANKS  ", "  two  blanks  ", "  two  blanks  ", "  Two  Blanks  "},
    {"@[`{", "@[`{", "@[`{", "@[`{", "@[`{"},  // the bytes around the letters stay
};

TEST(CaseTransformations, ChangeOnlyTheLettersAToZ) {
  for (const TransformCase& each : kTransformCases) {
    EXPECT_EQ(UpperCase(each.text), each.upper) << each.text;
    EXPECT_EQ(LowerCase(each.text), each.lower) << each.text;
    EXPECT_EQ(FirstCapital(each.text), each.first_capital) << each.text;
    EXPECT_EQ(WordCapitals(each.text), each.word_capitals) << each.text;
  }
}

// Every case above, joined by blanks into one long text: each of its words is cased as it was
// alone (only the first of all keeps its capital in the first-capital case), and so is every
// start of it, so that texts of every length are cased many bytes at once and the rest one at a
// time alike, copied and in place.
TEST(CaseTransformations, ALongTextOfEveryLengthIsCasedAsItsWords) {
  std::string text;
  std::string upper;
  std::string lower;
  std::string first_capital;
  std::string word_capitals;
  for (const TransformCase& each : kTransformCases) {
    const bool first = text.empty();
    if (!first) {
      // A blank starts a new word, so the word capitals of each entry still hold once it is joined
      // to the others.
      for (std::string* joined : {&text, &upper, &lower, &first_capital, &word_capitals})
        joined->push_back(' ');
    }
    text += each.text;
    upper += each.upper;
    lower += each.lower;
    // In the long text only the first entry stands at the start; later ones lose their capital and
    // add their lower-case form.
    first_capital += first ? each.first_capital : each.lower;
    word_capitals += each.word_capitals;
  }
  const std::pair<LetterCase, const std::string*> cases[] = {{LetterCase::kUpper, &upper},
                                                             {LetterCase::kLower, &lower},
                                                             {LetterCase::kFirst, &first_capital},
                                                             {LetterCase::kWords, &word_capitals}};
  // The case of a byte depends only on the bytes before it, so the start of the expected text is
  // also what the same start of the input must give. Length 0 covers empty input.
  for (std::size_t length = 0; length <= text.size(); ++length) {
    const std::string_view start = std::string_view(text).substr(0, length);
    for (const auto& [letter_case, expected] : cases) {
      const std::string_view wanted = std::string_view(*expected).substr(0, length);
      EXPECT_EQ(ApplyCase(letter_case, start), wanted) << "length " << length;
      std::string in_place(start);
      ApplyCaseInPlace(letter_case, in_place);
      EXPECT_EQ(in_place, wanted) << "in place, length " << length;
    }
  }
}

TEST(CaseTransformations, EveryByteAbove127StaysAsItIs) {
  std::string high;
  // The counter is an int because an 8-bit one would wrap after 255 and never reach 256.
  for (int byte = 128; byte < 256; ++byte) high.push_back(static_cast<char>(byte));
  // The blank puts byte 128 at a word start in the middle as well as at the front, where
  // WordCapitals would change it if it took it for a letter.
  const std::string text = high + " " + high;
  EXPECT_EQ(UpperCase(text), text);
  EXPECT_EQ(LowerCase(text), text);
  EXPECT_EQ(FirstCapital(text), text);
  EXPECT_EQ(WordCapitals(text), text);
}

// ---------------------------------------------------------------------------------------------
// The case rules

constexpr LetterCase U = LetterCase::kUpper;
constexpr LetterCase L = LetterCase::kLower;
constexpr LetterCase F = LetterCase::kFirst;
constexpr LetterCase W = LetterCase::kWords;

struct RuleCase {
  CaseStyle style;
  // The test below checks t1 against kTitle, t2 against kRecordTitle, k1 against
  // kPlatteroKeywords, k2 against kRecordKeywords and k3 against kCategory.
  LetterCase t1, t2, k1, k2, k3;
  // The default keywords checked for kOtherKeyword and kDefaultKeyword; in each row d1 is written
  // in the case of k1 and d2 in that of k2.
  const char* d1;
  const char* d2;
};

// The eight combinations of 0 and 1 come first. The later rows show which tests are exact: (2, 0,
// 0) differs from (0, 0, 0) only in k3, which becomes F, and (1, 2, 0) keeps U for t1 but gets W
// for t2. (1, 1, 2) gives the same as (1, 1, 1), so there a third number of 2 counts like 1.
const RuleCase kRuleCases[] = {
    {{0, 0, 0}, W, W, L, L, L, "misc", "misc"},
    {{0, 0, 1}, W, W, L, L, L, "misc", "misc"},
    {{0, 1, 0}, W, W, W, W, F, "Misc", "Misc"},
    {{0, 1, 1}, W, W, L, L, F, "misc", "misc"},
    {{1, 0, 0}, U, U, L, L, L, "misc", "misc"},
    {{1, 0, 1}, U, U, W, W, F, "Misc", "Misc"},
    {{1, 1, 0}, U, U, U, U, U, "MISC", "MISC"},
    {{1, 1, 1}, U, U, L, U, U, "misc", "MISC"},
    // Values other than 0 and 1 match no test that names 0 or 1.
    {{2, 0, 0}, W, W, L, L, F, "misc", "misc"},
    {{1, 2, 0}, U, W, L, L, F, "misc", "misc"},
    {{-1, 1, 0}, W, W, L, L, F, "misc", "misc"},
    {{1, 1, 2}, U, U, L, U, U, "misc", "MISC"},
};

TEST(CaseRules, GiveTheLetterCaseOfEachPlace) {
  for (const RuleCase& each : kRuleCases) {
    const CaseStyle& style = each.style;
    // The style is spelled out by hand because a message streamed with << does not use PrintTo.
    const std::string triple = "(" + std::to_string(style.first) + ", " +
                               std::to_string(style.second) + ", " + std::to_string(style.third) +
                               ")";
    EXPECT_EQ(CaseFor(CaseRule::kTitle, style), each.t1) << "T1 " << triple;
    EXPECT_EQ(CaseFor(CaseRule::kRecordTitle, style), each.t2) << "T2 " << triple;
    EXPECT_EQ(CaseFor(CaseRule::kPlatteroKeywords, style), each.k1) << "K1 " << triple;
    EXPECT_EQ(CaseFor(CaseRule::kRecordKeywords, style), each.k2) << "K2 " << triple;
    EXPECT_EQ(CaseFor(CaseRule::kCategory, style), each.k3) << "K3 " << triple;
    EXPECT_EQ(DefaultKeyword(CaseRule::kOtherKeyword, style), each.d1) << "D1 " << triple;
    EXPECT_EQ(DefaultKeyword(CaseRule::kDefaultKeyword, style), each.d2) << "D2 " << triple;
  }
}

TEST(CaseRules, ApplyTheirTransformation) {
  // By the table, (1, 0, 1) gives upper case for titles, word capitals for keywords and a first
  // capital for the category, so these calls reach three different transformations through
  // ApplyRule.
  const CaseStyle style{1, 0, 1};
  EXPECT_EQ(ApplyRule(CaseRule::kRecordTitle, style, "beef stew"), "BEEF STEW");
  EXPECT_EQ(ApplyRule(CaseRule::kCategory, style, "beef"), "Beef");
  EXPECT_EQ(ApplyRule(CaseRule::kRecordKeywords, style, "main dish-beef"), "Main Dish-Beef");
  // The style (0, 0, 0) adds the fourth transformation, lower case.
  EXPECT_EQ(ApplyRule(CaseRule::kPlatteroKeywords, CaseStyle{0, 0, 0}, "Main Dish"), "main dish");
  EXPECT_EQ(ApplyCase(LetterCase::kFirst, "SOUP OF THE DAY"), "Soup of the day");
}

}  // namespace
}  // namespace recipesort
