// A run over a collection of captures: a folder of small captures with CR LF and LF line ends,
// read one after another into one pass. The sorted files are those of the captures run one by
// one, joined; every message names FILE:LINE; copies are listed in DUPLICATES; a name that
// cannot be read refuses the run, or with -k is passed over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace recipesort::testing {
namespace {

using Lines = std::vector<std::string>;

const std::string kClosingLine = "\r\r\n";

std::string LfLines(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// A capture of chatter and OTHER recipes, `soup` naming the first recipe's one line.
Lines Capture(const std::string& soup) {
  return {
      "Hello all", "---Start", "  " + soup, "---End", "chatter", "---Start", "  " + soup + " bread",
      "---End",    "bye"};
}

ProgramRun RunIn(const ScratchDirectory& dir, const std::vector<std::string>& arguments) {
  if (!dir.Exists("DELP.CFG")) dir.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));
  return RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "", kDefaultRunTimeLimit, arguments);
}

void MakeFolder(const ScratchDirectory& dir, const std::string& name) {
  std::filesystem::create_directories(std::filesystem::path(dir.Path()) / name);
}

// A sorted or converted file without the closing line that ends each run's copy.
std::string WithoutClosing(const std::string& text) {
  if (text.ends_with(kClosingLine)) return text.substr(0, text.size() - kClosingLine.size());
  return text;
}

// The collection's sorted files are those of its captures run one by one, joined, and so is the
// converted file; the captures' own line ends (CR LF, LF) are each read on their own.
TEST(CollectionTest, SortedFilesAreThoseOfEachCaptureJoined) {
  const std::string first = CrLfLines(Capture("Soup"));
  const std::string second = LfLines(Capture("Stew"));
  std::string sorted_alone;
  std::string converted_alone;
  for (const std::string& capture : {first, second}) {
    const ScratchDirectory alone;
    alone.WriteFile("CAPTURE.TXT", capture);
    ASSERT_EQ(RunIn(alone, {"CAPTURE.TXT"}).exit_status, 0);
    sorted_alone += WithoutClosing(alone.ReadFile("OTHER"));
    converted_alone += alone.ReadFile("OT2PLOUT");
  }
  const ScratchDirectory dir;
  MakeFolder(dir, "col");
  dir.WriteFile("col/A.TXT", first);
  dir.WriteFile("col/B.TXT", second);
  dir.WriteFile("col/C.TXT", CrLfLines({"no recipe", "here"}));
  const ProgramRun run = RunIn(dir, {"col"});
  ASSERT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(dir.ReadFile("OTHER"), sorted_alone + kClosingLine);
  EXPECT_EQ(dir.ReadFile("OT2PLOUT"), converted_alone);
  EXPECT_FALSE(dir.Exists("DUPLICATES"));
  const Snapshot summary = SplitSnapshots(run.standard_output).front();
  EXPECT_EQ(summary.At(2, 1, 12), " 3 captures ") << summary.Text();
  // The lines of all three captures: 9, 9 and 2.
  EXPECT_EQ(summary.At(2, 25, 21), "  E.O.F. at Line  20 ") << summary.Text();
}

// --json over a collection: each recipe's origin names its own capture and line.
TEST(CollectionTest, ExportNamesEachRecipesCapture) {
  const ScratchDirectory dir;
  MakeFolder(dir, "col");
  dir.WriteFile("col/A.TXT", CrLfLines(Capture("Soup")));
  dir.WriteFile("col/B.TXT", LfLines(Capture("Stew")));
  ASSERT_EQ(RunIn(dir, {"--json", "OUT", "col"}).exit_status, 0);
  const std::string recipes = dir.ReadFile("OUT/recipes.json");
  for (const char* origin : {"From col/A.TXT, line 2.", "From col/A.TXT, line 6.",
                             "From col/B.TXT, line 2.", "From col/B.TXT, line 6."}) {
    EXPECT_NE(recipes.find(origin), std::string::npos) << origin;
  }
}

