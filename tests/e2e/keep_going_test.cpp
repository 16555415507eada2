// --keep-going: a recipe that would stop the run with an error screen goes to REJECTS unchanged,
// after a "> " line naming its first line and the fault, up to the line before the next header;
// a header among the lines it had gathered starts its recipe as usual. Without a faulty recipe
// the run is the one without the option.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/run_program.h"

namespace recipesort::testing {
namespace {

using Lines = std::vector<std::string>;

const std::string kClosingLine = "\r\r\n";
const std::string kSetAsideRow = "Recipes set aside in REJECTS, to mend and run again: 1";
const std::string kExtractedHeader =
    "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------";
const std::string kImportableHeader = "MMMMM----- Recipe via Meal-Master (tm) v8.05";

const std::vector<std::string> kSortedFiles = {"PLATTERO", "COMPCHEF", "MEALMAST", "MRS-MAST",
                                               "VITTLES",  "OTHER",    "STEVENS",  "IMPORT.MMF"};
const std::vector<std::string> kConvertedFiles = {"CC2PLOUT", "MM2PLOUT", "MR2PLOUT",
                                                  "OT2PLOUT", "SS2PLOUT", "VT2PLOUT"};

// A recipe of the OTHER kind, and how it stands in OTHER.
const Lines kInnerRecipe = {"---Start", "  Soup", "---End"};
const std::string kInnerSorted = CrLfLines({"---Start", "  Soup", " ", "---End"});

// `start` followed by lines that no capture ends at or objects to, up to `length` lines in all,
// with the recipe of the OTHER kind from line 11.
Lines TooLong(Lines start, std::size_t length = 201) {
  start.resize(10, "  filler");
  start.insert(start.end(), kInnerRecipe.begin(), kInnerRecipe.end());
  start.resize(length, "  filler");
  return start;
}

Lines Joined(Lines first, const Lines& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

ProgramRun RunOn(const ScratchDirectory& dir, const Lines& capture, bool keep_going) {
  dir.WriteFile("CAPTURE.TXT", CrLfLines(capture));
  if (!dir.Exists("DELP.CFG")) dir.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));
  std::vector<std::string> arguments = {"CAPTURE.TXT"};
  if (keep_going) arguments.insert(arguments.begin(), "--keep-going");
  return RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "", kDefaultRunTimeLimit, arguments);
}

struct FaultCase {
  const char* what;
  Lines recipe;            // from its header, as it stands in the capture from line 2
  std::string fault_line;  // the line before it in REJECTS
  std::string heading;     // of the error screen that a run without the option shows
};

void PrintTo(const FaultCase& each, std::ostream* out) {
  *out << each.what;
}

std::string CaseName(const ::testing::TestParamInfo<FaultCase>& info) {
  return testing::TestName(info.param.what);
}

const std::string kTooLong = " recipe is longer than 200 lines, or its termination code is missing";

const FaultCase kFaultCases[] = {
    {"CompuChef, 201 lines", TooLong({"    **********"}), "> Line 2: CompChef" + kTooLong,
     "-=< ERROR IN COMPUCHEF RECIPE >=-"},
    {"CompuChef, a tear line inside",
     {"    **********", "  a", "---Start", "  Soup", "---End", "  b", "--- tear line"},
     "> Line 2: CompChef recipe holds a tear line '--- ' at line 8",
     "-=< ERROR IN COMPUCHEF RECIPE >=-"},
    {"CompuChef, a header one column too far right",
     {"     *********", "  a", "---Start", "  Soup", "---End"},
     "> Line 2: CompChef recipe has an extra space in column 1 of each line",
     "-=< ERROR IN COMPUCHEF RECIPE >=-"},
    {"Meal-Master, text in columns 1 and 2",
     {kExtractedHeader, "  a", "---Start", "  Soup", "---End", "Text in column 1"},
     "> Line 2: MealMast recipe has text in column 1 & 2 of line 7",
     "-=< ERROR FOUND IN A MEALMASTER RECIPE >=-"},
    {"Meal-Master extracted, 201 lines", TooLong({kExtractedHeader}),
     "> Line 2: MealMast" + kTooLong, "-=< ERROR FOUND IN MEALMASTER RECIPE >=-"},
    {"Meal-Master importable, 201 lines", TooLong({kImportableHeader}),
     "> Line 2: MealMast" + kTooLong, "-=< ERROR FOUND IN MEALMASTER RECIPE >=-"},
    {"MRS, 201 lines", TooLong({"MRS: MASTER RECIPE"}), "> Line 2: MRS-Mast" + kTooLong,
     "-=< ERROR IN MRS: TYPE RECIPE >=-"},
    {"Plattero, 201 lines", TooLong({"-Begin Recipe Export-", "Title: soup"}),
     "> Line 2: Plattero" + kTooLong, "-=< ERROR IN PLATTERO RECIPE >=-"},
    {"Stevens, 201 lines", TooLong({"%%%%%%%%%%%%", "%%%%%  SOUP"}), "> Line 2: Stevens" + kTooLong,
     "-=< ERROR FOUND IN A STEVENS RECIPE >=-"},
    {"Vittles, 201 lines", TooLong({"=====< RECIPE EXTRACT"}), "> Line 2: Vittles" + kTooLong,
     "-=< ERROR FOUND IN VITTLES TYPE RECIPE >=-"},
};

