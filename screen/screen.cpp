// The 80x25 screen model: where every printed character lands, the number forms, scrolling of
// rows 1 to 24, and the UTF-8 form of the code page 437 glyphs. No I/O happens here.
#include "screen/screen.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace recipesort {

namespace {

// Code points of the code page 437 glyphs. Bytes 1 to 31 and 127 show as their classic pictures
// (the program never prints them, but a file name may hold them); byte 0 shows as a blank.
constexpr std::array<char32_t, 32> kLowGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

constexpr std::array<char32_t, 128> kHighGlyphs = {
    // 128 to 143
    U'\u00C7',
    U'\u00FC',
    U'\u00E9',
    U'\u00E2',
    U'\u00E4',
    U'\u00E0',
    U'\u00E5',
    U'\u00E7',
    U'\u00EA',
    U'\u00EB',
    U'\u00E8',
    U'\u00EF',
    U'\u00EE',
    U'\u00EC',
    U'\u00C4',
    U'\u00C5',
    // 144 to 159
    U'\u00C9',
    U'\u00E6',
    U'\u00C6',
    U'\u00F4',
    U'\u00F6',
    U'\u00F2',
    U'\u00FB',
    U'\u00F9',
    U'\u00FF',
    U'\u00D6',
    U'\u00DC',
    U'\u00A2',
    U'\u00A3',
    U'\u00A5',
    U'\u20A7',
    U'\u0192',
    // 160 to 175
    U'\u00E1',
    U'\u00ED',
    U'\u00F3',
    U'\u00FA',
    U'\u00F1',
    U'\u00D1',
    U'\u00AA',
    U'\u00BA',
    U'\u00BF',
    U'\u2310',
    U'\u00AC',
    U'\u00BD',
    U'\u00BC',
    U'\u00A1',
    U'\u00AB',
    U'\u00BB',
    // 176 to 191
    U'\u2591',
    U'\u2592',
    U'\u2593',
    U'\u2502',
    U'\u2524',
    U'\u2561',
    U'\u2562',
    U'\u2556',
    U'\u2555',
    U'\u2563',
    U'\u2551',
    U'\u2557',
    U'\u255D',
    U'\u255C',
    U'\u255B',
    U'\u2510',
    // 192 to 207
    U'\u2514',
    U'\u2534',
    U'\u252C',
    U'\u251C',
    U'\u2500',
    U'\u253C',
    U'\u255E',
    U'\u255F',
    U'\u255A',
    U'\u2554',
    U'\u2569',
    U'\u2566',
    U'\u2560',
    U'\u2550',
    U'\u256C',
    U'\u2567',
    // 208 to 223
    U'\u2568',
    U'\u2564',
    U'\u2565',
    U'\u2559',
    U'\u2558',
    U'\u2552',
    U'\u2553',
    U'\u256B',
    U'\u256A',
    U'\u2518',
    U'\u250C',
    U'\u2588',
    U'\u2584',
    U'\u258C',
    U'\u2590',
    U'\u2580',
    // 224 to 239
    U'\u03B1',
    U'\u00DF',
    U'\u0393',
    U'\u03C0',
    U'\u03A3',
    U'\u03C3',
    U'\u00B5',
    U'\u03C4',
    U'\u03A6',
    U'\u0398',
    U'\u03A9',
    U'\u03B4',
    U'\u221E',
    U'\u03C6',
    U'\u03B5',
    U'\u2229',
    // 240 to 255
    U'\u2261',
    U'\u00B1',
    U'\u2265',
    U'\u2264',
    U'\u2320',
    U'\u2321',
    U'\u00F7',
    U'\u2248',
    U'\u00B0',
    U'\u2219',
    U'\u00B7',
    U'\u221A',
    U'\u207F',
    U'\u00B2',
    U'\u25A0',
    U'\u00A0',
};

struct Utf8Glyph {
  std::array<char, 3> bytes{};  // every glyph of the table lies below U+10000
  std::uint8_t size = 0;
};

constexpr Utf8Glyph EncodeUtf8(char32_t code_point) {
  Utf8Glyph glyph;
  if (code_point < 0x80) {
    glyph.bytes[0] = static_cast<char>(code_point);
    glyph.size = 1;
  } else if (code_point < 0x800) {
    glyph.bytes[0] = static_cast<char>(0xC0 | (code_point >> 6));
    glyph.bytes[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    glyph.size = 2;
  } else {
    glyph.bytes[0] = static_cast<char>(0xE0 | (code_point >> 12));
    glyph.bytes[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    glyph.bytes[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    glyph.size = 3;
  }
  return glyph;
}

constexpr char32_t CodePointOf(int byte) {
  if (byte < 32) return kLowGlyphs[static_cast<std::size_t>(byte)];
  if (byte == 127) return U'\u2302';
  if (byte < 128) return static_cast<char32_t>(byte);
  return kHighGlyphs[static_cast<std::size_t>(byte - 128)];
}

constexpr std::array<Utf8Glyph, 256> kUtf8Glyphs = [] {
  std::array<Utf8Glyph, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    table[static_cast<std::size_t>(byte)] = EncodeUtf8(CodePointOf(byte));
  }
  return table;
}();

constexpr std::size_t kNumberFormSize = 24;

// A number form built on the stack, shown with PrintText.
struct NumberForm {
  std::array<char, kNumberFormSize> characters{};
  std::size_t size = 0;
  std::string_view Text() const { return {characters.data(), size}; }
};

// The magnitude as unsigned, so that the most negative number has one too.
std::uint64_t Magnitude(std::int64_t number) {
  return number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
}

// The free form of a number: sign or blank, the digits, one blank.
NumberForm FreeForm(std::int64_t number) {
  const std::uint64_t magnitude = Magnitude(number);
  NumberForm form;
  char* const first = form.characters.data();
  char* const last = first + form.characters.size();
  *first = number < 0 ? '-' : ' ';
  char* digits_end = std::to_chars(first + 1, last, magnitude).ptr;
  *digits_end++ = ' ';
  form.size = static_cast<std::size_t>(digits_end - first);
  return form;
}

// Right-aligned in four columns, or whole after a percent sign when it needs more.
NumberForm Count4Form(std::int64_t number) {
  constexpr std::size_t kFieldWidth = 4;
  std::array<char, kNumberFormSize> digits{};
  char* const digits_first = digits.data();
  const std::size_t length = static_cast<std::size_t>(
      std::to_chars(digits_first, digits_first + digits.size(), number).ptr - digits_first);
  NumberForm form;
  char* out = form.characters.data();
  if (length <= kFieldWidth) {
    out = std::fill_n(out, kFieldWidth - length, ' ');
  } else {
    *out++ = '%';
  }
  out = std::copy_n(digits_first, length, out);
  form.size = static_cast<std::size_t>(out - form.characters.data());
  return form;
}

// Look-alikes of the glyphs outside ASCII that the program's own screens show.
struct AsciiLookAlike {
  std::uint8_t glyph;
  char ascii;
};
constexpr std::array kAsciiLookAlikes = {
    AsciiLookAlike{155, 'c'},  // cent sign
    AsciiLookAlike{157, 'Y'},  // yen sign
    AsciiLookAlike{179, '|'}, AsciiLookAlike{186, '|'}, AsciiLookAlike{196, '-'},
    AsciiLookAlike{205, '-'}, AsciiLookAlike{228, 'S'},  // capital sigma
    AsciiLookAlike{232, 'F'},                            // capital phi
    AsciiLookAlike{234, 'O'},                            // capital omega
    AsciiLookAlike{238, 'e'},                            // small epsilon
    AsciiLookAlike{251, 'v'},                            // square root
};

constexpr std::array<char, 256> kAsciiGlyphs = [] {
  std::array<char, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    char ascii = '?';
    if (byte == 0) {
      ascii = ' ';
    } else if (byte >= 32 && byte < 127) {
      ascii = static_cast<char>(byte);
    } else if ((byte >= 176 && byte <= 178) || (byte >= 219 && byte <= 223)) {
      ascii = '#';  // shades and blocks
    } else if (byte >= 179 && byte <= 218) {
      ascii = '+';  // corners and junctions of frames; the straight lines follow
    }
    table[static_cast<std::size_t>(byte)] = ascii;
  }
  for (const AsciiLookAlike& look_alike : kAsciiLookAlikes) {
    table[look_alike.glyph] = look_alike.ascii;
  }
  return table;
}();

}  // namespace

std::string_view Cp437ToUtf8(std::uint8_t glyph) {
  const Utf8Glyph& utf8 = kUtf8Glyphs[glyph];
  return {utf8.bytes.data(), utf8.size};
}

char Cp437ToAscii(std::uint8_t glyph) {
  return kAsciiGlyphs[glyph];
}

Screen::Screen() {
  glyphs_.fill(' ');
  colours_.fill(colours_in_force_);
}

void Screen::ClearScreen() {
  EndHeldCount();
  glyphs_.fill(' ');
  colours_.fill(colours_in_force_);
  cursor_row_ = 1;
  cursor_column_ = 1;
  ++generation_;
}

void Screen::SetCursorShape(const CursorShape& shape) {
  cursor_shape_ = shape;
  ++generation_;
}

void Screen::PrintText(std::string_view text, bool line_end) {
  EndHeldCount();
  const auto length = static_cast<std::int64_t>(text.size());
  if (cursor_column_ != 1 && cursor_column_ + length - 1 > kScreenColumns) LineEnd();
  WriteCharacters(text);
  if (line_end) LineEnd();
}

void Screen::PrintInteger(std::int64_t number, bool line_end) {
  EndHeldCount();
  if (FitsBehindCursor(kLongestFreeForm)) {
    WriteFreeFormInRow(number);
    ++generation_;
  } else {
    PrintText(FreeForm(number).Text(), false);
  }
  if (line_end) LineEnd();
}

void Screen::ShowCountNow(int row, int column, std::string_view text, std::int64_t number) {
  MoveCursor(row, column);
  // Only a count that stays in its row, with however many digits, is held: one that reaches past
  // the row end moves on to the next row (or scrolls) at every print.
  const bool stays_in_row = FitsBehindCursor(text.size() + kLongestFreeForm);
  if (stays_in_row) {
    WriteCharacters(text);
    WriteFreeFormInRow(number);
    ++generation_;
  } else {
    PrintText(text, false);
    PrintInteger(number, false);
  }
  held_.place = stays_in_row ? Index(row, column) : kNoPlace;
  held_.column = column;
  held_.text.assign(text);
  held_.shown = number;
  held_.number = number;
}

void Screen::WriteHeldNumber() const {
  cursor_column_ = held_.column + static_cast<int>(held_.text.size());
  WriteFreeFormInRow(held_.number);
  held_.shown = held_.number;
}

void Screen::WriteFreeFormInRow(std::int64_t number) const {
  const std::size_t index = Index(cursor_row_, cursor_column_);
  char* const sign = glyphs_.data() + index;
  *sign = number < 0 ? '-' : ' ';
  char* const blank = std::to_chars(sign + 1, sign + kLongestFreeForm, Magnitude(number)).ptr;
  *blank = ' ';
  const auto length = static_cast<std::size_t>(blank + 1 - sign);
  std::fill_n(colours_.begin() + static_cast<std::ptrdiff_t>(index), length, colours_in_force_);
  cursor_column_ += static_cast<int>(length);
}

void Screen::PrintCount4(std::int64_t number) {
  PrintText(Count4Form(number).Text(), false);
}

void Screen::WriteCharacters(std::string_view text) {
  EndHeldCount();
  if (FitsBehindCursor(text.size())) {
    // The whole text fits behind the cursor, so no character wraps (the usual case).
    const std::size_t index = Index(cursor_row_, cursor_column_);
    std::memcpy(glyphs_.data() + index, text.data(), text.size());
    std::fill_n(colours_.begin() + static_cast<std::ptrdiff_t>(index), text.size(),
                colours_in_force_);
    cursor_column_ += static_cast<int>(text.size());
  } else {
    for (const char character : text) PutCharacter(character);
  }
  ++generation_;
}

void Screen::LineEnd() {
  EndHeldCount();
  cursor_column_ = 1;
  if (cursor_row_ < kScrollRows) {
    ++cursor_row_;
  } else if (cursor_row_ == kScrollRows) {
    ScrollUp();
  }
  // On row 25, outside the scrolling area, the cursor stays on its row.
  ++generation_;
}

std::string Screen::RowText(int row) const {
  std::string text;
  text.reserve(kScreenColumns);
  for (int column = 1; column <= kScreenColumns; ++column) {
    text += Cp437ToUtf8(At(row, column).glyph);
  }
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string Screen::Snapshot() const {
  std::string snapshot;
  snapshot.reserve((kScreenColumns + 1) * kScreenRows + 2);
  for (int row = 1; row <= kScreenRows; ++row) {
    snapshot += RowText(row);
    snapshot += '\n';
  }
  snapshot += "\f\n";
  return snapshot;
}

void Screen::PutCharacter(char glyph) {
  if (cursor_column_ > kScreenColumns) LineEnd();
  const std::size_t index = Index(cursor_row_, cursor_column_);
  glyphs_[index] = glyph;
  colours_[index] = colours_in_force_;
  ++cursor_column_;
}

void Screen::ScrollUp() {
  constexpr auto kRowCells = static_cast<std::ptrdiff_t>(kScreenColumns);
  constexpr auto kScrollEnd = kRowCells * kScrollRows;
  const auto scroll_plane = [](auto& plane, std::uint8_t blank) {
    std::copy(plane.begin() + kRowCells, plane.begin() + kScrollEnd, plane.begin());
    std::fill(plane.begin() + kScrollEnd - kRowCells, plane.begin() + kScrollEnd, blank);
  };
  scroll_plane(glyphs_, ' ');
  scroll_plane(colours_, colours_in_force_);
  ++scrolls_;
}

}  // namespace recipesort
