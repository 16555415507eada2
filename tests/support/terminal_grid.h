// A terminal of a given size for tests of the painter: it takes the bytes the painter writes
// (cursor moves, erase, colour and cursor sequences, UTF-8 text) and keeps the text each row
// shows, so that a test can compare what a window shows with the screen model.
#pragma once

#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace recipesort::testing {

class TerminalGrid {
 public:
  TerminalGrid(int rows, int columns)
      : columns_(columns),
        cells_(static_cast<std::size_t>(rows), Row(static_cast<std::size_t>(columns), " ")) {}

  // Takes the bytes of one paint.
  void Take(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      if (bytes[at] == '\x1b' && at + 1 < bytes.size() && bytes[at + 1] == '[') {
        at = TakeSequence(bytes, at + 2);
      } else {
        std::size_t length = 1;
        while (at + length < bytes.size() &&
               (static_cast<unsigned char>(bytes[at + length]) & 0xC0) == 0x80) {
          ++length;
        }
        Put(std::string(bytes.substr(at, length)));
        at += length;
      }
    }
  }

  // Row `row` (from 1) as text, trailing blanks removed.
  std::string RowText(int row) const {
    std::string text;
    for (const std::string& cell : cells_[static_cast<std::size_t>(row - 1)]) text += cell;
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  int Rows() const { return static_cast<int>(cells_.size()); }
  int CursorRow() const { return row_; }
  int CursorColumn() const { return column_; }

 private:
  using Row = std::vector<std::string>;

  // Reads the sequence's parameters and final byte from `at`; returns where the next byte is.
  std::size_t TakeSequence(std::string_view bytes, std::size_t at) {
    std::vector<int> parameters(1, 0);
    while (at < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[at])) != 0 ||
                                 bytes[at] == ';' || bytes[at] == '?' || bytes[at] == ' ')) {
      if (bytes[at] == ';') {
        parameters.push_back(0);
      } else if (std::isdigit(static_cast<unsigned char>(bytes[at])) != 0) {
        parameters.back() = parameters.back() * 10 + (bytes[at] - '0');
      }
      ++at;
    }
    if (at == bytes.size()) return at;
    const char final_byte = bytes[at];
    if (final_byte == 'H') {
      row_ = parameters[0] == 0 ? 1 : parameters[0];
      column_ = parameters.size() < 2 || parameters[1] == 0 ? 1 : parameters[1];
    } else if (final_byte == 'J') {
      for (Row& row : cells_) row.assign(static_cast<std::size_t>(columns_), " ");
    }
    return at + 1;  // colours, cursor style and visibility change no text
  }

  void Put(std::string glyph) {
    if (column_ > columns_) {  // the wrap that a character after the last column makes
      column_ = 1;
      if (row_ < Rows()) ++row_;
    }
    cells_[static_cast<std::size_t>(row_ - 1)][static_cast<std::size_t>(column_ - 1)] =
        std::move(glyph);
    ++column_;
  }

  int columns_;
  std::vector<Row> cells_;
  int row_ = 1;
  int column_ = 1;
};

}  // namespace recipesort::testing