// The OTHER recipe among the faulty recipe's lines is left out of REJECTS and sorted, and so is
// the Vittles recipe after it.
const Lines kVittlesAfter = {"=====< RECIPE TEA", "  Tea", "--- ", "bye"};
const std::string kVittlesSorted = CrLfLines({"=====< RECIPE TEA", "  Tea", " ", "--- "});

class KeepGoingFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(KeepGoingFaultTest, SetsTheRecipeAsideUpToTheNextHeaderAndSortsOn) {
  const FaultCase& fault = GetParam();
  const Lines capture = Joined(Joined({"chatter"}, fault.recipe), kVittlesAfter);
  const auto inner = std::find(fault.recipe.begin(), fault.recipe.end(), "---Start");
  ASSERT_NE(inner, fault.recipe.end());

  ScratchDirectory dir;
  const ProgramRun run = RunOn(dir, capture, true);

  EXPECT_EQ(run.exit_status, 1) << run.standard_output;
  Lines set_aside = {fault.fault_line};
  set_aside.insert(set_aside.end(), fault.recipe.begin(), inner);
  EXPECT_EQ(dir.ReadFile("REJECTS"), CrLfLines(set_aside));
  EXPECT_EQ(dir.ReadFile("OTHER"), kInnerSorted + kClosingLine);
  EXPECT_EQ(dir.ReadFile("VITTLES"), kVittlesSorted + kClosingLine);
  EXPECT_FALSE(dir.ReadFile("OT2PLOUT").empty()) << "the conversion pass ran";
  const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
  ASSERT_EQ(screens.size(), 3U) << run.standard_output;
  EXPECT_EQ(screens[0].Row(25), kSetAsideRow) << screens[0].Text();
  EXPECT_EQ(screens[0].Row(2),
            std::string(24, ' ') + "  E.O.F. at Line  " + std::to_string(capture.size()));

  // Without the option the same capture stops at the fault's screen.
  ScratchDirectory plain;
  const ProgramRun stopped = RunOn(plain, capture, false);
  EXPECT_EQ(stopped.exit_status, 1);
  EXPECT_NE(stopped.standard_output.find(fault.heading), std::string::npos)
      << stopped.standard_output;
  EXPECT_FALSE(plain.Exists("REJECTS"));
}

INSTANTIATE_TEST_SUITE_P(EightScreens, KeepGoingFaultTest, ::testing::ValuesIn(kFaultCases),
                         CaseName);

// A capture with nothing faulty gives exactly the files and screens of a run without the option,
// no REJECTS (one of an earlier run is removed), and status 0.
TEST(KeepGoingTest, WithoutAFaultTheRunIsTheOneWithoutTheOption) {
  const Lines capture = Joined(Joined({"chatter", "> ---Start"}, kInnerRecipe),
                               {"%%%%%%%%%%%%", "dropped: no second line", kExtractedHeader,
                                "  1 c  flour", std::string(77, '-'), "bye"});
  ScratchDirectory plain;
  const ProgramRun without = RunOn(plain, capture, false);
  ScratchDirectory kept;
  kept.WriteFile("REJECTS", "of an earlier run\r\n");
  const ProgramRun with = RunOn(kept, capture, true);

  EXPECT_EQ(without.exit_status, 0);
  EXPECT_EQ(with.exit_status, 0);
  EXPECT_EQ(with.standard_output, without.standard_output);
  for (const std::vector<std::string>* names : {&kSortedFiles, &kConvertedFiles}) {
    for (const std::string& name : *names) {
      EXPECT_EQ(kept.ReadFile(name), plain.ReadFile(name)) << name;
    }
  }
  EXPECT_FALSE(kept.Exists("REJECTS"));
}

