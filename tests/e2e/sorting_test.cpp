// The sorting pass end to end: the built program runs in a scratch directory in transcript mode
// on small CR LF captures; the sorted files are compared byte for byte and the screens by
// position.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <deque>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace recipesort::testing {
namespace {

using Lines = std::vector<std::string>;

// The bytes are a CR and then the usual CR LF, so the line holds one CR as its text. SummaryScreen
// spells the same ending as CrLfLines({..., "\r"}); the two must stay equal.
constexpr std::string_view kClosingLine = "\r\r\n";  // the line of one CR that ends every file
// The checks loop over the whole list, so a recipe that lands in a wrong file fails just as one
// that is missing from the right file. The Meal-Master kind has two entries, MEALMAST and
// IMPORT.MMF, while the summary screen counts both on one row.
const std::array<std::string, 8> kSortedFiles = {"PLATTERO", "COMPCHEF", "MEALMAST", "MRS-MAST",
                                                 "VITTLES",  "OTHER",    "STEVENS",  "IMPORT.MMF"};

// Sorted files are compared byte for byte, so the length of the hyphen runs matters. The stored
// header is this fixed text and not the header as read: a header with 11 blanks and no hyphens in
// front still comes out like this.
const std::string kV614Header =
    "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------";
const std::string kV615Header =
    "------------- Recipe Extracted from Meal-Master (tm) v6.15 --------------------";
// Stored for v6.20 headers and for the later "Recipe via Meal-Master" forms, dashed or MMMMM.
// Nothing of the header that was read is left in the sorted file.
const std::string kImportableHeader =
    "----- Recipe in Meal-Master v6.2 and above Importable Format from DELP 4.4";

std::string Hyphens(std::size_t count) {
  // The parentheses matter: with braces the two values would be taken as a list of characters, not
  // as a count and a fill character.
  return std::string(count, '-');
}

// The glyph is text and not a char because the block and the Greek letters take more than one byte
// in UTF-8. A count of zero gives an empty string.
std::string Repeat(std::string_view glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

// The ASCII `text` stands at (row, column) of the screen.
void ExpectTextAt(const Snapshot& screen, int row, int column, std::string_view text) {
  // The third argument is a width in screen columns, while size() counts bytes. The two agree for
  // ASCII alone; a glyph such as ▄ takes three bytes and would ask for too many columns. Rows and
  // columns count from 1.
  EXPECT_EQ(screen.At(row, column, static_cast<int>(text.size())), text)
      << "at " << row << "," << column << "\n"
      << screen.Text();
}

// The three lines are the whole of DELP.CFG. In the expectations of NormalisationInTheCaseStyle a
// first value of 1 puts titles in capitals and 0 gives word capitals, while the case of the
// keywords depends on the values taken together: 1,0,1 gives word capitals, 1,1,0 capitals and
// 1,1,1 small letters.
std::string Settings(std::string_view first, std::string_view second, std::string_view third) {
  return CrLfLines({first, second, third});
}

// Holds what one run left behind, with its output already split into screens. Summary() and Last()
// hand out a pointer and a reference into `screens`, so the SortingRun must outlive them; the
// tests keep it in a local variable for that reason.
struct SortingRun {
  ProgramRun run;
  std::vector<Snapshot> screens;

  // The screen at the key wait after the summary.
  const Snapshot* Summary() const {
    for (const Snapshot& screen : screens) {
      // The prompt is 45 characters long and starts in column 17. The screen is found by this text
      // and not by its index, since the number of screens before and after it may differ between
      // runs.
      if (screen.At(23, 17, 45) == "Press ANY key to begin conversion to Plattero") return &screen;
    }
    // Null means the run stopped before the summary. Tests assert on the pointer before they read
    // through it, and the error tests expect null.
    return nullptr;
  }
  // back() on an empty vector is undefined; Sort() makes sure there is at least one screen.
  const Snapshot& Last() const { return screens.back(); }
};

// Runs the whole program once in `dir`, which it fills with CAPTURE.TXT and DELP.CFG first. Files
// that a test put into the directory beforehand stay there for the run, which is how the tests on
// earlier output work. The caller owns the directory and reads the sorted files from it
// afterwards.
SortingRun Sort(const ScratchDirectory& dir, const std::string& capture,
                const std::string& settings = Settings("0", "0", "0")) {
  dir.WriteFile("CAPTURE.TXT", capture);
  dir.WriteFile("DELP.CFG", settings);
  SortingRun sorting;
  // The first typed line is the name of the input file. The newlines after it are for the key
  // waits, such as the one below the summary, so that the run goes on past that screen.
  sorting.run = RunRecipesort(dir, "CAPTURE.TXT\n\n\n");
  // These checks are EXPECT and not ASSERT because a fatal assertion returns without a value and
  // does not compile in a function that returns one. After a failure here the caller still gets
  // the screens for its own message.
  EXPECT_FALSE(sorting.run.timed_out);
  // The program's own messages may stand there; anything else (a sanitizer's report) may not.
  EXPECT_EQ(ForeignErrorLines(sorting.run.standard_error), "");
  sorting.screens = SplitSnapshots(sorting.run.standard_output);
  // A run that printed no screen gets one blank screen in its place. Last() then stays valid,
  // Summary() returns null, and the test fails with a message and not with a crash.
  if (sorting.screens.empty()) sorting.screens.emplace_back(Lines{});
  return sorting;
}

// Every sorted file holds its recipes and then the closing line; `file` holds `sorted`, the
// others nothing else. An empty `file` means no file received a recipe.
void ExpectSortedFiles(const ScratchDirectory& dir, const std::string& file, const Lines& sorted) {
  // With `file` "OTHER", for example, OTHER must hold the sorted lines and the closing line, and
  // the seven other names the closing line alone. A capture that feeds two files can't be checked
  // with this function; SummaryScreen reads its two files directly.
  for (const std::string& name : kSortedFiles) {
    const std::string recipes = name == file ? CrLfLines(sorted) : std::string();
    EXPECT_EQ(dir.ReadFile(name), recipes + std::string(kClosingLine)) << name;
  }
}

// After an error screen: the files hold exactly the recipes completed before, without the
// closing line.
void ExpectFilesAfterError(const ScratchDirectory& dir, const std::string& file,
                           const Lines& sorted) {
  // Differs from ExpectSortedFiles in the missing closing line: a run that ends at an error screen
  // has not got as far as closing off the files. An empty `file` with empty `sorted` says that no
  // recipe was complete before the stop.
  for (const std::string& name : kSortedFiles) {
    EXPECT_EQ(dir.ReadFile(name), name == file ? CrLfLines(sorted) : std::string()) << name;
  }
}

// One capture and what the run must make of it. The fields are filled by position in the tables,
// so a new field belongs at the end, with a default as `settings` has; otherwise the values of
// existing rows shift.
struct SortCase {
  // A plain pointer that owns nothing. Literals in the tables live for the whole program, but a
  // name built at run time must be kept alive by the test until RunCases returns.
  const char* what;
  Lines input;
  std::string file;  // the sorted file that receives the recipe; empty when none does
  Lines sorted;
  std::string settings = Settings("0", "0", "0");
};

// Runs each case in a scratch directory of its own, so no file of one case can be taken for the
// output of the next. The case must reach the summary and end with status 0, which also covers the
// conversion pass that follows the summary.
void RunCases(const std::vector<SortCase>& cases) {
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    const SortingRun sorting = Sort(dir, CrLfLines(c.input), c.settings);
    // A failure here returns from RunCases, so the cases after it in the table are not run;
    // without a summary the checks below would add little. The last screen is printed since it
    // usually holds the error text.
    ASSERT_NE(sorting.Summary(), nullptr) << sorting.Last().Text();
    EXPECT_EQ(sorting.run.exit_status, 0);
    ExpectSortedFiles(dir, c.file, c.sorted);
    EXPECT_EQ(dir.ReadFile("CAPTURE.TXT"), CrLfLines(c.input));  // the input is never changed
  }
}

// The marks count by position. "---Start" fills columns 1 to 8, so a ">" right after it is in
// column 9 and makes the line a quotation, while one more blank moves it to column 10 and the line
// is a header again. For "::" the first colon decides: column 9 quotes, column 10 does not.
TEST(SortingHeaderTest, QuotationsStartNothing) {
  RunCases({
      {"quoted Plattero header",
       {">-Begin Recipe Export-", "Title: Soup", "x", "-End Recipe Export-"},
       "",
       {}},
      {"> in column 9", {"---Start>", "Soup", "---End"}, "", {}},
      {"> in column 10 is no quotation",
       {"---Start >", "Soup", "---End"},
       "OTHER",
       {"---Start >", "Soup", " ", "---End"}},
      {":: in columns 9 and 10", {"---Start::", "Soup", "---End"}, "", {}},
      {":: in columns 10 and 11 is no quotation",
       {"---Start ::", "Soup", "---End"},
       "OTHER",
       {"---Start ::", "Soup", " ", "---End"}},
  });
}

// Pairs of cases stand on both sides of each limit. With 11 blanks in front, "Recipe Ex" starts in
// column 12, the first that counts; 17 blanks give column 18, the last. One column further out on
// either side the line starts nothing. The version picks the stored header and also the end line:
// v6.05 closed by 40 hyphens is stored with the v6.15 header and 79 hyphens.
TEST(SortingHeaderTest, MealMasterHeaders) {
  const std::string soup = " 1 Soup";
  RunCases({
      {"Recipe Ex at column 12 is stored as the v6.14 header",
       {std::string(11, ' ') + "Recipe Extracted from Meal-Master (tm) v6.14", soup, Hyphens(77)},
       "MEALMAST",
       {kV614Header, soup, Hyphens(77)}},
      {"Recipe Ex at column 18",
       {std::string(17, ' ') + "Recipe Extracted from Meal-Master (tm) v6.14", soup, Hyphens(77)},
       "MEALMAST",
       {kV614Header, soup, Hyphens(77)}},
      {"Recipe Ex at column 11",
       {std::string(10, ' ') + "Recipe Extracted from Meal-Master (tm) v6.14", soup, Hyphens(77)},
       "",
       {}},
      {"Recipe Ex at column 19",
       {std::string(18, ' ') + "Recipe Extracted from Meal-Master (tm) v6.14", soup, Hyphens(77)},
       "",
       {}},
      {"v6.15 ends with 79 hyphens",
       {"------------- Recipe Extracted from Meal-Master (tm) v6.15 --", soup, Hyphens(77)},
       "MEALMAST",
       {kV615Header, soup, Hyphens(79)}},
      {"v6.05 counts as v6.15",
       {"------------- Recipe Extracted from Meal-Master (tm) v6.05", soup, Hyphens(40)},
       "MEALMAST",
       {kV615Header, soup, Hyphens(79)}},
      {"v6.20 goes to the importable file",
       {"------------- Recipe Extracted from Meal-Master (tm) v6.20 --", soup, Hyphens(77)},
       "IMPORT.MMF",
       {kImportableHeader, soup, Hyphens(79)}},
      {"v7.02 counts as v6.14",
       {"------------- Recipe Extracted from Meal-Master (tm) v7.02", soup, Hyphens(77)},
       "MEALMAST",
       {kV614Header, soup, Hyphens(77)}},
      {"the later MMMMM form",
       {"MMMMM----- Recipe via Meal-Master (tm) v8.05", " ", "      Title: Soup",
        " Categories: Soups", "      Yield: 4 servings", " ", "MMMMM"},
       "IMPORT.MMF",
       {kImportableHeader, " ", "     Title: Soup", "Categories: Soups", "Yield: 4 servings", " ",
        Hyphens(79)}},
      {"the later dashed form",
       {"---------- Recipe via Meal-Master (tm) v7.04", " ", "      Title: Soup",
        " Categories: Soups", "   Servings: 4", " ", "-----"},
       "IMPORT.MMF",
       {kImportableHeader, " ", "     Title: Soup", "Categories: Soups", "Servings: 4", " ",
        Hyphens(79)}},
      {"Meal-Master without ---- or MMMMM first",
       {"--- Recipe via Meal-Master (tm) v7.04", "      Title: Soup", "-----"},
       "",
       {}},
  });
}

TEST(SortingHeaderTest, PlatteroHeaders) {
  const Lines body = {"", "Title: bean soup", "1 c beans", "", "-End Recipe Export-"};
  const Lines sorted_body = {"", "Title: Bean Soup", "1 c beans", " ", "-End Recipe Export-"};
  // The cases differ in the header line and share the rest, so input and expectation are put
  // together from one header and one of the two bodies. Each call returns a fresh copy, and the
  // shared bodies stay unchanged.
  auto with = [](std::string header, const Lines& rest) {
    Lines lines{std::move(header)};
    lines.insert(lines.end(), rest.begin(), rest.end());
    return lines;
  };
  // A header in small letters is accepted when it starts in column 1, and its text after the
  // keyword part is kept, as "(from a BBS)" shows. The body already has an empty second line, so
  // no line is put in below the header; the empty line above the end line becomes one blank.
  RunCases({
      {"-Begin", with("-Begin Recipe Export-", body), "PLATTERO",
       with("-Begin Recipe Export-", sorted_body)},
      {"one blank before -Begin", with(" -Begin Recipe Export-", body), "PLATTERO",
       with(" -Begin Recipe Export-", sorted_body)},
      {"small letters rewritten", with("-begin recipe export- (from a BBS)", body), "PLATTERO",
       with("-Begin Recipe Export- (from a BBS)", sorted_body)},
      {"small letters with a blank first", with(" -begin recipe export-", body), "", {}},
      {"capitals throughout", with("-BEGIN RECIPE EXPORT-", body), "", {}},
  });
}

// Each kind is paired where possible with a line that falls just short of it: three blanks for
// four, "MRS: MASTER" without the blank after it, eleven percent signs for twelve. Such a capture
// must run through with no recipe found. A CompuChef header shifted to the right is another
// matter, since it stops the run; see ShiftedCompuChefHeaderNamesItsLine.
TEST(SortingHeaderTest, OtherKindsAndTheirLookAlikes) {
  RunCases({
      {"CompuChef gets an empty line after its terminator",
       {"    ********** CompuChef **********", "  Chili", "", "    *** Recipe by Cook"},
       "COMPCHEF",
       {"    ********** CompuChef **********", "  Chili", " ", "    *** Recipe by Cook", ""}},
      {"three blanks before the asterisks",
       {"   **********", "  Chili", "    *** Recipe "},
       "",
       {}},
      {"MRS: MASTER and a blank",
       {"MRS: MASTER RECIPE SYSTEM", "Chili", "x", "--- Tear"},
       "MRS-MAST",
       {"MRS: MASTER RECIPE SYSTEM", "Chili", "x", " ", "--- Tear"}},
      {"MRS: MASTER without the blank", {"MRS: MASTER", "Chili", "x", "--- Tear"}, "", {}},
      {"Vittles",
       {"=====< RECIPE 12 >=====", "Chili", "x", "--- "},
       "VITTLES",
       {"=====< RECIPE 12 >=====", "Chili", "x", " ", "--- "}},
      {"OTHER",
       {"---Start", "Chili", "x", "---End"},
       "OTHER",
       {"---Start", "Chili", "x", " ", "---End"}},
      {"twelve percent signs",
       {"%%%%%%%%%%%%", "%%%%%  CHILI  %%%%%", "x", "--- "},
       "STEVENS",
       {"%%%%%%%%%%%%", "%%%%%  CHILI  %%%%%", "x", " ", "--- "}},
      {"eleven percent signs", {"%%%%%%%%%%%", "%%%%%  CHILI  %%%%%", "x", "--- "}, "", {}},
  });
}

// The tear line rules differ by kind: " --- x" ends an MRS recipe but is text inside Vittles and
// Stevens, and "---" without a blank after it ends none of them. In the dropped Stevens case
// "---Start" is used up as the missing second line, so "a" and "---End" belong to no recipe. With
// "x" in that place, the "---Start" below it is examined and opens an OTHER recipe.
TEST(SortingCaptureTest, TerminatorsAndClosing) {
  RunCases({
      {"an OTHER terminator with text after ---End",
       {"---Start", "a", "", "---End of it"},
       "OTHER",
       {"---Start", "a", " ", "---End of it"}},
      {"blank and tear line ends MRS",
       {"MRS: MASTER R", "a", "", " --- x"},
       "MRS-MAST",
       {"MRS: MASTER R", "a", " ", " --- x"}},
      {"blank and tear line does not end Vittles",
       {"=====< RECIPE 1", "a", " --- x", "", "--- "},
       "VITTLES",
       {"=====< RECIPE 1", "a", " --- x", " ", "--- "}},
      {"blank and tear line does not end Stevens",
       {"%%%%%%%%%%%%", "%%%%%  a", " --- x", "", "--- "},
       "STEVENS",
       {"%%%%%%%%%%%%", "%%%%%  a", " --- x", " ", "--- "}},
      {"three hyphens alone end nothing",
       {"MRS: MASTER R", "a", "---", "", "--- "},
       "MRS-MAST",
       {"MRS: MASTER R", "a", "---", " ", "--- "}},
      {"a header of another kind inside a recipe is an ordinary line",
       {"=====< RECIPE 1", "---Start", "", "--- "},
       "VITTLES",
       {"=====< RECIPE 1", "---Start", " ", "--- "}},
      {"a quoted line inside a recipe is an ordinary line",
       {"---Start", "> quoted", "", "---End"},
       "OTHER",
       {"---Start", "> quoted", " ", "---End"}},
      {"Stevens without its second line drops the recipe unexamined",
       {"%%%%%%%%%%%%", "---Start", "a", "---End"},
       "",
       {}},
      {"after a dropped Stevens recipe the next line is examined",
       {"%%%%%%%%%%%%", "x", "---Start", "a", "---End"},
       "OTHER",
       {"---Start", "a", " ", "---End"}},
      {"Stevens second line needs two blanks", {"%%%%%%%%%%%%", "%%%%% a", "b", "--- "}, "", {}},
  });
}

// The line above the terminator of the kinds that close with a blank line: a blank line there
// (empty or blanks alone) becomes " "; a line with text, or the header when the terminator
// follows it at once, is kept and " " comes after it.
struct ClosingKind {
  const char* name;
  Lines opening;  // the header and the lines that must follow it
  // Equal to `opening` except for Plattero, whose title is stored with word capitals: "Title: pie"
  // becomes "Title: Pie".
  Lines sorted_opening;
  std::string terminator;
  std::string file;
  bool empty_line_after;  // CompuChef
  bool needs_opening;     // Stevens: a recipe without its second line is dropped
};

// MRS stands here twice since it has two terminators, with and without a blank in front of the
// hyphens. Meal-Master is absent because its recipes don't get a blank line above the end line.
// The fields are given by position, and the last two are both bool, so a swap of them would
// compile.
const std::vector<ClosingKind> kClosingKinds = {
    {"CompuChef",
     {"    **********"},
     {"    **********"},
     "    *** Recipe Via",
     "COMPCHEF",
     true,
     false},
    {"MRS", {"MRS: MASTER R"}, {"MRS: MASTER R"}, "--- tear", "MRS-MAST", false, false},
    {"MRS, indented tear line",
     {"MRS: MASTER R"},
     {"MRS: MASTER R"},
     " --- tear",
     "MRS-MAST",
     false,
     false},
    {"Vittles", {"=====< RECIPE 1"}, {"=====< RECIPE 1"}, "--- ", "VITTLES", false, false},
    {"OTHER", {"---Start"}, {"---Start"}, "---End", "OTHER", false, false},
    {"Stevens",
     {"%%%%%%%%%%%%", "%%%%%  PIE  %%%%%"},
     {"%%%%%%%%%%%%", "%%%%%  PIE  %%%%%"},
     "--- ",
     "STEVENS",
     false,
     true},
    {"Plattero",
     {"-Begin Recipe Export-", "", "Title: pie"},
     {"-Begin Recipe Export-", "", "Title: Pie"},
     "-End Recipe Export-",
     "PLATTERO",
     false,
     false},
};

// Crosses each kind with four shapes of the last line and adds a case with no line between header
// and terminator. Seven entries in kClosingKinds give 7 x 5 = 35 runs of the program.
TEST(SortingCaptureTest, TheLineAboveTheTerminatorOfEachKind) {
  struct Shape {
    const char* what;
    std::string line;  // right above the terminator
    // A line with text stays and gains a blank line, so one line read becomes two. An empty line
    // or blanks alone are replaced, so the count stays the same: "    " becomes " " and not "    "
    // followed by " ".
    Lines sorted;      // what stands between the opening and the terminator
  };
  const Shape shapes[] = {
      {"a line with text", "  Serve hot.", {"  Serve hot.", " "}},
      {"an empty line", "", {" "}},
      {"blanks alone", "    ", {" "}},
      {"one blank", " ", {" "}},
  };
  std::vector<SortCase> cases;
  std::deque<std::string> names;  // what each case is; a deque keeps them in place as it grows
  for (const ClosingKind& kind : kClosingKinds) {
    for (const Shape& shape : shapes) {
      Lines input = kind.opening;
      input.push_back(shape.line);
      input.push_back(kind.terminator);
      // Text after the terminator shows that the recipe was closed there. If the terminator were
      // missed, the capture would end inside the recipe and the file would lack it.
      input.emplace_back("chatter");
      Lines sorted = kind.sorted_opening;
      sorted.insert(sorted.end(), shape.sorted.begin(), shape.sorted.end());
      sorted.push_back(kind.terminator);
      if (kind.empty_line_after) sorted.emplace_back();
      // The name must be stored before the case is built, because SortCase keeps only the pointer
      // from c_str(). In a vector, growth would move the strings, and the pointers of earlier
      // cases could be left dangling.
      names.push_back(std::string(kind.name) + ": " + shape.what);
      cases.push_back({names.back().c_str(), input, kind.file, sorted});
    }
    // The header right before the terminator.
    const Lines header_only = {kind.opening.front(), kind.terminator, "chatter"};
    // The header has text, so it is kept and " " goes below it. For Plattero this holds too: the
    // end line comes straight after the header, and " " stands where a second line would be.
    Lines sorted = {kind.sorted_opening.front(), " ", kind.terminator};
    if (kind.empty_line_after) sorted.emplace_back();
    names.push_back(std::string(kind.name) + ": the header");
    // Without its second line a Stevens recipe is dropped: the terminator is taken in that line's
    // place, and the "chatter" after it starts nothing. No file receives a recipe.
    if (kind.needs_opening) {
      cases.push_back({names.back().c_str(), header_only, "", {}});
    } else {
      cases.push_back({names.back().c_str(), header_only, kind.file, sorted});
    }
  }
  RunCases(cases);
}

// The first case puts many repairs in one recipe. A tilde rule line becomes two blanks and 74 plus
// or equals signs, a damaged section line gets 13 hyphens in front of its name, and "Categories:
// Soups" and "--" pass through. The last case has 1 + 12 + 90 = 103 characters: the first 13
// become hyphens, and the cut at 79 leaves 66 of the 90 letters.
TEST(SortingMealMasterTest, ExtractedRepairs) {
  RunCases({
      {"rule lines, column repairs, lines kept, the line above the terminator kept",
       {kV614Header, "  ~------------ SAUCE", "  ~============", "x============Sauce",
        "=====", "Categories: Soups", "--", "", " 1 c water", std::string(25, ' ') + Hyphens(13)},
       "MEALMAST",
       {kV614Header, "  " + std::string(74, '+'), "  " + std::string(74, '='),
        Hyphens(13) + "Sauce", Hyphens(13), "Categories: Soups", "--", "", " 1 c water",
        Hyphens(77)}},
      {"+-+- terminator",
       {kV615Header, " a", std::string(25, ' ') + "+-+-+-+-+-+-+"},
       "MEALMAST",
       {kV615Header, " a", Hyphens(79)}},
      {"long repaired line cut to 79",
       {kV614Header, "*" + std::string(12, ' ') + std::string(90, 'z'), Hyphens(77)},
       "MEALMAST",
       {kV614Header, Hyphens(13) + std::string(66, 'z'), Hyphens(77)}},
  });
}

// An old-form recipe that ends with the later form's end line, five hyphens, ends there, and its
// sorted file gets the form's usual end line; the recipe after it is sorted on its own. A section
// heading of hyphens and a shorter or longer row of hyphens are lines of the recipe.
TEST(SortingMealMasterTest, ExtractedRecipeEndsAtFiveHyphens) {
  // A v6.20 recipe starts with the old form of header but is stored in IMPORT.MMF, so its end line
  // is 79 hyphens whatever closes it in the capture.
  const std::string v620Header =
      "------------- Recipe Extracted from Meal-Master (tm) v6.20 --------------------";
  const Lines next = {kV614Header, "  1 c  rice", Hyphens(77)};
  const Lines sorted_next = {kV614Header, "  1 c  rice", Hyphens(77)};
  // Puts a complete v6.14 recipe right after the one under test. If the five hyphens did not end
  // the first recipe, the second header would be stored as one of its lines, and the comparison
  // would fail.
  auto then_next = [&next](Lines lines) {
    lines.insert(lines.end(), next.begin(), next.end());
    lines.emplace_back("chatter");
    return lines;
  };
  auto with_next = [&sorted_next](Lines lines) {
    lines.insert(lines.end(), sorted_next.begin(), sorted_next.end());
    return lines;
  };
  // The first three cases are followed by the v6.14 recipe, which goes to the same file, MEALMAST.
  // The v6.20 case stands alone because a following v6.14 recipe would fill a second file, and
  // ExpectSortedFiles allows recipes in one file.
  RunCases({
      {"five hyphens end a v6.14 recipe with 77 hyphens",
       then_next({kV614Header, "  1 c  flour", "", "-----"}), "MEALMAST",
       with_next({kV614Header, "  1 c  flour", "", Hyphens(77)})},
      {"five hyphens and blanks end a v6.15 recipe with 79 hyphens",
       then_next({kV615Header, "  1 c  flour", "", "-----   "}), "MEALMAST",
       with_next({kV615Header, "  1 c  flour", "", Hyphens(79)})},
      {"a section heading, four and six hyphens are lines of the recipe",
       then_next({kV614Header, "-----SAUCE-----", "  1 c  flour", "----", "------", "-----"}),
       "MEALMAST",
       with_next({kV614Header, "-----SAUCE-----", "  1 c  flour", "----", "------", Hyphens(77)})},
      {"five hyphens end a v6.20 recipe in the importable file",
       {v620Header, "  1 c  flour", "-----", "chatter"},
       "IMPORT.MMF",
       {kImportableHeader, "  1 c  flour", Hyphens(79)}},
  });
}

// Slots count the stored lines with the header as slot 1. Slot 3 loses its leading blanks and gets
// five, slot 4 loses them, and slot 5 loses them when it names Yield or Servings and gets "
// Servings: " in front otherwise, so "s" becomes "  Servings: s". A title already in slot 2 leaves
// slot 5 as read. From slot 7 on, the MMMMM of a section line becomes hyphens.
TEST(SortingMealMasterTest, ImportableRepairsAndTerminators) {
  const std::string header = "MMMMM----- Recipe via Meal-Master (tm) v8.05";
  RunCases({
      {"slot repairs with the title right after the header, which leave slot 5 as read; forty "
       "hyphens and MMMMM with a tab end nothing",
       {header, "      Title: Chili", " Categories: Main dish", "     Yield: 4 servings",
        "     Yield: 6", "", "MMMMM--------SAUCE-------", "  1 c  water", Hyphens(40), "MMMMM\t",
        "MMMMM"},
       "IMPORT.MMF",
       {kImportableHeader, "      Title: Chili", "     Categories: Main dish", "Yield: 4 servings",
        "     Yield: 6", "", "-------------SAUCE-------", "  1 c  water", Hyphens(40), "MMMMM\t",
        Hyphens(79)}},
      {"MMMMM with blanks after it ends the recipe, and the next one is sorted on its own",
       {header, "", "      Title: Chili", " Categories: Chili", "      Yield: 4", "",
        "  1 c  beans", "MMMMM   ", "", header, "", "      Title: Stew", " Categories: Stews",
        "      Yield: 2", "", "  1 c  water", "MMMMM", "chatter"},
       "IMPORT.MMF",
       {kImportableHeader, "", "     Title: Chili", "Categories: Chili", "Yield: 4", "",
        "  1 c  beans", Hyphens(79), kImportableHeader, "", "     Title: Stew", "Categories: Stews",
        "Yield: 2", "", "  1 c  water", Hyphens(79)}},
      {"with the title right after the header, the fifth line is stored as read",
       {header, "Title: Lentil Soup", "Servings: 4", "", "1 c  lentils", "MMMMM"},
       "IMPORT.MMF",
       {kImportableHeader, "Title: Lentil Soup", "     Servings: 4", "", "1 c  lentils",
        Hyphens(79)}},
      {"an empty fifth line stays empty",
       {header, "", "      Title: Chili", " Categories: Soups", "", "  1 c  water", "MMMMM"},
       "IMPORT.MMF",
       {kImportableHeader, "", "     Title: Chili", "Categories: Soups", "", "  1 c  water",
        Hyphens(79)}},
      {"fifty hyphens end the recipe",
       {header, "t", "c", "y", "   Servings: 4", "e", Hyphens(50)},
       "IMPORT.MMF",
       {kImportableHeader, "t", "     c", "y", "Servings: 4", "e", Hyphens(79)}},
      {"a section line of slot 6 is not repaired",
       {header, "t", "c", "y", "s", "MMMMM--SAUCE", "-----"},
       "IMPORT.MMF",
       {kImportableHeader, "t", "     c", "y", "  Servings: s", "MMMMM--SAUCE", Hyphens(79)}},
      {"a tear line ends it",
       {header, "t", "s", "y", "s", "x", "--- tear"},
       "IMPORT.MMF",
       {kImportableHeader, "t", "     s", "y", "  Servings: s", "x", Hyphens(79)}},
  });
}

// Real recipes hold rule lines of a tilde and hyphens in their text: inside an importable recipe
// such a line is stored as read and the recipe goes on to its own end.
TEST(SortingMealMasterTest, TildeRuleLineInsideAnImportableRecipeIsNoTerminator) {
  const std::string header = "MMMMM----- Recipe via Meal-Master (tm) v7.07";
  // The tilde stands in column 3 here. The last case has it in column 2, where it does end the
  // recipe: "  Serve hot." and "MMMMM" are then outside it and start nothing, and the sorted
  // recipe stops at the empty line before it.
  const std::string rule = "  ~" + Hyphens(72);
  RunCases({
      {"a rule line in the directions",
       {header, "", "      Title: Soup", " Categories: Soups", "      Servings: 4", "", "  Simmer.",
        rule, "  Serve hot.", "MMMMM", "chatter"},
       "IMPORT.MMF",
       {kImportableHeader, "", "     Title: Soup", "Categories: Soups", "Servings: 4", "",
        "  Simmer.", rule, "  Serve hot.", Hyphens(79)}},
      {"a rule line in slot 3",
       {header, "", rule, "Categories: Soups", "  4", "  Simmer.", "MMMMM", "chatter"},
       "IMPORT.MMF",
       {kImportableHeader, "", rule, "Categories: Soups", "  Servings: 4", "  Simmer.",
        Hyphens(79)}},
      {"a tilde in column 2 still ends the recipe",
       {header, "", "      Title: Soup", " Categories: Soups", "      Servings: 4", "",
        " ~" + Hyphens(72), "  Serve hot.", "MMMMM", "chatter"},
       "IMPORT.MMF",
       {kImportableHeader, "", "     Title: Soup", "Categories: Soups", "Servings: 4", "",
        Hyphens(79)}},
  });
}

// A short recipe ends at a terminator in slot 3, 4 or 5, which the slot repairs leave as read:
// alone in the capture, and with the next recipe after it, which is sorted on its own.
TEST(SortingMealMasterTest, TerminatorInSlots3To5EndsTheRecipe) {
  const std::string header = "MMMMM----- Recipe via Meal-Master (tm) v8.05";
  // Four lines, enough for the largest slot tested: a terminator in slot 5 follows all of them.
  // The sorted form differs in the header and in the blanks before the title and the categories.
  const Lines head = {header, "", "      Title: Soup", " Categories: Soups"};
  const Lines sorted_head = {kImportableHeader, "", "     Title: Soup", "Categories: Soups"};
  // A full recipe with its own end line. It is repaired slot by slot from its own header, which
  // shows that the slot count starts afresh after a short recipe.
  const Lines next = {
      header,         "",     "      Title: Stew", " Categories: Stews", "      Yield: 2",
      "  1 c  water", "MMMMM"};
  const Lines sorted_next = {kImportableHeader,   "",         "     Title: Stew",
                             "Categories: Stews", "Yield: 2", "  1 c  water",
                             Hyphens(79)};
  std::vector<SortCase> cases;
  std::deque<std::string> names;  // what each case is; a deque keeps them in place as it grows
  for (const std::string terminator : {"MMMMM", "-----", "--- "}) {
    // Three terminators, three slots and two surroundings make 18 cases. The terminator in slot n
    // follows the first n - 1 lines of `head`, so slot 3 leaves the header and the empty line, and
    // slot 5 the title and categories as well.
    for (std::size_t slot = 3; slot <= 5; ++slot) {
      Lines recipe(head.begin(), head.begin() + static_cast<std::ptrdiff_t>(slot - 1));
      Lines sorted(sorted_head.begin(),
                   sorted_head.begin() + static_cast<std::ptrdiff_t>(slot - 1));
      recipe.push_back(terminator);
      // The end line is the same 79 hyphens for each of the three terminators; what was read at
      // the end is not stored.
      sorted.push_back(Hyphens(79));
      const std::string what = "slot " + std::to_string(slot) + " '" + terminator + "'";
      Lines alone = recipe;
      alone.push_back("chatter");
      names.push_back(what + " alone");
      cases.push_back({names.back().c_str(), alone, "IMPORT.MMF", sorted});
      Lines followed = recipe;
      followed.insert(followed.end(), next.begin(), next.end());
      followed.push_back("chatter");
      Lines both = sorted;
      both.insert(both.end(), sorted_next.begin(), sorted_next.end());
      names.push_back(what + " followed by another recipe");
      cases.push_back({names.back().c_str(), followed, "IMPORT.MMF", both});
    }
  }
  RunCases(cases);
}

// A title or keywords line right below the header moves to the third line, with an empty line put
// in between. A second line of one blank counts as present and stays. The end line is rewritten in
// full when it starts with "-end" in small letters or has a blank first, but a plain "-End" is
// stored as read. Word capitals also follow a hyphen and a parenthesis: "LOW-FAT (easy)" gives
// "Low-Fat (Easy)".
TEST(SortingPlatteroTest, NormalisationInTheCaseStyle) {
  const std::string header = "-Begin Recipe Export-";
  RunCases({
      {"1,0,1: title in capitals, keywords with word capitals, -end line rewritten",
       {header, "title:  chicken soup ", "keywords: soups, CHICKEN", "1 c water", "x",
        "-end recipe"},
       "PLATTERO",
       {header, "", "Title: CHICKEN SOUP", "Keywords: Soups, Chicken", "1 c water", "x", " ",
        "-End Recipe Export-"},
       Settings("1", "0", "1")},
      {"0,0,0: title with word capitals, empty keywords become misc",
       {header, "", "Title: LOW-FAT (easy) soup", "Keywords:", "x", " -End of it"},
       "PLATTERO",
       {header, "", "Title: Low-Fat (Easy) Soup", "Keywords: misc", "x", " ",
        "-End Recipe Export-"},
       Settings("0", "0", "0")},
      {"1,1,0: both in capitals; a one-blank second line stays",
       {header, " ", "Title: soup", "Keywords: main dish", "x", "-End"},
       "PLATTERO",
       {header, " ", "Title: SOUP", "Keywords: MAIN DISH", "x", " ", "-End"},
       Settings("1", "1", "0")},
      {"1,1,1: keywords small; a keywords line right after the header moves down",
       {header, "Keywords: Main Dish", "x", "-End Recipe Export-"},
       "PLATTERO",
       {header, "", "Keywords: main dish", "x", " ", "-End Recipe Export-"},
       Settings("1", "1", "1")},
      {"0,1,0: empty keywords become Misc",
       {header, "", "keywords:", "x", "-End Recipe Export-"},
       "PLATTERO",
       {header, "", "Keywords: Misc", "x", " ", "-End Recipe Export-"},
       Settings("0", "1", "0")},
      {"end line right after the header",
       {header, "-End Recipe Export-"},
       "PLATTERO",
       {header, " ", "-End Recipe Export-"}},
  });
}

TEST(SortingPassTest, TerminatorOnTheLastLineIsWritten) {
  // The same recipe with and without a line end after its last line. Both must count three lines
  // and store the same bytes, since the sorted file gets its CR LF whether or not the capture had
  // one there.
  for (const std::string& capture :
       {CrLfLines({"---Start", "a", "---End"}), std::string("---Start\r\na\r\n---End")}) {
    ScratchDirectory dir;
    const SortingRun sorting = Sort(dir, capture);
    ASSERT_NE(sorting.Summary(), nullptr);
    ExpectSortedFiles(dir, "OTHER", {"---Start", "a", " ", "---End"});
    EXPECT_EQ(sorting.Summary()->At(2, 25, 20), "  E.O.F. at Line  3 ");
    // Row 3 starts with the count of OTHER recipes, a number with one blank on either side. This
    // row belongs to OTHER on each summary.
    EXPECT_EQ(sorting.Summary()->At(3, 1, 3), " 1 ");
  }
}

// The second recipe has no terminator before the input ends. It is neither written nor counted,
// and this is no error: the summary still appears with five lines read and one recipe.
TEST(SortingPassTest, EndOfInputInsideARecipeDropsIt) {
  ScratchDirectory dir;
  const SortingRun sorting = Sort(dir, CrLfLines({"---Start", "a", "---End", "---Start", "b"}));
  ASSERT_NE(sorting.Summary(), nullptr);
  ExpectSortedFiles(dir, "OTHER", {"---Start", "a", " ", "---End"});
  EXPECT_EQ(sorting.Summary()->At(2, 25, 20), "  E.O.F. at Line  5 ");
  EXPECT_EQ(sorting.Summary()->At(3, 1, 3), " 1 ");
}

// A header with no line after it can't open a recipe. The run goes on to the summary, and the
// files hold the closing line alone.
TEST(SortingPassTest, HeaderOnTheLastLineStartsNothing) {
  ScratchDirectory dir;
  const SortingRun sorting = Sort(dir, CrLfLines({"chatter", "=====< RECIPE 1"}));
  ASSERT_NE(sorting.Summary(), nullptr);
  ExpectSortedFiles(dir, "", {});
}

TEST(SortingPassTest, OneLineInput) {
  ScratchDirectory dir;
  const SortingRun sorting = Sort(dir, "Hello\r\n");
  const Snapshot* summary = sorting.Summary();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->At(1, 25, 20), "Input File Line # 1 ");
  EXPECT_EQ(summary->At(2, 25, 20), "  E.O.F. at Line  1 ");
  // The kinds have one row in every third, from 3 to 21, and the rows between them are left for
  // the progress blocks. Zero is shown as " 0 ".
  for (const int row : {3, 6, 9, 12, 15, 18, 21}) EXPECT_EQ(summary->At(row, 1, 3), " 0 ") << row;
  ExpectSortedFiles(dir, "", {});
}

