// Every screen of a run fits a window of 24 rows: whole runs (listing and prompt, the sorting
// screen and its summary with both of its notes, the conversion screen, an error screen, the
// fatal stops) are recorded screen by screen, and each is painted into a 24-row window, which
// must show every row of the model that holds text, in its order.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/run.h"
#include "console/device.h"
#include "screen/painter.h"
#include "tests/support/scratch_directory.h"
#include "tests/support/terminal_grid.h"

namespace recipesort {
namespace {

// Keeps a copy of every screen a person is shown: at each urgent present, tone, key wait, typed
// line and at the end.
class RecordingDevice final : public Device {
 public:
  std::deque<std::string> typed_lines;
  bool interactive = false;
  std::vector<Screen> screens;

  void Present(const Screen& screen, bool urgent) override {
    if (urgent) screens.push_back(screen);
  }
  void WaitForKey(const Screen& screen) override { screens.push_back(screen); }
  bool ReadTypedLine(Screen& screen, std::string& line) override {
    screens.push_back(screen);
    if (typed_lines.empty()) return false;
    line = typed_lines.front();
    typed_lines.pop_front();
    screen.PrintText(line, false);
    return true;
  }
  void PlayTones(const Screen& screen, std::span<const Tone>) override {
    screens.push_back(screen);
  }
  bool IsInteractive() const override { return interactive; }
  void Restore(const Screen& screen) override { screens.push_back(screen); }
};

std::vector<std::string> RowsWithText(const Screen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (!screen.RowText(row).empty()) rows.push_back(screen.RowText(row));
  }
  return rows;
}

std::vector<std::string> RowsWithText(const testing::TerminalGrid& window) {
  std::vector<std::string> rows;
  for (int row = 1; row <= window.Rows(); ++row) {
    if (!window.RowText(row).empty()) rows.push_back(window.RowText(row));
  }
  return rows;
}

// A recipe that never ends: set aside with --keep-going, the error screen without.
std::string UnendedRecipe(std::string_view line_end) {
  std::string text = "---Start";
  text += line_end;
  for (int line = 0; line < 210; ++line) text.append("never ended").append(line_end);
  return text;
}

struct RunCase {
  const char* what;
  std::string capture;  // CAPTURE.TXT; none when empty
  bool settings;        // DELP.CFG is there
  bool keep_going;
  bool interactive;
  std::deque<std::string> typed_lines;
};

TEST(WindowFit, EveryScreenOfEveryKindOfRunFitsTwentyFourRows) {
  const std::string finished = "Hello\n---Start\nSoup\n---End\n" + UnendedRecipe("\n") + "World\n";
  const std::vector<RunCase> cases = {
      {"a finished run with LF ends and a recipe set aside: both notes on the summary",
       finished,
       true,
       true,
       true,
       {"CAPTURE.TXT"}},
      {"a recipe set aside from CR LF lines: the note on row 25",
       "---Start\r\nSoup\r\n---End\r\n" + UnendedRecipe("\r\n"),
       true,
       true,
       false,
       {"CAPTURE.TXT"}},
      {"an error screen waiting for its key",
       UnendedRecipe("\r\n"),
       true,
       false,
       true,
       {"CAPTURE.TXT"}},
      {"a capture that is not there: the fatal stop", "", true, false, true, {"MISSING.TXT"}},
      {"no settings file: the fatal stop after the labels",
       "---Start\r\n---End\r\nx\r\n",
       false,
       false,
       true,
       {"CAPTURE.TXT"}},
  };
  for (const RunCase& test : cases) {
    SCOPED_TRACE(test.what);
    const testing::ScratchDirectory directory(testing::ScratchDirectory::Current::kYes);
    if (!test.capture.empty()) directory.WriteFile("CAPTURE.TXT", test.capture);
    if (test.settings) directory.WriteFile("DELP.CFG", "0\r\n1\r\n0\r\n");
    RecordingDevice device;
    device.interactive = test.interactive;
    device.typed_lines = test.typed_lines;
    SortingOptions options;
    options.keep_going = test.keep_going;
    RunProgram(device, options);
    ASSERT_GE(device.screens.size(), 2U);
    for (std::size_t index = 0; index < device.screens.size(); ++index) {
      const Screen& screen = device.screens[index];
      TerminalPainter painter;
      testing::TerminalGrid window(kFewestRows, kScreenColumns);
      window.Take(painter.Paint(screen, kFewestRows, kScreenColumns));
      EXPECT_EQ(RowsWithText(window), RowsWithText(screen)) << "screen " << index << ":\n"
                                                            << screen.Snapshot();
    }
  }
}

// The summary of the first run above, as a person sees it: both notes share row 24.
TEST(WindowFit, BothNotesOfTheSummaryShareRowTwentyFour) {
  const testing::ScratchDirectory directory(testing::ScratchDirectory::Current::kYes);
  directory.WriteFile("CAPTURE.TXT", "---Start\nSoup\n---End\n" + UnendedRecipe("\n") + "x\n");
  directory.WriteFile("DELP.CFG", "0\r\n1\r\n0\r\n");
  RecordingDevice device;
  SortingOptions options;
  options.keep_going = true;
  options.capture_name = "CAPTURE.TXT";
  RunProgram(device, options);
  bool summary_seen = false;
  for (const Screen& screen : device.screens) {
    if (screen.RowText(23).find("Press ANY key") == std::string::npos) continue;
    summary_seen = true;
    EXPECT_EQ(screen.RowText(24),
              "Note: lines end in LF alone and were read so; set aside in REJECTS: 1");
    EXPECT_EQ(screen.RowText(25), "");
  }
  EXPECT_TRUE(summary_seen);
}

}  // namespace
}  // namespace recipesort
