// The read step of the sorting pass and the recipe buffer, on real files in a scratch directory.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/ending.h"
#include "sorter/sorting_state.h"
#include "tests/support/fake_device.h"
#include "tests/support/run_program.h"

namespace recipesort {
namespace {

using testing::FakeDevice;
using testing::ScratchDirectory;

std::string PathIn(const ScratchDirectory& dir, std::string_view name) {
  return dir.Path() + "/" + std::string(name);
}

TEST(ReadInputLineTest, CountsShowsAndExaminesEveryLine) {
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
    SortingPass pass(console);
    std::vector<std::string> read;
    while (ReadInputLine(pass)) {
      read.push_back(pass.line);
      EXPECT_EQ(pass.input_line_no, static_cast<std::int64_t>(read.size()));
    }
    EXPECT_EQ(read, c.lines);
    EXPECT_TRUE(pass.input_ended);
    EXPECT_FALSE(ReadInputLine(pass));  // stays ended, reads nothing more
    EXPECT_EQ(pass.input_line_no, static_cast<std::int64_t>(c.lines.size()));
    const std::string count = " " + std::to_string(c.lines.size()) + " ";
    EXPECT_EQ(console.ScreenModel().RowText(1),
              std::string(24, ' ') + "Input File Line #" + count.substr(0, count.size() - 1));
  }
}

TEST(ReadInputLineTest, EmptyInputStopsAtTheFirstRead) {
  ScratchDirectory dir;
  dir.WriteFile("IN.TXT", "");
  FakeDevice device;
  Console console(device);
  console.Files().OpenForReading(kInputChannel, PathIn(dir, "IN.TXT"));
  SortingPass pass(console);
  int status = -1;
  try {
    ReadInputLine(pass);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, kExitFatal);
  EXPECT_NE(device.last_snapshot.find("Input past end of file"), std::string::npos);
}

TEST(RecipeBufferTest, WritesItsSlotsInOrderAndStartsAgainEmpty) {
  ScratchDirectory dir;
  FakeDevice device;
  Console console(device);
  console.Files().OpenForWriting(2, PathIn(dir, "OUT"));
  RecipeBuffer buffer;
  std::string line = "header";
  buffer.Store(line);
  buffer.StoreText("above the terminator");
  buffer.ReplaceLast(" ");
  line = "---End";
  buffer.Store(line);
  EXPECT_EQ(buffer.Count(), 3U);
  EXPECT_EQ(buffer.Slot(1), "header");
  buffer.WriteTo(console.Files(), 2);
  EXPECT_EQ(buffer.Count(), 0U);
  // A second, shorter recipe reuses the slots and writes only its own lines.
  buffer.StoreText(std::string(300, 'x'));
  buffer.StoreText("");
  buffer.WriteTo(console.Files(), 2);
  console.Files().CloseAll();
  EXPECT_EQ(dir.ReadFile("OUT"), "header\r\n \r\n---End\r\n" + std::string(300, 'x') + "\r\n\r\n");
}

TEST(RecipeBufferTest, GrowsPastTheUsualSize) {
  RecipeBuffer buffer;
  for (int i = 0; i < 1000; ++i) buffer.StoreText(std::to_string(i));
  EXPECT_EQ(buffer.Count(), 1000U);
  EXPECT_EQ(buffer.Slot(1000), "999");
}

}  // namespace
}  // namespace recipesort