// A run that stops in the sorting pass changes no output: a sorted file that was absent stays
// absent, one that existed keeps what it held.
TEST(SortingPassTest, EmptyInputStopsWithInputPastEndOfFileAndChangesNoOutput) {
  ScratchDirectory dir;
  dir.WriteFile("OTHER", "from an earlier run\r\n");
  const SortingRun sorting = Sort(dir, "");
  // Stops with a plain message end with 255; stops with a screen that names a line of the capture
  // end with 1, as the limit and error tests expect.
  EXPECT_EQ(sorting.run.exit_status, 255);
  EXPECT_NE(sorting.Last().Text().find("Input past end of file"), std::string::npos)
      << sorting.Last().Text();
  for (const std::string& name : kSortedFiles) {
    if (name == "OTHER") {
      EXPECT_EQ(dir.ReadFile(name), "from an earlier run\r\n");
    } else {
      EXPECT_FALSE(dir.Exists(name)) << name;
    }
  }
}

// Each case fails before any line is sorted. The loop checks that the sorted files were not even
// created, that the existing OTHER kept its bytes, and that the capture is intact.
TEST(SortingStartTest, FailuresBeforeTheFirstLine) {
  struct Case {
    const char* what;
    const char* typed;
    bool settings;
    const char* message;
  };
  // A stop in the sorting pass leaves every output as it was, however far the pass got.
  const Case cases[] = {
      {"input file missing", "NOPE.TXT\n", true, "File not found"},
      {"empty name", "\n", true, "Bad file name or number"},
      {"settings file missing", "CAPTURE.TXT\n", false, "File not found"},
      // Every output name is checked before any output is opened.
      {"a sorted file's name as the input", "OTHER\n", true, "File already open"},
  };
  // Starts with a complete recipe, so that the case which types OTHER as the input gives the
  // program a file it could sort. Were it opened for output as well, its contents would be lost,
  // and the comparison below would show it.
  const std::string earlier = "---Start\r\n---End\r\nfrom an earlier run\r\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    dir.WriteFile("CAPTURE.TXT", CrLfLines({"---Start", "---End", "x"}));
    dir.WriteFile("OTHER", earlier);
    // Left out in one case, so that DELP.CFG is missing while the capture is there. The message is
    // then the same "File not found" as for a missing input file.
    if (c.settings) dir.WriteFile("DELP.CFG", Settings("0", "0", "0"));
    const ProgramRun run = RunRecipesort(dir, c.typed);
    EXPECT_EQ(run.exit_status, 255);
    const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
    ASSERT_FALSE(screens.empty());
    EXPECT_NE(screens.back().Text().find(c.message), std::string::npos) << screens.back().Text();
    for (const std::string& name : kSortedFiles) {
      if (name == "OTHER") {
        EXPECT_EQ(dir.ReadFile(name), earlier);
      } else {
        EXPECT_FALSE(dir.Exists(name)) << name;
      }
    }
    EXPECT_EQ(dir.ReadFile("CAPTURE.TXT"), CrLfLines({"---Start", "---End", "x"}));
  }
}