// With -k a recipe set aside is noted with the capture and its line; without, the error screen
// names the capture on row 25 and standard error names FILE:LINE.
TEST(CollectionTest, MessagesNameFileAndLine) {
  const Lines unfinished = {"chatter", "---Start", "  Soup"};
  Lines too_long = {"chatter", "---Start"};
  too_long.resize(205, "  filler");
  const ScratchDirectory dir;
  MakeFolder(dir, "col");
  dir.WriteFile("col/A.TXT", CrLfLines(Capture("Soup")));
  dir.WriteFile("col/B.TXT", CrLfLines(unfinished));
  const ProgramRun kept = RunIn(dir, {"-k", "col"});
  EXPECT_EQ(kept.exit_status, 1);
  EXPECT_EQ(dir.ReadFile("REJECTS"),
            CrLfLines({"> col/B.TXT:2: Other recipe has no termination code before the end of "
                       "the input",
                       "---Start", "  Soup"}));

  dir.WriteFile("col/B.TXT", CrLfLines(too_long));
  const ProgramRun stopped = RunIn(dir, {"col"});
  EXPECT_EQ(stopped.exit_status, 1);
  EXPECT_TRUE(stopped.standard_error.starts_with("recipesort: col/B.TXT:2: "))
      << stopped.standard_error;
  const Snapshot screen = SplitSnapshots(stopped.standard_output).back();
  EXPECT_EQ(screen.Row(25), "The line number is that of the capture col/B.TXT") << screen.Text();
}

// A folder holding one capture twice lists every recipe of it as a group of two, each copy by
// its place; nothing is merged.
TEST(CollectionTest, DuplicatesListsEveryGroup) {
  const ScratchDirectory dir;
  MakeFolder(dir, "col");
  dir.WriteFile("col/A.TXT", CrLfLines(Capture("Soup")));
  // The same recipes with blanks at the ends of lines and LF line ends are still copies.
  Lines padded = Capture("Soup");
  for (std::string& line : padded) line += "  ";
  dir.WriteFile("col/B.TXT", LfLines(padded));
  ASSERT_EQ(RunIn(dir, {"col"}).exit_status, 0);
  EXPECT_EQ(dir.ReadFile("DUPLICATES"),
            CrLfLines({"col/A.TXT:2", "col/B.TXT:2", "", "col/A.TXT:6", "col/B.TXT:6", ""}));
  // Both copies are sorted.
  const std::string sorted = dir.ReadFile("OTHER");
  EXPECT_NE(sorted.find("  Soup bread"), sorted.rfind("  Soup bread"));
}

// REJECTS read again: each set-aside part keeps the place of its first note, and no old note
// is carried inside a new part.
TEST(CollectionTest, RejectsReadAgainKeepsTheFirstPlaces) {
  const ScratchDirectory dir;
  MakeFolder(dir, "col");
  dir.WriteFile("col/A.TXT", CrLfLines({"x", "---Start", "  Soup", "---Start", "  Stew"}));
  dir.WriteFile("col/B.TXT", CrLfLines(Capture("Soup")));
  ASSERT_EQ(RunIn(dir, {"-k", "col"}).exit_status, 1);
  const std::string kUnfinished =
      ": Other recipe has no termination code before the end of the input";
  const std::string first = dir.ReadFile("REJECTS");
  EXPECT_EQ(first, CrLfLines({"> col/A.TXT:2" + kUnfinished, "---Start", "  Soup",
                              "> col/A.TXT:4" + kUnfinished, "---Start", "  Stew"}));
  // The mended file again, with a capture of its own before it.
  MakeFolder(dir, "again");
  dir.WriteFile("again/1.TXT", CrLfLines(Capture("Pie")));
  dir.WriteFile("again/2.TXT", first + CrLfLines({"end"}));
  ASSERT_EQ(RunIn(dir, {"-k", "again"}).exit_status, 1);
  // Read as again/2.TXT, the parts still name col/A.TXT, and the old note before the second
  // part is not carried inside the first.
  EXPECT_EQ(dir.ReadFile("REJECTS"), first + CrLfLines({"end"}));
}

