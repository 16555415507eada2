// The 80x25 screen model: cells, colours in force, cursor with its pending column, the printing
// rules and the two number forms. Pure: no I/O at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

namespace recipesort {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr int kScrollRows = 24;  // rows 1 to 24 scroll; row 25 never moves
inline constexpr std::size_t kScreenCells = std::size_t{kScreenRows} * kScreenColumns;
// The longest free form of a number: a sign, the 20 digits of the largest magnitude, a blank.
inline constexpr std::size_t kLongestFreeForm = 22;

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
//
// A count shown again and again at one place (the sorting pass shows its line number after every
// line) is held: a ShowCountAt that repeats the last one with the number one more, when nothing
// else has changed the screen since, only notes the number. Every accessor and mutator writes a
// held number into the cells first, so the screen always reads as if every call had printed.
// Without the hold: 72% more instructions on the 1M-line capture, 57% on the 50 MB archive
// (callgrind).
class Screen {
 public:
  Screen();

  void SetColours(int foreground, int background) {
    const std::uint8_t colours = PackedColours(foreground, background);
    // A held count is written in the colours it was shown in.
    if (colours != colours_in_force_) EndHeldCount();
    foreground_ = foreground;
    background_ = background;
    colours_in_force_ = colours;
  }
  void ClearScreen();
  // Column 81 puts the cursor in the pending state (the line editor uses it).
  void MoveCursor(int row, int column) {
    EndHeldCount();
    cursor_row_ = row;
    cursor_column_ = column;
    ++generation_;
  }
  void SetCursorShape(const CursorShape& shape);

  // Writes the text by the printing rules: an item that would not fit behind the cursor starts
  // on the next row (unless the cursor is in column 1); then an optional line end.
  void PrintText(std::string_view text, bool line_end);
  // " 7 " / "-12 ": sign or blank, digits, one blank; placed as one item like PrintText.
  void PrintInteger(std::int64_t number, bool line_end);
  // MoveCursor(row, column), PrintText(text) and PrintInteger(number), neither with a line end;
  // a call that repeats the last one with the number one more is held (see above).
  void ShowCountAt(int row, int column, std::string_view text, std::int64_t number) {
    if (Index(row, column) == held_.place && held_.number < kLargestCount &&
        number == held_.number + 1 && text == held_.text) {
      held_.number = number;
      ++generation_;
      return;
    }
    ShowCountNow(row, column, text, number);
  }
  // Right-aligned in four columns; a longer number whole after a percent sign. No line end.
  void PrintCount4(std::int64_t number);
  // Writes characters at the cursor with no item check (typing echo uses this).
  void WriteCharacters(std::string_view text);
  // Column 1 of the next row; on row 24 rows 1 to 24 scroll up; on row 25 the cursor stays on
  // row 25.
  void LineEnd();

  Cell At(int row, int column) const {
    WriteHeldCount();
    const std::size_t index = Index(row, column);
    return CellOf(glyphs_[index], colours_[index]);
  }
  int CursorRow() const { return cursor_row_; }
  // 1 to 81; 81 is the pending state after a character in column 80.
  int CursorColumn() const {
    WriteHeldCount();
    return cursor_column_;
  }
  const CursorShape& Shape() const { return cursor_shape_; }
  int Foreground() const { return foreground_; }
  int Background() const { return background_; }

  // Row `row` as UTF-8 (code page 437 glyphs translated), trailing blanks removed.
  std::string RowText(int row) const;
  // The transcript form: 25 RowText lines, each ended by LF, then a line holding one form feed.
  std::string Snapshot() const;

  // Raised by every change to the cells, the cursor or its shape (a held count too); lets a
  // device skip work.
  std::uint64_t Generation() const { return generation_; }
  // How often rows 1 to 24 have scrolled; lets the line editor follow its text up the screen.
  std::uint64_t Scrolls() const { return scrolls_; }

 private:
  static constexpr std::int64_t kLargestCount = std::numeric_limits<std::int64_t>::max();

  // The last ShowCountAt while the calls that repeat it are held: where and what it showed, the
  // number the cells hold and the number of the last call. Its place is the index of the cell
  // where it began, so that one comparison stands for the row, the column and whether a count
  // is held at all.
  static constexpr std::size_t kNoPlace = kScreenCells;  // no count is held
  struct HeldCount {
    std::size_t place = kNoPlace;
    int column = 0;
    std::string text;
    std::int64_t shown = 0;
    std::int64_t number = 0;
  };

  static std::size_t Index(int row, int column) {
    const int index = (row - 1) * kScreenColumns + (column - 1);
    return static_cast<std::size_t>(index);
  }
  // The colours of a cell packed in one byte: foreground in bits 0 to 3, background in bits 4
  // to 6, blink in bit 7.
  static std::uint8_t PackedColours(int foreground, int background) {
    return static_cast<std::uint8_t>((foreground & 15) | (background & 7) << 4 |
                                     (foreground >= 16 ? 0x80 : 0));
  }
  static Cell CellOf(char glyph, std::uint8_t colours) {
    return Cell{static_cast<std::uint8_t>(glyph), static_cast<std::uint8_t>(colours & 15),
                static_cast<std::uint8_t>((colours >> 4) & 7), (colours & 0x80) != 0};
  }
  void PutCharacter(char glyph);
  // Prints the count and starts holding the calls that repeat it.
  void ShowCountNow(int row, int column, std::string_view text, std::int64_t number);
  // Brings a held number into the cells; the holding goes on.
  void WriteHeldCount() const {
    if (held_.number != held_.shown) WriteHeldNumber();
  }
  void WriteHeldNumber() const;
  // Brings a held number into the cells and stops holding: first thing in every mutator.
  void EndHeldCount() {
    WriteHeldCount();
    held_.place = kNoPlace;
  }
  // The free form of `number` at the cursor, which has room for the longest one in its row.
  void WriteFreeFormInRow(std::int64_t number) const;
  // True when `length` characters written at the cursor stay in its row.
  bool FitsBehindCursor(std::size_t length) const {
    return length > 0 && cursor_column_ + static_cast<std::int64_t>(length) - 1 <= kScreenColumns;
  }
  void ScrollUp();

  // The cells as two planes, glyphs and packed colours, so that a text lands with one copy and
  // one fill. Mutable, with the cursor column and the held count: the accessors write a held
  // number out, which changes nothing that can be seen.
  mutable std::array<char, kScreenCells> glyphs_;
  mutable std::array<std::uint8_t, kScreenCells> colours_;
  int foreground_ = 7;
  int background_ = 0;
  std::uint8_t colours_in_force_ = PackedColours(7, 0);
  int cursor_row_ = 1;
  mutable int cursor_column_ = 1;
  mutable HeldCount held_;
  CursorShape cursor_shape_;
  std::uint64_t generation_ = 0;
  std::uint64_t scrolls_ = 0;
};

// The UTF-8 form of one code page 437 byte. Bytes 1 to 31 and 127 give their classic pictures
// (U+263A and so on), byte 0 a blank, byte 255 a no-break space.
std::string_view Cp437ToUtf8(std::uint8_t glyph);

// An ASCII look-alike of one code page 437 byte, for a terminal that cannot show UTF-8: lines
// and corners of frames as '|', '-' and '+', blocks as '#', the marks as letters, '?' for every
// other byte outside printable ASCII (byte 0 a blank).
char Cp437ToAscii(std::uint8_t glyph);

}  // namespace recipesort