// The conversion pass would overwrite (or append to) a converted file; a capture that is one of
// them, by any spelling, stops the run before any file is created and stays as it was.
TEST(SortingStartTest, AConvertedFileAsTheInputIsRefused) {
  // Holds a valid recipe, so a run that was not refused would have something to sort and the
  // sorted files would appear.
  const std::string capture = CrLfLines({"---Start", "Soup", "", "---End", "chatter"});
  const std::vector<std::string> converted = {"CC2PLOUT", "MM2PLOUT", "MR2PLOUT",
                                              "OT2PLOUT", "SS2PLOUT", "VT2PLOUT"};
  for (const std::string& name : converted) {
    // Six names with three spellings each make 18 runs. A comparison of the typed text with the
    // name would catch the first spelling but not "./CC2PLOUT" or the link. All three elements
    // must be std::string for the braced list to have one type.
    for (const std::string& typed : {name, "./" + name, std::string("LINK")}) {
      SCOPED_TRACE(name + " typed as " + typed);
      ScratchDirectory dir;
      dir.WriteFile(name, capture);
      dir.WriteFile("DELP.CFG", Settings("0", "0", "0"));
      // The target is a bare name, which the system resolves from the directory that holds the
      // link, so it points at the capture next to it whatever path the scratch directory has.
      ASSERT_EQ(::symlink(name.c_str(), (dir.Path() + "/LINK").c_str()), 0);
      const ProgramRun run = RunRecipesort(dir, typed + "\n\n\n");
      EXPECT_EQ(run.exit_status, 255);
      const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
      ASSERT_FALSE(screens.empty());
      EXPECT_NE(screens.back().Text().find("File already open"), std::string::npos)
          << screens.back().Text();
      EXPECT_EQ(dir.ReadFile(name), capture);
      for (const std::string& sorted : kSortedFiles) EXPECT_FALSE(dir.Exists(sorted)) << sorted;
    }
  }
}

