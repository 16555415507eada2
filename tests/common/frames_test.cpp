// Tests of the frame's geometry, of a frame drawn over text, and of the alert tone.
#include "common/frames.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>

#include "tests/support/fake_device.h"

namespace recipesort {
namespace {

using testing::FakeDevice;

// Console cells hold these one-byte codes, while RowText gives the same corners as U+250C, U+2510,
// U+2514 and U+2518, so checks on a Cell compare with the numbers and checks on a row with Unicode
// text.
constexpr std::uint8_t kTopLeft = 218;
constexpr std::uint8_t kTopRight = 191;
constexpr std::uint8_t kBottomLeft = 192;
constexpr std::uint8_t kBottomRight = 217;
constexpr std::uint8_t kHorizontal = 196;
constexpr std::uint8_t kVertical = 179;

// The glyph the frame (4, 18, 20, 61) puts in a cell, or 0 for a cell outside it.
std::uint8_t FrameGlyphAt(int row, int column) {
  const bool top = row == 4;
  const bool bottom = row == 18;
  const bool left = column == 20;
  const bool right = column == 61;
  // The range check must precede the edge checks: (4, 70) is in the top row but right of the
  // frame, and would otherwise count as a horizontal edge.
  if (row < 4 || row > 18 || column < 20 || column > 61) return 0;
  // Corners go before edges, since a corner cell lies on two of them: (4, 20) is both top and
  // left, and must not come out as kHorizontal.
  if (top && left) return kTopLeft;
  if (top && right) return kTopRight;
  if (bottom && left) return kBottomLeft;
  if (bottom && right) return kBottomRight;
  if (top || bottom) return kHorizontal;
  if (left || right) return kVertical;
  return ' ';
}

TEST(DrawFrame, DrawsTheBoxOverTextAndLeavesTheRestAlone) {
  FakeDevice device;
  Console console(device);
  // Each row gets its own letter, from 'b' in row 1 to 'y' in row 24, so a cell taken from or
  // moved to another row would show.
  for (int row = 1; row <= 24; ++row) {
    console.MoveCursor(row, 1);
    console.PrintText(std::string(80, static_cast<char>('a' + row % 26)), false);
  }
  // The colours change only after the text is written, so text cells keep 7 on 0 and frame cells,
  // the blanks inside included, must have 14 on 1.
  console.SetColours(14, 1);
  DrawFrame(console, 4, 18, 20, 61);

  const Screen& screen = console.ScreenModel();
  for (int row = 1; row <= 24; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell& cell = screen.At(row, column);
      const std::uint8_t expected = FrameGlyphAt(row, column);
      if (expected == 0) {
        ASSERT_EQ(cell, (Cell{static_cast<std::uint8_t>('a' + row % 26), 7, 0, false}))
            << row << "," << column;
      } else {
        ASSERT_EQ(cell, (Cell{expected, 14, 1, false})) << row << "," << column;
      }
    }
  }
  // Drawing ends with the bottom right corner at (18, 61), which leaves the cursor one column past
  // it.
  EXPECT_EQ(screen.CursorRow(), 18);
  EXPECT_EQ(screen.CursorColumn(), 62);
}

TEST(DrawFrame, NarrowestFrameIsCornersOnly) {
  FakeDevice device;
  Console console(device);
  // Rows 2 to 3 and columns 9 to 10 leave no cell for an edge or an inside; the eight blanks
  // expected are columns 1 to 8.
  DrawFrame(console, 2, 3, 9, 10);
  const Screen& screen = console.ScreenModel();
  EXPECT_EQ(screen.RowText(2), "        \u250C\u2510");
  EXPECT_EQ(screen.RowText(3), "        \u2514\u2518");
}

TEST(DrawFrame, FrameReachingColumn80LeavesThePendingColumn) {
  FakeDevice device;
  Console console(device);
  DrawFrame(console, 2, 23, 1, 80);
  const Screen& screen = console.ScreenModel();
  EXPECT_EQ(screen.At(23, 80).glyph, kBottomRight);
  EXPECT_EQ(screen.At(12, 80).glyph, kVertical);
  EXPECT_EQ(screen.RowText(24), "");
  // Column 81 means that the corner in column 80 has not wrapped the cursor to row 24.
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorColumn(), 81);
}

TEST(AlertTones, FallFrom2000To1000HzInStepsOf10) {
  const std::vector<Tone> tones = AlertTones();
  // From 2000 down to 1000 in steps of 10 makes 1000 / 10 + 1 = 101 tones; ASSERT stops here,
  // before front() and back() could be called on an empty vector.
  ASSERT_EQ(tones.size(), 101U);
  EXPECT_EQ(tones.front().frequency_hz, 2000);
  EXPECT_EQ(tones.back().frequency_hz, 1000);
  for (std::size_t index = 0; index < tones.size(); ++index) {
    EXPECT_EQ(tones[index].frequency_hz, 2000 - 10 * static_cast<int>(index));
    // The length grows as the pitch falls: 300 / 2000 / 18.2 is about 0.0082 s, and 300 / 1000 /
    // 18.2 about 0.0165 s.
    EXPECT_DOUBLE_EQ(tones[index].seconds, 300.0 / tones[index].frequency_hz / 18.2);
  }
  EXPECT_NEAR(tones.front().seconds, 0.0082, 0.0001);
  EXPECT_NEAR(tones.back().seconds, 0.0165, 0.0001);
  const double total =
      std::accumulate(tones.begin(), tones.end(), 0.0,
                      [](double sum, const Tone& tone) { return sum + tone.seconds; });
  EXPECT_NEAR(total, 1.15, 0.02);
}

// The screen drawn before the alert is the one in view while it sounds; the alert changes nothing
// on it.
TEST(SoundAlert, PlaysTheTonesWithTheScreenAsItStandsInView) {
  FakeDevice device;
  Console console(device);
  console.SetColours(14, 1);
  console.ClearScreen();
  console.PrintText("the error screen", false);
  const std::string drawn = console.ScreenModel().Snapshot();
  SoundAlert(console);
  EXPECT_EQ(device.screen_at_tones, drawn);
  EXPECT_EQ(console.ScreenModel().Snapshot(), drawn);
  ASSERT_EQ(device.tones.size(), 101U);
  EXPECT_EQ(device.tones.front().frequency_hz, 2000);
  EXPECT_EQ(device.tones.back().frequency_hz, 1000);
}

}  // namespace
}  // namespace recipesort
