// The 80x25 screen model: cells, colours in force, cursor with its pending column, the printing
// rules and the two number forms. Pure: no I/O at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace recipesort {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScrollRows = 24;  // rows 1 to 24 scroll; row 25 never moves

// One character cell: a code page 437 byte and the colours it was written in, as shown
// (foreground 0 to 15, background 0 to 7, and the blink bit of foregrounds 16 to 31).
struct Cell {
  std::uint8_t glyph = ' ';
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct CursorShape {
  bool visible = true;
  int first_line = 6;
  int last_line = 7;
  friend bool operator==(const CursorShape&, const CursorShape&) = default;
};

// The screen model. Arguments are assumed to be in range; the Console checks them first.
class Screen {
 public:
  Screen();

  void SetColours(int foreground, int background);
  void ClearScreen();
  // Column 81 puts the cursor in the pending state (the line editor uses it).
  void MoveCursor(int row, int column);
  void SetCursorShape(const CursorShape& shape);

  // Writes the text by the printing rules: an item that would not fit behind the cursor starts
  // on the next row (unless the cursor is in column 1); then an optional line end.
  void PrintText(std::string_view text, bool line_end);
  // " 7 " / "-12 ": sign or blank, digits, one blank; placed as one item like PrintText.
  void PrintInteger(std::int64_t number, bool line_end);
  // Right-aligned in four columns; a longer number whole after a percent sign. No line end.
  void PrintCount4(std::int64_t number);
  // Writes characters at the cursor with no item check (typing echo uses this).
  void WriteCharacters(std::string_view text);
  // Column 1 of the next row; on row 24 rows 1 to 24 scroll up; on row 25 the cursor stays on
  // row 25.
  void LineEnd();

  const Cell& At(int row, int column) const { return cells_[Index(row, column)]; }
  int CursorRow() const { return cursor_row_; }
  // 1 to 81; 81 is the pending state after a character in column 80.
  int CursorColumn() const { return cursor_column_; }
  const CursorShape& Shape() const { return cursor_shape_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

  // Row `row` as UTF-8 (code page 437 glyphs translated), trailing blanks removed.
  std::string RowText(int row) const;
  // The transcript form: 25 RowText lines, each ended by LF, then a line holding one form feed.
  std::string Snapshot() const;

  // Raised by every change to the cells, the cursor or its shape; lets a device skip work.
  std::uint64_t Generation() const { return generation_; }
  // How often rows 1 to 24 have scrolled; lets the line editor follow its text up the screen.
  std::uint64_t Scrolls() const { return scrolls_; }

 private:
  static std::size_t Index(int row, int column) {
    return static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1));
  }
  void PutCharacter(std::uint8_t glyph);
  void ScrollUp();
  Cell BlankCell() const;

  std::array<Cell, kScreenRows * kScreenColumns> cells_;
  int foreground_ = 7;
  int background_ = 0;
  int cursor_row_ = 1;
  int cursor_column_ = 1;
  CursorShape cursor_shape_;
  std::uint64_t generation_ = 0;
  std::uint64_t scrolls_ = 0;
};

// The UTF-8 form of one code page 437 byte. Bytes 1 to 31 and 127 give their classic pictures
// (U+263A and so on), byte 0 a blank, byte 255 a no-break space.
std::string_view Cp437ToUtf8(std::uint8_t glyph);

}  // namespace recipesort
