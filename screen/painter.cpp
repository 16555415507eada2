// The painter: every escape sequence the program sends to a terminal, and the paint by
// difference that brings the terminal from what it shows to the screen model.
#include "screen/painter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace recipesort {

namespace {

// ANSI colour numbers of the PC colours 0 to 7 (black, blue, green, cyan, red, magenta, brown,
// white); the ANSI order is black, red, green, yellow, blue, magenta, cyan, white.
constexpr std::array<int, 8> kAnsiColourOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Terminal sequences, named for what they do; each is spelt here and nowhere else.
constexpr std::string_view kControlSequence = "\x1b[";  // begins a sequence with parameters
constexpr std::string_view kResetAttributes = "\x1b[0m";
constexpr std::string_view kCursorHome = "\x1b[H";
constexpr std::string_view kEraseScreen = "\x1b[2J";
constexpr std::string_view kShowCursor = "\x1b[?25h";
constexpr std::string_view kHideCursor = "\x1b[?25l";
constexpr std::string_view kBlockCursorStyle = "\x1b[2 q";
constexpr std::string_view kUnderlineCursorStyle = "\x1b[4 q";
constexpr std::string_view kTerminalsOwnCursorStyle = "\x1b[0 q";
// Entering the alternate screen saves the cursor and the attributes; leaving it shows the
// user's screen and scrollback again and restores them.
constexpr std::string_view kEnterAlternateScreen = "\x1b[?1049h";
constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
constexpr std::string_view kBell = "\a";

// Sequences joined into one constant, so that each part keeps its one spelling and the whole
// goes out in one write (and without an allocation, on the way out after memory ran out).
template <const std::string_view&... kParts>
struct Joined {
  static constexpr std::array<char, (kParts.size() + ...)> kBytes = [] {
    std::array<char, (kParts.size() + ...)> bytes{};
    std::size_t next = 0;
    for (const std::string_view part : {kParts...}) {
      for (const char byte : part) bytes[next++] = byte;
    }
    return bytes;
  }();
  static constexpr std::string_view kText{kBytes.data(), kBytes.size()};
};

// Attributes reset, cursor home, every cell blank.
constexpr std::string_view kClearWholeScreen =
    Joined<kResetAttributes, kCursorHome, kEraseScreen>::kText;
// Attributes reset, the terminal's own cursor style, the cursor shown, the user's screen back.
constexpr std::string_view kGiveBack =
    Joined<kResetAttributes, kTerminalsOwnCursorStyle, kShowCursor, kLeaveAlternateScreen>::kText;

void AppendNumber(std::string& out, int number) {
  out += std::to_string(number);
}

bool RowIsBlank(const Screen& screen, int row) {
  for (int column = 1; column <= kScreenColumns; ++column) {
    if (screen.At(row, column).glyph != ' ') return false;
  }
  return true;
}

}  // namespace

std::string_view TakeOverSequence() {
  return kEnterAlternateScreen;
}

std::string_view GiveBackSequence() {
  return kGiveBack;
}

std::string_view BellSequence() {
  return kBell;
}

std::string ColourSequence(const Cell& cell, bool colour) {
  const int foreground = cell.foreground & 15;
  std::string sequence(kControlSequence);
  if (!colour) {
    sequence += foreground >= 8 ? "0;1" : "0";
    if (cell.blink) sequence += ";5";
    return sequence + 'm';
  }
  const int ansi_foreground = kAnsiColourOfPc[static_cast<std::size_t>(foreground & 7)];
  sequence += "0;";
  AppendNumber(sequence, (foreground >= 8 ? 90 : 30) + ansi_foreground);
  sequence += ';';
  AppendNumber(sequence, 40 + kAnsiColourOfPc[static_cast<std::size_t>(cell.background & 7)]);
  if (cell.blink) sequence += ";5";
  sequence += 'm';
  return sequence;
}

