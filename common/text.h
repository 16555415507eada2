// Small helpers for the byte-exact line tests that every pass makes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace recipesort {

// True when `piece` is exactly `literal`, compared from the first character: most lines differ
// from a literal at once.
inline bool SameText(std::string_view piece, std::string_view literal) {
  if (piece.size() != literal.size()) return false;
  for (std::size_t index = 0; index < literal.size(); ++index) {
    if (piece[index] != literal[index]) return false;
  }
  return true;
}

// True when the line's first characters are exactly `literal`.
inline bool BeginsWith(std::string_view line, std::string_view literal) {
  return SameText(line.substr(0, literal.size()), literal);
}

// The n characters from column c (counted from 1), as far as the line reaches.
inline std::string_view CharactersFrom(std::string_view line, std::size_t column,
                                       std::size_t count = std::string_view::npos) {
  if (column == 0 || column > line.size()) return {};
  return line.substr(column - 1, count);
}

// True when the n characters from column c are exactly `literal` (a piece cut short never is).
inline bool HasAt(std::string_view line, std::size_t column, std::string_view literal) {
  return SameText(CharactersFrom(line, column, literal.size()), literal);
}

// The text without blanks (byte 32) at either end; only blanks are removed.
inline std::string_view TrimBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

inline std::string_view TrimLeadingBlanks(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

inline std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

}  // namespace recipesort