TEST(SortingStartTest, SortedFilesOfAnEarlierRunAreReplaced) {
  ScratchDirectory dir;
  for (const std::string& name : kSortedFiles) dir.WriteFile(name, "old recipe\r\n");
  // One recipe for OTHER is enough: the seven other files must lose "old recipe" too and end up
  // with the closing line alone. The text is replaced and not added to.
  const SortingRun sorting = Sort(dir, CrLfLines({"---Start", "---End"}));
  ASSERT_NE(sorting.Summary(), nullptr);
  ExpectSortedFiles(dir, "OTHER", {"---Start", " ", "---End"});
}

// The capture has 29 lines with at least one recipe of each kind, and two of OTHER and
// Meal-Master. The Meal-Master pair goes to different files, the v6.14 one to MEALMAST and the
// MMMMM one to IMPORT.MMF, yet row 12 counts 2 with two blocks.
TEST(SortingPassTest, SummaryScreen) {
  const Lines capture = {
      "Hello all",
      "---Start",
      "a",
      "---End",
      "---Start",
      "---End",
      "-Begin Recipe Export-",
      "Title: x",
      "y",
      "-End",
      "    **********",
      "a",
      "    *** Recipe ",
      kV614Header,
      " a",
      Hyphens(77),
      "MMMMM----- Recipe via Meal-Master (tm) v8.05",
      "MMMMM",
      "MRS: MASTER x",
      "a",
      "--- ",
      "%%%%%%%%%%%%",
      "%%%%%  a",
      "b",
      "--- ",
      "=====< RECIPE x",
      "a",
      "--- ",
      "bye",
  };
  ScratchDirectory dir;
  const SortingRun sorting = Sort(dir, CrLfLines(capture));
  const Snapshot* summary = sorting.Summary();
  ASSERT_NE(summary, nullptr) << sorting.Last().Text();
  // One column wider than in the tests with a one-digit count, as the closing blank moves along
  // with the number.
  EXPECT_EQ(summary->At(1, 25, 21), "Input File Line # 29 ");
  EXPECT_EQ(summary->At(2, 25, 21), "  E.O.F. at Line  29 ");
  struct Row {
    int row;
    // The label is padded so that the blocks start in column 14 whatever the kind. A longer count
    // must not shift it; see " 149 Other   ", which is 13 columns wide too.
    const char* count_and_label;  // columns 1 to 13
    const char* blocks;           // from column 14
  };
  const Row rows[] = {
      {3, " 2   Other   ", "▄▄"},  {6, " 1   Plattero", "▄"},  {9, " 1   CompChef", "▄"},
      {12, " 2   MealMast", "▄▄"}, {15, " 1   MRS-Mast", "▄"}, {18, " 1   Stevens ", "▄"},
      {21, " 1   Vittles ", "▄"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(summary->Row(row.row), std::string(row.count_and_label) + row.blocks) << row.row;
  }
  EXPECT_EQ(summary->Row(23),
            std::string(16, ' ') + "Press ANY key to begin conversion to Plattero");
  EXPECT_EQ(dir.ReadFile("MEALMAST"), CrLfLines({kV614Header, " a", Hyphens(77), "\r"}));
  EXPECT_EQ(dir.ReadFile("IMPORT.MMF"), CrLfLines({kImportableHeader, Hyphens(79), "\r"}));
}

// Capture of `count` OTHER recipes.
Lines OtherRecipes(int count) {
  Lines lines;
  for (int i = 0; i < count; ++i) {
    // Two lines are the least an OTHER recipe can have, which keeps captures of several hundred
    // recipes small.
    lines.emplace_back("---Start");
    lines.emplace_back("---End");
  }
  return lines;
}

TEST(SortingProgressTest, FirstSeriesFillsTheThreeRows) {
  ScratchDirectory dir;
  // Column 14 to 80 of the first row holds 67 blocks and the second row 80, together 147. The
  // 148th and 149th recipe therefore open the third row.
  const SortingRun sorting = Sort(dir, CrLfLines(OtherRecipes(149)));
  const Snapshot* summary = sorting.Summary();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->Row(3), " 149 Other   " + Repeat("▄", 67));
  EXPECT_EQ(summary->Row(4), Repeat("▄", 80));
  EXPECT_EQ(summary->Row(5), "▄▄");  // the 148th and 149th
}