bool IsBlockCursor(const CursorShape& shape) {
  return shape.last_line - shape.first_line >= 3;
}

int RowLeftOut(const Screen& screen, int rows) {
  if (rows >= kScreenRows) return 0;
  for (int row = kScreenRows; row >= 1; --row) {
    if (RowIsBlank(screen, row)) return row;
  }
  return kScreenRows;
}

std::string TerminalPainter::Paint(const Screen& screen, int rows, int columns) {
  std::string out;
  const bool full = !shown_valid_;
  if (full) {
    out += kClearWholeScreen;
    cursor_row_ = 1;
    cursor_column_ = 1;
    colours_known_ = false;
  }
  const int left_out = RowLeftOut(screen, rows);
  const int visible_columns = std::min(columns, kScreenColumns);
  for (int row = 1; row <= kScreenRows; ++row) {
    if (row == left_out) continue;
    // What the terminal shows is kept by the terminal's row.
    const int terminal_row = TerminalRowOf(row, left_out);
    if (terminal_row > rows) break;
    for (int column = 1; column <= visible_columns; ++column) {
      const Cell& cell = screen.At(row, column);
      Cell& shown =
          shown_[static_cast<std::size_t>((terminal_row - 1) * kScreenColumns + column - 1)];
      if (!full && cell == shown) continue;
      PaintCell(out, cell, terminal_row, column, columns);
      shown = cell;
    }
  }
  // Cells outside a small terminal keep their old entries: a terminal that grows sends SIGWINCH,
  // and the paint after it is a full one.
  shown_valid_ = true;
  PaintCursor(out, screen, TerminalRowOf(screen.CursorRow(), left_out), rows, columns);
  return out;
}

std::string TerminalPainter::PaintNotice(std::span<const std::string> lines, int columns) {
  std::string out(kClearWholeScreen);
  cursor_row_ = 0;  // every line is placed
  int row = 1;
  for (const std::string& line : lines) {
    MoveTo(out, row++, 1);
    out.append(line, 0, static_cast<std::size_t>(std::max(columns, 0)));
  }
  Invalidate();
  return out;
}

void TerminalPainter::MoveTo(std::string& out, int row, int column) {
  if (row == cursor_row_ && column == cursor_column_) return;
  out += kControlSequence;
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
  cursor_row_ = row;
  cursor_column_ = column;
}

void TerminalPainter::PaintCell(std::string& out, const Cell& cell, int row, int column,
                                int columns) {
  MoveTo(out, row, column);
  Cell colours = cell;
  colours.glyph = ' ';
  if (!colours_known_ || !(colours == colours_)) {
    out += ColourSequence(cell, style_.colour);
    colours_ = colours;
    colours_known_ = true;
  }
  if (style_.utf8) {
    out += Cp437ToUtf8(cell.glyph);
  } else {
    out += Cp437ToAscii(cell.glyph);
  }
  // After the terminal's last column the cursor waits to wrap: its place is not known.
  if (column >= columns) {
    cursor_row_ = 0;
  } else {
    ++cursor_column_;
  }
}

void TerminalPainter::PaintCursor(std::string& out, const Screen& screen, int terminal_row,
                                  int rows, int columns) {
  const CursorShape& shape = screen.Shape();
  if (!shape_known_ || IsBlockCursor(shape) != IsBlockCursor(shape_)) {
    out += IsBlockCursor(shape) ? kBlockCursorStyle : kUnderlineCursorStyle;
  }
  if (!shape_known_ || shape.visible != shape_.visible) {
    out += shape.visible ? kShowCursor : kHideCursor;
  }
  shape_ = shape;
  shape_known_ = true;
  // The pending column is shown in column 80; a cursor outside a small terminal at its edge.
  const int row = std::min(terminal_row, rows);
  const int column = std::min({screen.CursorColumn(), kScreenColumns, columns});
  MoveTo(out, row, column);
}

}  // namespace recipesort