// A recipe cut off by the end of the input is set aside as well, and a header among its lines
// starts a recipe of its own, which the end may cut off in turn.
TEST(KeepGoingTest, RecipesThatTheEndCutsOffAreSetAside) {
  const Lines capture = {"chatter", "=====< RECIPE ONE",  "  a", "---Start", "  Soup",
                         "---End",  "MRS: MASTER RECIPE", "  b", "last line"};
  ScratchDirectory dir;
  const ProgramRun run = RunOn(dir, capture, true);
  EXPECT_EQ(run.exit_status, 1);
  const std::string unfinished = " recipe has no termination code before the end of the input";
  EXPECT_EQ(
      dir.ReadFile("REJECTS"),
      CrLfLines({"> Line 2: Vittles" + unfinished, "=====< RECIPE ONE", "  a",
                 "> Line 7: MRS-Mast" + unfinished, "MRS: MASTER RECIPE", "  b", "last line"}));
  EXPECT_EQ(dir.ReadFile("OTHER"), kInnerSorted + kClosingLine);
  const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
  ASSERT_FALSE(screens.empty());
  EXPECT_EQ(screens[0].Row(25), "Recipes set aside in REJECTS, to mend and run again: 2");
}

// An extracted Meal-Master recipe whose end line is mistyped runs on, without the option, into
// the next Meal-Master recipe and ends at its end line: the two become one recipe. With it, the
// first is set aside where the next begins, and the next is sorted on its own. A shifted
// CompuChef header among the lines set aside starts nothing and stays with them.
TEST(KeepGoingTest, AMealMasterRecipeIsSetAsideWhereTheNextOneBegins) {
  const std::string end_line(77, '-');
  const Lines first = {kExtractedHeader, "  1 c  flour", "     *********  a row of stars", "----"};
  const Lines second = {kExtractedHeader, "  2 c  rice", end_line};
  const Lines capture = Joined(Joined({"chatter"}, first), Joined(second, {"bye"}));

  ScratchDirectory plain;
  EXPECT_EQ(RunOn(plain, capture, false).exit_status, 0);
  ScratchDirectory kept;
  const ProgramRun run = RunOn(kept, capture, true);

  EXPECT_EQ(run.exit_status, 1);
  Lines set_aside = {
      "> Line 2: MealMast recipe has no termination code before the next recipe "
      "at line 6"};
  set_aside.insert(set_aside.end(), first.begin(), first.end());
  EXPECT_EQ(kept.ReadFile("REJECTS"), CrLfLines(set_aside));
  const std::string with_option = kept.ReadFile("MEALMAST");
  const std::string without_option = plain.ReadFile("MEALMAST");
  EXPECT_NE(without_option.find("  1 c  flour"), std::string::npos) << "the two ran together";
  EXPECT_EQ(with_option.find("  1 c  flour"), std::string::npos) << with_option;
  EXPECT_NE(with_option.find("  2 c  rice"), std::string::npos) << with_option;
  EXPECT_TRUE(without_option.ends_with(with_option)) << "the second recipe is sorted as it was";
}

// A line that ends an extracted Meal-Master recipe ends it with the option too, though it also
// reads as a Meal-Master header: the run sorts what the run without the option sorts.
TEST(KeepGoingTest, AnEndLineThatReadsAsAHeaderEndsTheRecipe) {
  const std::string end_line =
      std::string(49, '-') + "e Extracted from Meal-Master (tm) Database " + std::string(40, '-');
  const Lines capture = {"chatter", kExtractedHeader, "  1 c  flour", end_line, "=====< RECIPE ONE",
                         "  a",     "--- ",           "bye"};
  ScratchDirectory plain;
  const ProgramRun without = RunOn(plain, capture, false);
  ScratchDirectory kept;
  const ProgramRun with = RunOn(kept, capture, true);

  EXPECT_EQ(without.exit_status, 0);
  EXPECT_EQ(with.exit_status, 0);
  for (const std::vector<std::string>* names : {&kSortedFiles, &kConvertedFiles}) {
    for (const std::string& name : *names) {
      EXPECT_EQ(kept.ReadFile(name), plain.ReadFile(name)) << name;
    }
  }
  EXPECT_FALSE(kept.Exists("REJECTS"));
  EXPECT_NE(plain.ReadFile("VITTLES").find("=====< RECIPE ONE"), std::string::npos);
}