TEST(SortingProgressTest, SecondSeriesWithEachKindsGlyph) {
  // 228 recipes of every kind: the 228th draws the kind's second glyph at column 14.
  Lines capture;
  // One full series is 67 + 80 + 80 = 227 blocks, so recipe 228 is the first to draw over an
  // existing one. The kinds alternate within the capture, which also shows that each kind keeps
  // its own count.
  for (int i = 0; i < 228; ++i) {
    const Lines recipes[] = {
        {"---Start", "---End"},
        {"-Begin Recipe Export-", "-End"},
        {"    **********", "    *** Recipe "},
        {"MMMMM Meal-Master", "MMMMM"},
        {"MRS: MASTER ", "--- "},
        {"%%%%%%%%%%%%", "%%%%%  x", "--- "},
        {"=====< RECIPE ", "--- "},
    };
    for (const Lines& recipe : recipes) capture.insert(capture.end(), recipe.begin(), recipe.end());
  }
  ScratchDirectory dir;
  const SortingRun sorting = Sort(dir, CrLfLines(capture));
  const Snapshot* summary = sorting.Summary();
  ASSERT_NE(summary, nullptr);
  const std::pair<int, const char*> glyphs[] = {{3, "Ω"},  {6, "ε"},  {9, "Σ"}, {12, "√"},
                                                {15, "¢"}, {18, "Φ"}, {21, "¥"}};
  for (const auto& [row, glyph] : glyphs) {
    EXPECT_EQ(summary->At(row, 1, 5), " 228 ") << row;
    // Two columns are read: the new glyph in column 14 and the old block still in column 15. This
    // proves that the second series overwrites cell by cell and does not clear the first one.
    EXPECT_EQ(summary->At(row, 14, 2), std::string(glyph) + "▄") << row;
    // The last cell of the kind's third row is the 227th block, still from the first series.
    EXPECT_EQ(summary->At(row + 2, 80, 1), "▄") << row;
  }
}

