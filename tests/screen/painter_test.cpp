// Tests of the painter: the escape sequences that bring a terminal from what it shows to the
// screen model.
#include "screen/painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/terminal_grid.h"

namespace recipesort {
namespace {

TEST(ColourSequence, MapsPcColoursToTheAnsiColoursTheyMean) {
  struct ColourCase {
    int foreground;
    int background;
    bool blink;
    std::string_view expected;
  };
  const std::vector<ColourCase> cases = {
      {0, 0, false, "\x1b[0;30;40m"},   // black on black
      {1, 4, false, "\x1b[0;34;41m"},   // blue on red
      {3, 6, false, "\x1b[0;36;43m"},   // cyan on brown
      {4, 1, false, "\x1b[0;31;44m"},   // red on blue
      {6, 3, false, "\x1b[0;33;46m"},   // brown on cyan
      {7, 5, false, "\x1b[0;37;45m"},   // white on magenta
      {8, 2, false, "\x1b[0;90;42m"},   // dark grey on green
      {10, 7, false, "\x1b[0;92;47m"},  // light green on white
      {14, 1, false, "\x1b[0;93;44m"},  // yellow on blue
      {15, 1, false, "\x1b[0;97;44m"},  // bright white on blue
      {12, 0, true, "\x1b[0;91;40;5m"},
  };
  for (const ColourCase& test : cases) {
    const Cell cell{'x', static_cast<std::uint8_t>(test.foreground),
                    static_cast<std::uint8_t>(test.background), test.blink};
    EXPECT_EQ(ColourSequence(cell), test.expected) << test.foreground << " on " << test.background;
  }
}

// Without colour (NO_COLOR) a bright foreground is bold and every other cell plain.
TEST(ColourSequence, WithoutColourOnlyBoldAndBlinkRemain) {
  EXPECT_EQ(ColourSequence(Cell{'x', 15, 1, false}, false), "\x1b[0;1m");
  EXPECT_EQ(ColourSequence(Cell{'x', 14, 1, false}, false), "\x1b[0;1m");
  EXPECT_EQ(ColourSequence(Cell{'x', 3, 1, false}, false), "\x1b[0m");
  EXPECT_EQ(ColourSequence(Cell{'x', 7, 0, true}, false), "\x1b[0;5m");
}

TEST(AsciiGlyphs, LookAlikesForTheProgramsGlyphsAndAQuestionMarkForTheRest) {
  struct GlyphCase {
    std::uint8_t glyph;
    char ascii;
  };
  const std::vector<GlyphCase> cases = {
      {'A', 'A'}, {' ', ' '}, {0, ' '},   {179, '|'}, {196, '-'}, {218, '+'},
      {191, '+'}, {192, '+'}, {217, '+'}, {220, '#'}, {219, '#'}, {155, 'c'},
      {157, 'Y'}, {228, 'S'}, {232, 'F'}, {234, 'O'}, {238, 'e'}, {251, 'v'},
      {130, '?'}, {255, '?'}, {1, '?'},   {127, '?'},
  };
  for (const GlyphCase& test : cases) {
    EXPECT_EQ(Cp437ToAscii(test.glyph), test.ascii) << static_cast<int>(test.glyph);
  }
}

// The style reaches every cell: an ASCII terminal gets no byte above 127, and one without colour
// no colour number.
TEST(PaintStyle, AsciiAndNoColourReachEveryCell) {
  Screen screen;
  screen.SetColours(14, 1);
  screen.ClearScreen();
  screen.PrintText("\xda\xc4\xbf \xfb \xdc caf\x82", false);
  TerminalPainter plain(PaintStyle{.colour = false, .utf8 = false});
  const std::string out = plain.Paint(screen, kScreenRows, kScreenColumns);
  EXPECT_NE(out.find("+-+ v # caf?"), std::string::npos);
  for (const char byte : out) ASSERT_LT(static_cast<unsigned char>(byte), 128U);
  EXPECT_EQ(out.find("\x1b[0;9"), std::string::npos);
  EXPECT_EQ(out.find(";44m"), std::string::npos);
}

TEST(CursorStyle, BlockForTheFullCellUnderlineForTheBottomLine) {
  EXPECT_TRUE(IsBlockCursor(CursorShape{true, 0, 7}));
  EXPECT_FALSE(IsBlockCursor(CursorShape{true, 7, 7}));
  EXPECT_FALSE(IsBlockCursor(CursorShape{true, 6, 7}));
}

class PainterTest : public ::testing::Test {
 protected:
  PainterTest() { painter.Paint(screen, kScreenRows, kScreenColumns); }
  std::string Paint() { return painter.Paint(screen, kScreenRows, kScreenColumns); }
  Screen screen;
  TerminalPainter painter;
};

TEST_F(PainterTest, FirstPaintClearsAndDrawsEveryCell) {
  TerminalPainter fresh;
  const std::string out = fresh.Paint(screen, kScreenRows, kScreenColumns);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0U);
  EXPECT_NE(out.find("\x1b[0;37;40m" + std::string(80, ' ')), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
}

TEST_F(PainterTest, NothingChangedWritesNothing) {
  EXPECT_EQ(Paint(), "");
}

TEST_F(PainterTest, ChangedCellsAreWrittenWithOneMoveAndOneColourCode) {
  screen.SetColours(15, 1);
  screen.MoveCursor(5, 10);
  screen.PrintText("AB", false);
  // The terminal's cursor ends after "B", where the model's cursor is: no move after.
  EXPECT_EQ(Paint(), "\x1b[5;10H\x1b[0;97;44mAB");
  screen.MoveCursor(5, 20);
  screen.PrintText("C", false);
  EXPECT_EQ(Paint(), "\x1b[5;20HC");  // same colours: no colour code
}

TEST_F(PainterTest, GlyphsGoOutAsUtf8AndTheCursorIsPlacedLast) {
  screen.MoveCursor(2, 1);
  screen.PrintText("\xC4", false);
  screen.MoveCursor(9, 9);
  // The colours are those of the last cell drawn before: no colour code.
  EXPECT_EQ(Paint(), "\x1b[2;1H\u2500\x1b[9;9H");
}

TEST_F(PainterTest, PendingCursorIsShownInColumn80) {
  screen.MoveCursor(3, 80);
  screen.PrintText("Z", false);
  EXPECT_EQ(Paint(), "\x1b[3;80HZ\x1b[3;80H");
}

TEST_F(PainterTest, CursorStyleAndVisibilityAreSentWhenTheyChange) {
  screen.SetCursorShape(CursorShape{true, 0, 7});
  EXPECT_EQ(Paint(), "\x1b[2 q");
  screen.SetCursorShape(CursorShape{false, 0, 7});
  EXPECT_EQ(Paint(), "\x1b[?25l");
  screen.SetCursorShape(CursorShape{true, 7, 7});
  EXPECT_EQ(Paint(), "\x1b[4 q\x1b[?25h");
}

TEST_F(PainterTest, SmallTerminalGetsOnlyTheCellsItCanShow) {
  TerminalPainter small;
  screen.MoveCursor(22, 70);
  screen.PrintText("far", false);
  const std::string out = small.Paint(screen, 20, 40);
  EXPECT_EQ(out.find("far"), std::string::npos);
  EXPECT_NE(out.find("\x1b[20;40H"), std::string::npos);  // the cursor at the terminal's corner
  EXPECT_EQ(out.find("\x1b[21;"), std::string::npos);
}

// The notice in place of the screen: the terminal cleared as a first paint clears it, the text at
// its top left, and the screen drawn whole once it can be shown again.
TEST_F(PainterTest, ANoticeClearsTheTerminalAndTheNextPaintDrawsEverything) {
  const std::vector<std::string> notice = {"too small", "make it larger"};
  EXPECT_EQ(painter.PaintNotice(notice, 12),
            "\x1b[0m\x1b[H\x1b[2J\x1b[1;1Htoo small\x1b[2;1Hmake it larg");
  const std::string out = Paint();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0U);
  EXPECT_GT(out.size(), 2000U);
}

// ---- A window of 24 rows ----

// The model's rows that hold text, top to bottom, as (row, text).
std::vector<std::string> RowsWithText(const Screen& screen) {
  std::vector<std::string> rows;
  for (int row = 1; row <= kScreenRows; ++row) {
    if (!screen.RowText(row).empty()) rows.push_back(screen.RowText(row));
  }
  return rows;
}

std::vector<std::string> RowsWithText(const testing::TerminalGrid& grid) {
  std::vector<std::string> rows;
  for (int row = 1; row <= grid.Rows(); ++row) {
    if (!grid.RowText(row).empty()) rows.push_back(grid.RowText(row));
  }
  return rows;
}

// Screens by the rows that hold text, and the row a 24-row window leaves out: the lowest blank
// one, so that every text is shown in its order and only a blank row is lost.
TEST(RowLeftOut, TheLowestBlankRowGoesAndEveryTextStays) {
  struct FitCase {
    const char* what;
    std::vector<int> rows_with_text;
    int left_out;
  };
  std::vector<int> all_rows;
  for (int row = 1; row <= kScreenRows; ++row) all_rows.push_back(row);
  std::vector<int> all_but_ten = all_rows;
  std::erase(all_but_ten, 10);
  const std::vector<FitCase> cases = {
      {"row 25 blank, as the program keeps it", {1, 2, 23, 24}, 25},
      {"row 24 blank under a note on row 25", {1, 3, 23, 25}, 24},
      {"rows 24 and 25 both taken, row 10 blank", all_but_ten, 10},
      {"an empty screen", {}, 25},
      {"no blank row: row 25 is lost", all_rows, 25},
  };
  for (const FitCase& test : cases) {
    SCOPED_TRACE(test.what);
    Screen screen;
    for (const int row : test.rows_with_text) {
      screen.MoveCursor(row, 3);
      screen.PrintText("row " + std::to_string(row), false);
    }
    screen.MoveCursor(1, 1);
    EXPECT_EQ(RowLeftOut(screen, kFewestRows), test.left_out);
    EXPECT_EQ(RowLeftOut(screen, kScreenRows), 0);
    TerminalPainter painter;
    testing::TerminalGrid window(kFewestRows, kScreenColumns);
    window.Take(painter.Paint(screen, kFewestRows, kScreenColumns));
    std::vector<std::string> expected = RowsWithText(screen);
    if (test.rows_with_text.size() == all_rows.size()) expected.pop_back();
    EXPECT_EQ(RowsWithText(window), expected);
    for (int row = 1; row <= kFewestRows; ++row) {
      const int model_row = row < test.left_out ? row : row + 1;
      EXPECT_EQ(window.RowText(row), screen.RowText(model_row)) << "terminal row " << row;
    }
  }
}

// The cursor stands where its text went: below the left-out row one row higher, on the left-out
// row itself on the row that took its place.
TEST(RowLeftOut, TheCursorMovesWithItsRow) {
  struct CursorCase {
    int row;
    int left_out;
    int terminal_row;
  };
  for (const CursorCase& test :
       {CursorCase{25, 24, 24}, CursorCase{24, 24, 24}, CursorCase{12, 10, 11},
        CursorCase{9, 10, 9}, CursorCase{25, 0, 25}, CursorCase{25, 25, 24}}) {
    EXPECT_EQ(TerminalRowOf(test.row, test.left_out), test.terminal_row)
        << test.row << " without " << test.left_out;
  }
  Screen screen;
  screen.MoveCursor(25, 1);
  screen.PrintText("Recipes set aside", false);
  TerminalPainter painter;
  testing::TerminalGrid window(kFewestRows, kScreenColumns);
  window.Take(painter.Paint(screen, kFewestRows, kScreenColumns));
  EXPECT_EQ(window.RowText(24), "Recipes set aside");
  EXPECT_EQ(window.CursorRow(), 24);
  EXPECT_EQ(window.CursorColumn(), 18);
}

// A screen whose blank row moves (a note written on row 25 once row 24 is blank) is painted by
// difference into the window as a full paint would show it.
TEST(RowLeftOut, PaintsByDifferenceWhenTheLeftOutRowChanges) {
  Screen screen;
  screen.MoveCursor(24, 1);
  screen.PrintText("row 24 first", false);
  TerminalPainter painter;
  testing::TerminalGrid window(kFewestRows, kScreenColumns);
  window.Take(painter.Paint(screen, kFewestRows, kScreenColumns));
  EXPECT_EQ(window.RowText(24), "row 24 first");
  screen.ClearScreen();
  screen.MoveCursor(25, 1);
  screen.PrintText("then row 25", false);
  window.Take(painter.Paint(screen, kFewestRows, kScreenColumns));
  EXPECT_EQ(window.RowText(24), "then row 25");
  for (int row = 1; row < kFewestRows; ++row) EXPECT_EQ(window.RowText(row), "") << row;
}

// Taking the terminal over and giving it back, byte for byte: the user's screen, cursor style,
// visibility and attributes all come back.
TEST(TerminalSequences, TakeOverGiveBackAndBell) {
  EXPECT_EQ(TakeOverSequence(), "\x1b[?1049h");
  EXPECT_EQ(GiveBackSequence(), "\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l");
  EXPECT_EQ(BellSequence(), "\a");
}

TEST_F(PainterTest, InvalidateDrawsEverythingAgain) {
  painter.Invalidate();
  const std::string out = Paint();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0U);
  EXPECT_GT(out.size(), 2000U);
}

}  // namespace
}  // namespace recipesort
