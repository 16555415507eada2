// The painter: turns the screen model into the escape sequences that bring a terminal up to date,
// as plain data. It keeps what the terminal shows and writes only the difference. Every escape
// sequence the program sends comes from here; the terminal device only writes the bytes.
#pragma once

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "screen/screen.h"

namespace recipesort {

// What the terminal can take: colours (none when the user has set NO_COLOR) and UTF-8 (else
// ASCII look-alikes of the glyphs).
struct PaintStyle {
  bool colour = true;
  bool utf8 = true;
};

// The bytes that take a terminal over: its alternate screen, which saves the cursor and the
// attributes.
std::string_view TakeOverSequence();

// The bytes that give it back: attributes reset, the terminal's own cursor style, the cursor
// shown, and the user's screen and scrollback again with the cursor and attributes they had.
std::string_view GiveBackSequence();

// The bell, which stands for the alert's tones on a terminal.
std::string_view BellSequence();

// The SGR sequence that selects a cell's colours: PC colour numbers mapped to the ANSI colours
// they mean, foregrounds 8 to 15 as the bright ones, blink as attribute 5. Without colour, a
// bright foreground is bold and the rest plain.
std::string ColourSequence(const Cell& cell, bool colour = true);

// True when a cursor shape is shown as the terminal's block cursor (it covers at least half the
// cell, as scan lines 0 to 7 do); the others are shown as its underline cursor.
bool IsBlockCursor(const CursorShape& shape);

// The fewest rows a terminal needs to show the whole screen: with 24, the 25 rows of the model
// fit by leaving one blank row out.
inline constexpr int kFewestRows = kScreenRows - 1;

// The model row that a terminal of `rows` rows leaves out, or 0 when it leaves none out (25 rows
// or more). With 24 rows it is the lowest blank row: row 25 on every screen but the one that
// writes row 25, which keeps row 24 blank, so that rows 24 and 25 share the last row and nothing
// shown is lost. A screen without a blank row loses its row 25.
int RowLeftOut(const Screen& screen, int rows);

// The terminal row that shows model row `row` when model row `left_out` is left out (0: none).
// The row left out is shown by nothing; its cursor stands on the row that took its place.
inline int TerminalRowOf(int row, int left_out) {
  return left_out != 0 && row > left_out ? row - 1 : std::min(row, kScreenRows - (left_out != 0));
}

// Keeps what the terminal shows beside the screen model and writes only the difference: cells
// that changed, a cursor move only where the next changed cell is not the next one along, a
// colour sequence only where the colours change, the cursor's style and visibility only when
// they change.
class TerminalPainter {
 public:
  explicit TerminalPainter(PaintStyle style = {}) : style_(style) {}

  // Forgets what the terminal shows: the next paint clears it and draws every cell.
  void Invalidate() { shown_valid_ = false; }

  // The bytes that bring a terminal of `rows` by `columns` from what it shows to `screen`. Cells
  // outside the terminal's size are left out; a terminal of 24 rows leaves out the row that
  // RowLeftOut names, and the rows below it move up by one.
  std::string Paint(const Screen& screen, int rows, int columns);

  // The bytes that clear the terminal and show the notice's lines from its top left in place of
  // the screen, each cut to `columns`; the next paint draws every cell again.
  std::string PaintNotice(std::span<const std::string> lines, int columns);

 private:
  void MoveTo(std::string& out, int row, int column);
  void PaintCell(std::string& out, const Cell& cell, int row, int column, int columns);
  void PaintCursor(std::string& out, const Screen& screen, int terminal_row, int rows, int columns);

  PaintStyle style_;
  std::array<Cell, kScreenCells> shown_{};
  bool shown_valid_ = false;
  int cursor_row_ = 0;  // where the terminal's cursor stands; 0 when not known
  int cursor_column_ = 0;
  Cell colours_{};  // the colours the terminal writes in, when known
  bool colours_known_ = false;
  CursorShape shape_{};
  bool shape_known_ = false;
};

}  // namespace recipesort