// A header line is read only in part while it is tested; one that is set aside goes to REJECTS
// whole, whether its capture begins with the line itself or with a text of its own.
TEST(KeepGoingTest, LongHeaderLinesAreSetAsideWhole) {
  for (const std::size_t length : {std::size_t{10}, std::size_t{1'000'000}}) {
    const std::string shifted = "     *********" + std::string(length, 'x');
    const std::string vittles = "=====< RECIPE " + std::string(length, 'y');
    ScratchDirectory dir;
    const ProgramRun run = RunOn(dir, {"chatter", shifted, "  a", vittles, "  b"}, true);
    EXPECT_EQ(run.exit_status, 1);
    const std::string rejects = dir.ReadFile("REJECTS");
    EXPECT_TRUE(rejects ==
                CrLfLines({"> Line 2: CompChef recipe has an extra space in column 1 of each line",
                           shifted, "  a",
                           "> Line 4: Vittles recipe has no termination code before the end of "
                           "the input",
                           vittles, "  b"}))
        << length << ": " << rejects.substr(0, 300);
  }
}

// REJECTS is a capture: mended and run again, its "> " lines start nothing and its recipes sort.
// It cannot be the input of a run that may write it.
TEST(KeepGoingTest, RejectsMendedIsACaptureAgain) {
  ScratchDirectory dir;
  ASSERT_EQ(RunOn(dir, {"chatter", "=====< RECIPE ONE", "  a", "--", "bye"}, true).exit_status, 1);
  std::string rejects = dir.ReadFile("REJECTS");
  EXPECT_EQ(rejects.rfind("> Line 2: Vittles", 0), 0U) << rejects;

  const std::string before = rejects;
  const ProgramRun same =
      RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "", kDefaultRunTimeLimit, {"-k", "REJECTS"});
  EXPECT_EQ(same.exit_status, 255);
  EXPECT_NE(same.standard_output.find("File already open"), std::string::npos);
  EXPECT_EQ(same.standard_error,
            "recipesort: REJECTS: File already open\n"
            "recipesort: the capture REJECTS is also a file that this run writes; copy it to "
            "another name and run that\n");
  EXPECT_EQ(dir.ReadFile("REJECTS"), before);

  rejects.replace(rejects.find("--\r\n"), 4, "--- \r\n");
  dir.WriteFile("MENDED.TXT", rejects);
  const ProgramRun mended = RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "", kDefaultRunTimeLimit,
                                            {"-k", "MENDED.TXT"});
  EXPECT_EQ(mended.exit_status, 0) << mended.standard_output;
  EXPECT_EQ(dir.ReadFile("VITTLES"),
            CrLfLines({"=====< RECIPE ONE", "  a", " ", "--- "}) + kClosingLine);
  EXPECT_FALSE(dir.Exists("REJECTS"));
}

// A directory where REJECTS would be written is refused by name, before anything is sorted.
TEST(KeepGoingTest, ADirectoryCalledRejectsIsNamed) {
  ScratchDirectory dir;
  std::filesystem::create_directory(std::filesystem::path(dir.Path()) / "REJECTS");
  const ProgramRun run = RunOn(dir, {"chatter", "---Start", "Soup", "---End", "bye"}, true);
  EXPECT_EQ(run.exit_status, 255);
  EXPECT_EQ(run.standard_error,
            "recipesort: REJECTS: not a regular file\n"
            "recipesort: the sorted and converted files are written only over plain files; move "
            "REJECTS away and run again (nothing was changed)\n");
  EXPECT_FALSE(dir.Exists("OTHER"));
}

}  // namespace
}  // namespace recipesort::testing