TEST(SortingProgressTest, NothingIsDrawnAfterThe454th) {
  ScratchDirectory dir;
  // Two series of 227 end at 454. The six recipes after that raise the count to 460 but draw
  // nothing, and row 6, where Plattero begins, must not be written over.
  const SortingRun sorting = Sort(dir, CrLfLines(OtherRecipes(460)));
  const Snapshot* summary = sorting.Summary();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->At(3, 1, 13), " 460 Other   ");
  EXPECT_EQ(summary->At(3, 14, 67), Repeat("Ω", 67));
  EXPECT_EQ(summary->Row(4), Repeat("Ω", 80));
  EXPECT_EQ(summary->Row(5), Repeat("Ω", 80));
  EXPECT_EQ(summary->Row(6), " 0   Plattero");
  EXPECT_EQ(summary->Row(7), "");
}

// The limit of 200 lines, per kind: a recipe that fills the buffer is written, one line more
// stops the run with the kind's screen naming the header's line.
struct LimitCase {
  const char* what;
  Lines opening;                        // the header and any lines that must follow it
  std::string filler;                   // the lines up to the limit
  std::string terminator;               // as read
  // The limit is 200 stored lines, not lines read. It is 199 for Plattero, because the empty
  // second line that the program adds takes up one place.
  std::size_t lines_before_terminator;  // header included, for a recipe that fills the buffer
  std::string file;
  Lines sorted_opening;   // the opening as stored
  std::string end_line;   // empty: the terminator itself, after the blanked line above it
  bool empty_line_after;  // CompuChef
  std::string heading;
  int heading_row;
  // The heading has its own column, since it is centred apart from the message. The line number is
  // checked at `number_row` and `message_column`, which differ from kind to kind as well.
  int heading_column;
  int number_row;
  int message_column;
};

