// The read step of the sorting pass, the recipe buffer, and the colours of a whole pass, on real
// files in a scratch directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/ending.h"
#include "screen/line_editor.h"
#include "sorter/capture_cycle.h"
#include "sorter/input_lines.h"
#include "sorter/sorting_pass.h"
#include "tests/support/fake_device.h"
#include "tests/support/run_program.h"

namespace recipesort {
namespace {

using testing::FakeDevice;
using testing::ScratchDirectory;

std::string PathIn(const ScratchDirectory& dir, std::string_view name) {
  return dir.Path() + "/" + std::string(name);
}

TEST(InputLinesTest, CountsShowsAndExaminesEveryLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"final line end", "A\r\nB\r\n---End\r\n", {"A", "B", "---End"}},
      {"no final line end", "A\r\nB\r\n---End", {"A", "B", "---End"}},
      {"an empty last line", "A\r\n\r\n", {"A", ""}},
      {"SUB ends the content",
       "A\r\nB\r\n\x1a"
       "C\r\n",
       {"A", "B"}},
      {"one line", "only", {"only"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    dir.WriteFile("IN.TXT", c.bytes);
    FakeDevice device;
    Console console(device);
    console.Files().OpenForReading(kInputChannel, PathIn(dir, "IN.TXT"));
    InputLines input(console, false);
    std::vector<std::string> read;
    while (const LineOrEnd line = input.Read()) {
      read.emplace_back(*line);
      EXPECT_EQ(input.LineNo(), static_cast<std::int64_t>(read.size()));
    }
    EXPECT_EQ(read, c.lines);
    EXPECT_TRUE(input.Ended());
    EXPECT_FALSE(input.Read());  // stays ended, reads nothing more
    EXPECT_EQ(input.LineNo(), static_cast<std::int64_t>(c.lines.size()));
    const std::string count = " " + std::to_string(c.lines.size()) + " ";
    EXPECT_EQ(console.ScreenModel().RowText(1),
              std::string(24, ' ') + "Input File Line #" + count.substr(0, count.size() - 1));
  }
}

TEST(InputLinesTest, InputWithoutLinesStopsAtTheFirstRead) {
  const std::string sub_first = std::string(1, '\x1a') + "A\r\n";
  for (const std::string& bytes : {std::string(), sub_first}) {
    ScratchDirectory dir;
    dir.WriteFile("IN.TXT", bytes);
    FakeDevice device;
    Console console(device);
    console.Files().OpenForReading(kInputChannel, PathIn(dir, "IN.TXT"));
    InputLines input(console, false);
    int status = -1;
    try {
      input.Read();
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, kExitFatal) << bytes.size();
    EXPECT_NE(device.last_snapshot.find("Input past end of file"), std::string::npos);
    EXPECT_EQ(input.LineNo(), 0);
  }
}

TEST(RecipeBufferTest, WritesItsSlotsInOrderAndStartsAgainEmpty) {
  ScratchDirectory dir;
  FakeDevice device;
  Console console(device);
  console.Files().OpenForWriting(2, PathIn(dir, "OUT"));
  RecipeBuffer buffer;
  std::string line = "header";
  buffer.Store(line);
  buffer.Store("above the terminator");
  buffer.ReplaceLast(" ");
  line = "---End";
  buffer.Store(line);
  EXPECT_EQ(buffer.Count(), 3U);
  buffer.WriteTo(console.Files(), 2);
  EXPECT_EQ(buffer.Count(), 0U);
  // A second, shorter recipe reuses the slots and writes only its own lines.
  buffer.Store(std::string(300, 'x'));
  buffer.Store("");
  buffer.WriteTo(console.Files(), 2);
  console.Files().CommitOutputs();
  EXPECT_EQ(dir.ReadFile("OUT"), "header\r\n \r\n---End\r\n" + std::string(300, 'x') + "\r\n\r\n");
}

TEST(RecipeBufferTest, GrowsPastTheUsualSizeKeepingEveryLine) {
  ScratchDirectory dir;
  FakeDevice device;
  Console console(device);
  console.Files().OpenForWriting(2, PathIn(dir, "OUT"));
  RecipeBuffer buffer;
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    const std::string line = std::to_string(i) + std::string(static_cast<std::size_t>(i % 97), '.');
    buffer.Store(line);
    expected += line + "\r\n";
  }
  buffer.ReplaceLast("last");
  expected.resize(expected.rfind("999"));
  expected += "last\r\n";
  EXPECT_EQ(buffer.Count(), 1000U);
  buffer.WriteTo(console.Files(), 2);
  console.Files().CommitOutputs();
  EXPECT_EQ(dir.ReadFile("OUT"), expected);
}

// Runs the whole pass in `dir` on the fake device, as the program would in that directory.
class PassRun {
 public:
  PassRun(const ScratchDirectory& dir, const std::vector<std::string>& capture)
      : PassRun(dir, testing::CrLfLines(capture)) {}
  PassRun(const ScratchDirectory& dir, const std::string& capture) {
    dir.WriteFile("CAPTURE.TXT", capture);
    dir.WriteFile("DELP.CFG", "0\r\n0\r\n0\r\n");
    std::vector<char> previous(4096);
    if (::getcwd(previous.data(), previous.size()) != nullptr) previous_ = previous.data();
    EXPECT_EQ(::chdir(dir.Path().c_str()), 0);
    device_.typed_lines.push_back("CAPTURE.TXT");
    try {
      RunSortingPass(console_);
    } catch (const ProgramEnd& end) {
      ADD_FAILURE() << "the pass ended the program with status " << end.status;
    }
    console_.Files().CommitOutputs();
    EXPECT_EQ(::chdir(previous_.c_str()), 0);
  }
  const Screen& Model() { return console_.ScreenModel(); }
  const RunOutcome& Outcome() { return console_.Outcome(); }
  int Foreground(int row, int column) { return Model().At(row, column).foreground; }

