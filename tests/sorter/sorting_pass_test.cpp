// The read step of the sorting pass, the recipe buffer, and the colours of a whole pass, on real
// files in a scratch directory.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/ending.h"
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
  PassRun(const ScratchDirectory& dir, const std::vector<std::string>& capture) {
    dir.WriteFile("CAPTURE.TXT", testing::CrLfLines(capture));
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
  int Foreground(int row, int column) { return Model().At(row, column).foreground; }

 private:
  std::string previous_ = "/";
  FakeDevice device_;
  Console console_{device_};
};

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
  const Block blocks[] = {{3, 14, 15}, {18, 14, 13}, {12, 14, 13}, {12, 15, 14},
                          {6, 14, 10}, {9, 14, 11},  {15, 14, 12}, {21, 14, 3}};
  for (const Block& block : blocks) {
    EXPECT_EQ(run.Model().At(block.row, block.column).glyph, 220) << block.row;
    EXPECT_EQ(run.Foreground(block.row, block.column), block.colour) << block.row;
    EXPECT_EQ(run.Model().At(block.row, block.column).background, 1) << block.row;
  }
  // The line number, the summary and the prompt in the colour of the last capture.
  EXPECT_EQ(run.Foreground(1, 42), 3);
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
    EXPECT_EQ(run.Foreground(1, 42), c.colour);
    EXPECT_EQ(run.Foreground(2, 27), c.colour);
  }
}

// Counts of up to three digits leave the label in column 6; a longer one pushes it right, one
// column per digit, so that the count's closing blank stands before it.
TEST(SummaryLabelColumnTest, LabelFollowsACountThatReachesIt) {
  const std::pair<std::int64_t, int> cases[] = {
      {0, 6}, {7, 6}, {999, 6}, {1000, 7}, {1024, 7}, {99999, 8}, {100000, 9}, {1234567890123, 16},
  };
  for (const auto& [count, column] : cases) EXPECT_EQ(SummaryLabelColumn(count), column) << count;
}

}  // namespace
}  // namespace recipesort