const std::vector<LimitCase>& LimitCases() {
  // Built at the first call and shared by both limit tests, so the reference stays valid. The
  // importable opening is written in the form the slot repairs give it, with five blanks in slot 3
  // and no blanks before "Servings", so it is stored unchanged below the new header. The
  // Meal-Master fillers begin with a blank, because text in the first two columns stops the run.
  static const std::vector<LimitCase> cases = {
      {"OTHER",
       {"---Start"},
       "a",
       "---End",
       200,
       "OTHER",
       {"---Start"},
       "",
       false,
       "-=< ERROR IN OTHER TYPE RECIPE >=-",
       2,
       23,
       16,
       18},
      {"CompuChef",
       {"    **********"},
       "a",
       "    *** Recipe ",
       200,
       "COMPCHEF",
       {"    **********"},
       "",
       true,
       "-=< ERROR IN COMPUCHEF RECIPE >=-",
       2,
       21,
       18,
       16},
      {"MRS",
       {"MRS: MASTER "},
       "a",
       "--- ",
       200,
       "MRS-MAST",
       {"MRS: MASTER "},
       "",
       false,
       "-=< ERROR IN MRS: TYPE RECIPE >=-",
       1,
       19,
       18,
       14},
      {"Vittles",
       {"=====< RECIPE "},
       "a",
       "--- ",
       200,
       "VITTLES",
       {"=====< RECIPE "},
       "",
       false,
       "-=< ERROR FOUND IN VITTLES TYPE RECIPE >=-",
       1,
       18,
       18,
       14},
      {"Stevens",
       {"%%%%%%%%%%%%", "%%%%%  a"},
       "a",
       "--- ",
       200,
       "STEVENS",
       {"%%%%%%%%%%%%", "%%%%%  a"},
       "",
       false,
       "-=< ERROR FOUND IN A STEVENS RECIPE >=-",
       2,
       19,
       16,
       17},
      // The empty second line takes a slot without a line being read.
      {"Plattero",
       {"-Begin Recipe Export-"},
       "ab",
       "-End",
       199,
       "PLATTERO",
       {"-Begin Recipe Export-", ""},
       "",
       false,
       "-=< ERROR IN PLATTERO RECIPE >=-",
       3,
       23,
       16,
       17},
      {"Meal-Master extracted",
       {kV614Header},
       " a",
       Hyphens(77),
       200,
       "MEALMAST",
       {kV614Header},
       Hyphens(77),
       false,
       "-=< ERROR FOUND IN MEALMASTER RECIPE >=-",
       1,
       20,
       20,
       13},
      {"Meal-Master importable",
       {"MMMMM Meal-Master", "t", "     c", "y", "Servings: 4"},
       "  a",
       "MMMMM",
       200,
       "IMPORT.MMF",
       {kImportableHeader, "t", "     c", "y", "Servings: 4"},
       Hyphens(79),
       false,
       "-=< ERROR FOUND IN MEALMASTER RECIPE >=-",
       1,
       20,
       20,
       13},
  };
  return cases;
}

// Fills the opening up to the given count and then adds the terminator, which is not part of that
// count. The opening must not be longer than the count, or the recipe comes out longer than asked
// for.
Lines LimitRecipe(const LimitCase& c, std::size_t lines_before_terminator) {
  Lines lines = c.opening;
  while (lines.size() < lines_before_terminator) lines.push_back(c.filler);
  lines.push_back(c.terminator);
  return lines;
}

TEST(SortingLimitTest, RecipeThatFillsTheBufferIsWritten) {
  for (const LimitCase& c : LimitCases()) {
    SCOPED_TRACE(c.what);
    Lines sorted = c.sorted_opening;
    // Counts from the opening as read, not as stored. For Plattero that gives 199 - 1 = 198
    // fillers, which with the two stored opening lines make the full 200.
    const std::size_t body = c.lines_before_terminator - c.opening.size();
    for (std::size_t i = 0; i < body; ++i) sorted.push_back(c.filler);
    if (c.end_line.empty()) {
      sorted.emplace_back(" ");
      sorted.push_back(c.terminator);
    } else {
      sorted.push_back(c.end_line);
    }
    if (c.empty_line_after) sorted.emplace_back();
    // The 200th line is text: the blank line is put after it, and the recipe is written with
    // three lines more (CompuChef) or two, or with the end line in place of its terminator.
    ASSERT_EQ(sorted.size(), c.empty_line_after ? 203U : c.end_line.empty() ? 202U : 201U);
    ScratchDirectory dir;
    const SortingRun sorting = Sort(dir, CrLfLines(LimitRecipe(c, c.lines_before_terminator)));
    ASSERT_NE(sorting.Summary(), nullptr) << sorting.Last().Text();
    ExpectSortedFiles(dir, c.file, sorted);
  }
}

// The same recipes with one filler more, which is one line beyond the buffer. The run must stop
// with status 1 and never show the summary.
TEST(SortingLimitTest, OneLineMoreStopsWithTheKindsScreen) {
  const Lines before = {"Hello", "---Start", "a", "---End", "chatter"};  // the header is line 6
  for (const LimitCase& c : LimitCases()) {
    SCOPED_TRACE(c.what);
    Lines capture = before;
    const Lines recipe = LimitRecipe(c, c.lines_before_terminator + 1);
    capture.insert(capture.end(), recipe.begin(), recipe.end());
    capture.emplace_back("after");
    ScratchDirectory dir;
    const SortingRun sorting = Sort(dir, CrLfLines(capture));
    EXPECT_EQ(sorting.run.exit_status, 1);
    EXPECT_EQ(sorting.Summary(), nullptr);
    const Snapshot& screen = sorting.Last();
    ExpectTextAt(screen, c.heading_row, c.heading_column, c.heading);
    ExpectTextAt(screen, c.number_row, c.message_column, "This recipe starts on line 6  in your");
    ExpectFilesAfterError(dir, "OTHER", {"---Start", "a", " ", "---End"});
  }
}

TEST(SortingErrorTest, ShiftedCompuChefHeaderNamesItsLine) {
  ScratchDirectory dir;
  const SortingRun sorting = Sort(
      dir, CrLfLines({"---Start", "a", "---End", "     *********", "  Chili", "    *** Recipe "}));
  EXPECT_EQ(sorting.run.exit_status, 1);
  const Snapshot& screen = sorting.Last();
  EXPECT_EQ(screen.Row(2), std::string(20, ' ') + "-=< ERROR IN COMPUCHEF RECIPE >=-");
  EXPECT_EQ(screen.At(3, 12, 1), "┌");
  EXPECT_EQ(screen.At(22, 65, 1), "┘");
  ExpectTextAt(screen, 5, 16, "We have a problem with a CompChef Recipe.");
  ExpectTextAt(screen, 18, 16, "This recipe starts on line 4  in your");
  ExpectTextAt(screen, 19, 16, "INPUT text file.  Use your text editor to fix");
  ExpectFilesAfterError(dir, "OTHER", {"---Start", "a", " ", "---End"});
}

TEST(SortingErrorTest, TearLineInsideCompuChefNamesThatLine) {
  ScratchDirectory dir;
  const SortingRun sorting =
      Sort(dir, CrLfLines({"x", "    **********", "a", "b", "--- Tear", "    *** Recipe "}));
  EXPECT_EQ(sorting.run.exit_status, 1);
  ExpectTextAt(sorting.Last(), 18, 16, "This recipe starts on line 5  in your");
  ExpectFilesAfterError(dir, "", {});
}

TEST(SortingErrorTest, MealMasterColumnErrorNamesTheLine) {
  ScratchDirectory dir;
  // The faulty line "1 cup flour" is the seventh: three lines of the first recipe, the chatter,
  // the second header, its title, and then this one. The recipe before it is complete and must be
  // kept in MEALMAST.
  const Lines capture = {kV614Header, " a",        Hyphens(77),  // one recipe written before
                         "chatter",   kV615Header, " Title",    "1 cup flour", Hyphens(79)};
  const SortingRun sorting = Sort(dir, CrLfLines(capture));
  EXPECT_EQ(sorting.run.exit_status, 1);
  const Snapshot& screen = sorting.Last();
  ExpectTextAt(screen, 4, 19, "-=< ERROR FOUND IN A MEALMASTER RECIPE >=-");
  ExpectTextAt(screen, 8, 13, "Found text in column 1 & 2 of MealMaster Recipe.");
  ExpectTextAt(screen, 14, 13, "first two characters of LINE 7 , these two must be");
  ExpectTextAt(screen, 15, 13, "blank characters.  Use your text editor to correct");
  ExpectFilesAfterError(dir, "MEALMAST", {kV614Header, " a", Hyphens(77)});
  // After the screen, in plain text: the capture, the line, the fault and what to do.
  EXPECT_EQ(sorting.run.standard_error,
            "recipesort: CAPTURE.TXT:7: a Meal-Master recipe has text in columns 1 and 2, where "
            "it must have blanks\n"
            "recipesort: mend the recipe at line 7 in a text editor and run again, or run with "
            "--keep-going to set it aside\n");
}