 private:
  // The root is the fallback if the current directory cannot be read, for instance because its
  // path does not fit the 4096 bytes; the run can then still leave the scratch directory.
  std::string previous_ = "/";
  FakeDevice device_;
  Console console_{device_};
};

// The SUB bytes that the capture's reading passed over reach the report; those that end it do
// not count.
TEST(SortingPassTest, NotesTheSubsPassedOverForTheReport) {
  struct Case {
    const char* what;
    std::string capture;
    std::int64_t passed_over;
  };
  const Case cases[] = {
      {"none", "---Start\r\nSoup\r\n---End\r\n", 0},
      {"only at the end", "---Start\r\nSoup\r\n---End\r\n\x1a\x1a\r\n", 0},
      {"one after each of three joined files, the last at the end",
       "a\r\n\x1a"
       "b\n\x1a"
       "c\r\n\x1a",
       2},
      {"inside a line", "so\x1aup\r\n", 1},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    ScratchDirectory dir;
    PassRun run(dir, test.capture);
    EXPECT_EQ(run.Outcome().subs_passed_over, test.passed_over);
  }
}

TEST(SortingPassColourTest, BlocksInTheirKindsColours) {
  ScratchDirectory dir;
  PassRun run(dir, {"---Start", "---End", "%%%%%%%%%%%%", "%%%%%  a", "--- ",
                    "------------- Recipe Extracted from Meal-Master (tm) v6.14", " a",
                    std::string(77, '-'), "MMMMM Meal-Master", "MMMMM", "-Begin Recipe Export-",
                    "-End", "    **********", "    *** Recipe ", "MRS: MASTER ", "--- ",
                    "=====< RECIPE ", "--- ", "chatter"});
  struct Block {
    int row;
    int column;
    int colour;
  };
  // Each entry is a row, a column and the expected colour, one for each of the eight recipes
  // above. Row 12 has two blocks side by side, in colours 13 and 14, so the colour belongs to the
  // recipe and not to the row.
  const Block blocks[] = {{3, 14, 15}, {18, 14, 13}, {12, 14, 13}, {12, 15, 14},
                          {6, 14, 10}, {9, 14, 11},  {15, 14, 12}, {21, 14, 3}};
  for (const Block& block : blocks) {
    EXPECT_EQ(run.Model().At(block.row, block.column).glyph, 220) << block.row;
    EXPECT_EQ(run.Foreground(block.row, block.column), block.colour) << block.row;
    EXPECT_EQ(run.Model().At(block.row, block.column).background, 1) << block.row;
  }
  // The line number, the summary and the prompt in the colour of the last capture.
  EXPECT_EQ(run.Foreground(1, 42), 3);
  // Colour 3 is that of the block in row 21. The closing `chatter` line belongs to no recipe and
  // must not change it.
  EXPECT_EQ(run.Foreground(2, 27), 3);
  EXPECT_EQ(run.Foreground(23, 17), 3);
  // The labels in the start colour.
  EXPECT_EQ(run.Foreground(3, 6), 15);
  EXPECT_EQ(run.Foreground(21, 6), 15);
}

TEST(SortingPassColourTest, LineNumberColourAfterDroppedAndUnfinishedRecipes) {
  struct Case {
    const char* what;
    std::vector<std::string> capture;
    int colour;  // of the line number and the summary
  };
  // A capture sets the colour when it begins, so a recipe that is dropped, or cut off by the end
  // of the input, still leaves its colour behind. The extracted Meal-Master row is the exception:
  // it starts with a finished recipe in colour 3 and expects that colour to survive.
  const Case cases[] = {
      {"white before any capture", {"chatter", "more"}, 15},
      {"a dropped Stevens recipe set its colour", {"%%%%%%%%%%%%", "x", "chatter"}, 13},
      {"an unfinished importable recipe set its colour", {"MMMMM Meal-Master", "a", "b"}, 14},
      {"an extracted Meal-Master capture keeps the colour before it",
       {"=====< RECIPE ", "--- ", "------------- Recipe Extracted from Meal-Master (tm) v6.14",
        " a", " b"},
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDirectory dir;
    PassRun run(dir, c.capture);
    // Column 42 is the blank in front of the line number: 24 blanks and the 17 characters of the
    // label end in column 41. It is checked there because its place does not depend on how many
    // digits follow.
    EXPECT_EQ(run.Foreground(1, 42), c.colour);
    EXPECT_EQ(run.Foreground(2, 27), c.colour);
  }
}

// Counts of up to three digits leave the label in column 6; a longer one pushes it right, one
// column per digit, so that the count's closing blank stands before it.
TEST(SummaryLabelColumnTest, LabelFollowsACountThatReachesIt) {
  // From three digits on the column is the number of digits plus 3: four digits give 7 and the
  // thirteen of the last entry give 16. Shorter counts are held at 6. The last entry needs the
  // 64-bit type.
  const std::pair<std::int64_t, int> cases[] = {
      {0, 6}, {7, 6}, {999, 6}, {1000, 7}, {1024, 7}, {99999, 8}, {100000, 9}, {1234567890123, 16},
  };
  for (const auto& [count, column] : cases) EXPECT_EQ(SummaryLabelColumn(count), column) << count;
}

// The question for the capture's name, on a device that answers from a script, in a scratch
// directory that is the current one.
class QuestionTest : public ::testing::Test {
 protected:
  QuestionTest() {
    dir_.WriteFile("CAPTURE.TXT", testing::CrLfLines({"---Start", "Soup", "---End", "chatter"}));
    dir_.WriteFile("DELP.CFG", testing::CrLfLines({"0", "0", "0"}));
  }
  // Runs the pass on the typed lines; the status it ended with (-1: it returned).
  int Run(std::vector<std::string> typed, bool interactive) {
    device_.interactive = interactive;
    device_.typed_lines.assign(typed.begin(), typed.end());
    try {
      RunSortingPass(console_);
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    console_.Files().CloseAll();  // as the conversion pass does first
    return -1;
  }
  const Screen& Model() const { return console_.ScreenModel(); }

  ScratchDirectory dir_{ScratchDirectory::Current::kYes};
  FakeDevice device_;
  Console console_{device_};
};

// At a terminal a name that finds no file is asked for again, the reason on the row below the
// question, until Escape leaves with nothing created.
TEST_F(QuestionTest, AtATerminalAsksAgainUntilEscape) {
  EXPECT_EQ(Run({"", "NOPE.TXT", std::string(LineEditor::kLeaveLine)}, true), kExitLeftTheQuestion);
  EXPECT_EQ(Model().RowText(4), "What is the name of the Input File? =*---> ?");
  EXPECT_EQ(Model().RowText(5), "No file NOPE.TXT here; type another name, or Escape to leave.");
  EXPECT_EQ(console_.Outcome().error, LeftTheQuestionText());
  EXPECT_FALSE(console_.Outcome().finished);
  EXPECT_FALSE(dir_.Exists("OTHER"));
  EXPECT_TRUE(device_.typed_lines.empty());  // every line was asked for
}

TEST_F(QuestionTest, AtATerminalTheListingsFormFindsTheFileAfterAMistake) {
  EXPECT_EQ(Run({"CAPTURE.TX", "CAPTURE .TXT"}, true), -1);
  EXPECT_EQ(dir_.ReadFile("OTHER"), testing::CrLfLines({"---Start", "Soup", " ", "---End", "\r"}));
}

// Unattended, the first name that fails ends the run as the open fails: it never loops.
TEST_F(QuestionTest, UnattendedAFailedNameEndsTheRun) {
  EXPECT_EQ(Run({"NOPE.TXT", "CAPTURE.TXT"}, false), kExitFatal);
  EXPECT_EQ(device_.typed_lines.size(), 1U);
  EXPECT_EQ(Run({}, false), kExitFatal);  // the end of the input: an empty name
  EXPECT_FALSE(dir_.Exists("OTHER"));
}

// A listing that reaches row 24 moves up a row, so that the reason stands on row 24 below the
// question, and row 25 stays free.
// A terminal whose input has ended (a hang-up, a closed pseudo-terminal) can type nothing more:
// the name fails as unattended, instead of being asked for again for ever.
TEST_F(QuestionTest, AtATerminalWhoseInputEndedAFailedNameEndsTheRun) {
  EXPECT_EQ(Run({"NOPE.TXT"}, true), kExitFatal);
  EXPECT_TRUE(device_.typed_lines.empty());
  EXPECT_FALSE(dir_.Exists("OTHER"));
}

TEST_F(QuestionTest, AfterALongListingTheReasonStandsOnRow24) {
  for (int file = 0; file < 100; ++file) dir_.WriteFile("F" + std::to_string(file), "");
  EXPECT_EQ(Run({"NOPE.TXT", std::string(LineEditor::kLeaveLine)}, true), kExitLeftTheQuestion);
  EXPECT_EQ(Model().RowText(23), "What is the name of the Input File? =*---> ?");
  EXPECT_EQ(Model().RowText(24), "No file NOPE.TXT here; type another name, or Escape to leave.");
  EXPECT_EQ(Model().RowText(25), "");
  EXPECT_NE(Model().RowText(22).find("Bytes free"), std::string::npos) << Model().RowText(22);
}

}  // namespace
}  // namespace recipesort

namespace recipesort {
namespace {

// The row that names the capture read in a run of many: the end of a long name is kept, and the
// row never reaches column 80.
TEST(CaptureRowTextTest, NamesTheCaptureWithinTheRow) {
  std::string row = "a longer row shown before, which the next one replaces whole";
  CaptureRowText(2, 12, "col/B.TXT", row);
  EXPECT_EQ(row, "Capture 2 of 12: col/B.TXT");
  const std::string long_name = std::string(100, 'd') + "/END.TXT";
  CaptureRowText(9999, 10000, long_name, row);
  EXPECT_EQ(row.size(), 79U);
  EXPECT_TRUE(row.starts_with("Capture 9999 of 10000: ...d")) << row;
  EXPECT_TRUE(row.ends_with("d/END.TXT")) << row;
  // A name that just fits is shown whole.
  const std::string fitting(79 - std::string_view("Capture 1 of 1: ").size(), 'f');
  CaptureRowText(1, 1, fitting, row);
  EXPECT_EQ(row, "Capture 1 of 1: " + fitting);
}

}  // namespace
}  // namespace recipesort