// A name that cannot be read refuses the run before anything changes; with -k it is named on
// standard error, the rest is sorted and the status is 1.
TEST(CollectionTest, UnreadableNames) {
  const ScratchDirectory dir;
  dir.WriteFile("A.TXT", CrLfLines(Capture("Soup")));
  dir.WriteFile("OTHER", "from before");
  const ProgramRun refused = RunIn(dir, {"A.TXT", "GONE.TXT"});
  EXPECT_EQ(refused.exit_status, 2);
  EXPECT_EQ(refused.standard_error.substr(0, 60),
            "recipesort: GONE.TXT: No such file or directory (File not fo");
  EXPECT_EQ(dir.ReadFile("OTHER"), "from before");

  const ProgramRun passed = RunIn(dir, {"-k", "A.TXT", "GONE.TXT"});
  EXPECT_EQ(passed.exit_status, 1);
  EXPECT_TRUE(passed.standard_error.starts_with(
      "recipesort: GONE.TXT: No such file or directory; passed over\n"))
      << passed.standard_error;
  EXPECT_NE(dir.ReadFile("OTHER").find("  Soup"), std::string::npos);
}

// REJECTS of a run of one capture as a collection names its notes' places: "> Line 12: " becomes
// "> CAPTURE:12: ".
std::string NamingTheCapture(const std::string& rejects, const std::filesystem::path& capture) {
  const std::string alone = "\r\n> Line ";
  const std::string named = "\r\n> " + capture.string() + ":";
  std::string text = "\r\n" + rejects;
  for (std::size_t at = text.find(alone); at != std::string::npos;
       at = text.find(alone, at + named.size())) {
    text.replace(at, alone.size(), named);
  }
  return text.substr(2);
}

// The corpus of real captures (RECIPESORT_CORPUS: a folder of them) as one collection gives the
// sorted files and REJECTS of each capture run alone, joined, and the same records.
TEST(CollectionCorpusTest, CorpusAsOneFolderIsEachRunJoined) {
  const char* corpus = std::getenv("RECIPESORT_CORPUS");
  if (corpus == nullptr) GTEST_SKIP() << "RECIPESORT_CORPUS names no folder of captures";
  std::vector<std::filesystem::path> captures;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(corpus)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && !name.starts_with(".")) captures.push_back(entry.path());
  }
  std::sort(captures.begin(), captures.end());
  const std::vector<std::string> files = {"PLATTERO", "COMPCHEF", "MEALMAST", "MRS-MAST",
                                          "VITTLES",  "OTHER",    "STEVENS",  "IMPORT.MMF"};
  std::vector<std::string> joined(files.size());
  std::string rejects;
  std::string records;
  for (const std::filesystem::path& capture : captures) {
    const ScratchDirectory alone;
    RunIn(alone, {"-k", capture.string()});
    for (std::size_t index = 0; index < files.size(); ++index) {
      joined[index] += WithoutClosing(alone.ReadFile(files[index]));
    }
    if (alone.Exists("REJECTS")) rejects += NamingTheCapture(alone.ReadFile("REJECTS"), capture);
    records += alone.ReadFile("MM2PLOUT");
  }
  const ScratchDirectory dir;
  RunIn(dir, {"-k", corpus});
  for (std::size_t index = 0; index < files.size(); ++index) {
    EXPECT_EQ(dir.ReadFile(files[index]), joined[index] + kClosingLine) << files[index];
  }
  EXPECT_EQ(dir.Exists("REJECTS") ? dir.ReadFile("REJECTS") : "", rejects);
  EXPECT_EQ(dir.ReadFile("MM2PLOUT"), records);
}

}  // namespace
}  // namespace recipesort::testing