// The line numbers 40001 and 70003 are beyond the largest signed 16-bit number, 32767, and the
// second also beyond the unsigned limit, 65535. A counter that wrapped would show another number
// on the screen.
TEST(SortingLargeCaptureTest, ErrorScreensNameLinesBeyond40000) {
  {
    Lines capture(40000, "chatter");
    capture.emplace_back("=====< RECIPE big");
    // With the header, 206 lines and no terminator: the limit of 200 is passed before the input
    // ends, so the run stops and does not just drop the recipe.
    for (int i = 0; i < 205; ++i) capture.emplace_back("a");
    ScratchDirectory dir;
    const SortingRun sorting = Sort(dir, CrLfLines(capture));
    EXPECT_EQ(sorting.run.exit_status, 1);
    ExpectTextAt(sorting.Last(), 18, 14, "This recipe starts on line 40001  in your");
  }
  {
    Lines capture(70000, "chatter");
    capture.insert(capture.end(), {kV614Header, " Title", "Cook until done", Hyphens(77)});
    ScratchDirectory dir;
    const SortingRun sorting = Sort(dir, CrLfLines(capture));
    EXPECT_EQ(sorting.run.exit_status, 1);
    ExpectTextAt(sorting.Last(), 14, 13, "first two characters of LINE 70003 , these two must be");
  }
}

TEST(SortingLargeCaptureTest, SummaryCountsEveryLineOfALongCapture) {
  // Each line holds "---Start" but has ">" in column 1 and so starts no recipe. All 50000 are
  // still counted, and the total with the recipe is 50003.
  Lines capture(50000, "> quoted ---Start");
  capture.insert(capture.end(), {"---Start", "a", "---End"});
  ScratchDirectory dir;
  const SortingRun sorting = Sort(dir, CrLfLines(capture));
  const Snapshot* summary = sorting.Summary();
  ASSERT_NE(summary, nullptr);
  EXPECT_EQ(summary->At(2, 25, 24), "  E.O.F. at Line  50003 ");
  EXPECT_EQ(summary->At(3, 1, 3), " 1 ");
}

// Every LF of a capture that follows no CR ends a line, and the summary says so on row 24: that
// every line end was such an LF, or that some were; a capture without one gets no note. Apart
// from row 24 the summary is the one of the same capture with CR LF line ends.
TEST(SortingLineEndTest, NoteOnlyWhenTheLinesWereReadWithLineFeedEnds) {
  const std::string every = "Note: this file's lines end in LF alone, and were read that way.";
  const std::string some =
      "Note: some of this file's lines end in LF alone, and were read that way.";
  ScratchDirectory crlf_dir;
  // The reference run. Its summary is compared row by row with those of the other line ends, so
  // `crlf` must stay in scope as long as `crlf_summary` is used.
  const SortingRun crlf = Sort(crlf_dir, CrLfLines({"---Start", "Soup", "---End", "bye"}));
  const Snapshot* crlf_summary = crlf.Summary();
  ASSERT_NE(crlf_summary, nullptr) << crlf.Last().Text();
  EXPECT_EQ(crlf_summary->Row(24), "");

  struct Case {
    const char* name;
    std::string capture;
    // Points at one of the two texts above, which live until the test ends. A null pointer stands
    // for an empty row 24.
    const std::string* note;  // none for no note
    int lines;
    int other_recipes;
  };
  // Each capture gives the same four lines, whatever ends them. A CR alone ends a line too but
  // earns no note, as the case of carriage returns alone shows. One LF without a CR among other
  // line ends is enough for the "some" note, while "every" needs all the line ends to be such LFs.
  const Case cases[] = {
      {"line feeds alone", "---Start\nSoup\n---End\nbye\n", &every, 4, 1},
      {"line feeds alone, none after the last line", "---Start\nSoup\n---End\nbye", &every, 4, 1},
      {"one carriage return among line feeds", "---Start\nSoup\r---End\r\nbye\r", &some, 4, 1},
      {"carriage return and line feed", CrLfLines({"---Start", "Soup", "---End", "bye"}), nullptr,
       4, 1},
      {"carriage returns alone", "---Start\rSoup\r---End\rbye\r", nullptr, 4, 1},
      {"line feeds after a first carriage return end lines", "---Start\r\nSoup\n---End\nbye\n",
       &some, 4, 1},
      {"a CR LF file joined to an LF file", "---Start\r\nSoup\r\n---End\nbye\n", &some, 4, 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ScratchDirectory dir;
    const SortingRun sorting = Sort(dir, test.capture);
    EXPECT_EQ(sorting.run.exit_status, 0);
    const Snapshot* summary = sorting.Summary();
    ASSERT_NE(summary, nullptr) << sorting.Last().Text();
    EXPECT_EQ(summary->Row(24), test.note != nullptr ? *test.note : "") << summary->Text();
    EXPECT_EQ(summary->Row(25), "");
    EXPECT_EQ(summary->At(2, 25, 20), "  E.O.F. at Line  " + std::to_string(test.lines) + " ");
    EXPECT_EQ(summary->At(3, 1, 3), " " + std::to_string(test.other_recipes) + " ");
    if (test.other_recipes == 1) {
      // Stops at row 23 because row 24 holds the note, the one place where the two screens may
      // differ.
      for (int row = 1; row <= 23; ++row) {
        EXPECT_EQ(summary->Row(row), crlf_summary->Row(row)) << row;
      }
    }
    const std::string other =
        test.other_recipes == 0
            ? std::string(kClosingLine)
            : CrLfLines({"---Start", "Soup", " ", "---End"}) + std::string(kClosingLine);
    EXPECT_EQ(dir.ReadFile("OTHER"), other);
  }
}

// An LF inside what a CR LF capture holds as one line ends a line there: each piece is a line of
// the recipe, sorted with CR LF.
TEST(SortingLineEndTest, AnLfInsideACrLfCaptureEndsALine) {
  struct Case {
    const char* what;
    std::string held;  // between the header's CR LF and an empty line before the terminator
    Lines lines;       // as sorted, before the empty line made " "
  };
  // In "A\n\rB" the LF ends the line A and the CR after it ends an empty line, as LF CR is not a
  // pair. "A\r\n\nB" gives the same three lines, since the second LF follows an LF and not a CR.
  // The empty lines inside the recipe stay empty; the blank goes in just above the terminator.
  const Case cases[] = {
      {"LF between three pieces", "A\nB\nC\r\n", {"A", "B", "C"}},
      {"LF CR, then a CR LF", "A\n\rB\r\n", {"A", "", "B"}},
      {"CR LF LF", "A\r\n\nB\r\n", {"A", "", "B"}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ScratchDirectory dir;
    const SortingRun sorting =
        Sort(dir, "chatter\r\n---Start\r\n" + test.held + CrLfLines({"", "---End", "bye"}));
    EXPECT_EQ(sorting.run.exit_status, 0) << sorting.Last().Text();
    Lines sorted = {"---Start"};
    sorted.insert(sorted.end(), test.lines.begin(), test.lines.end());
    sorted.insert(sorted.end(), {" ", "---End"});
    EXPECT_EQ(dir.ReadFile("OTHER"), CrLfLines(sorted) + std::string(kClosingLine));
  }
}

// The SUB that ends each file of a joined capture is passed over, the one at its very end ends
// it; the files are sorted as one capture of CR LF lines would be.
TEST(SortingLineEndTest, TheSubOfEachJoinedFileIsPassedOver) {
  const std::string first = CrLfLines({"---Start", "Soup", "---End"});
  const std::string second = CrLfLines({"---Start", "Stew", "---End"});
  ScratchDirectory joined_dir;
  // A SUB stands between the two files, and the second is followed by two more, with blanks and a
  // CR LF before the last one. The text after the second recipe has no content apart from SUBs and
  // blanks and must not count as a line.
  const SortingRun joined = Sort(joined_dir, first + "\x1a" + second + "\x1a" + "\x1a  \r\n\x1a");
  ScratchDirectory plain_dir;
  const SortingRun plain = Sort(plain_dir, first + second);
  EXPECT_EQ(joined.run.exit_status, 0) << joined.Last().Text();
  EXPECT_EQ(joined_dir.ReadFile("OTHER"), plain_dir.ReadFile("OTHER"));
  ASSERT_NE(joined.Summary(), nullptr);
  ASSERT_NE(plain.Summary(), nullptr);
  // Comparing the whole screen also covers the line count and row 24: the joined capture must
  // report six lines like the plain one and carry no note.
  EXPECT_EQ(joined.Summary()->Text(), plain.Summary()->Text());
}

}  // namespace
}  // namespace recipesort::testing
