// Small helpers for the byte-exact line tests that every pass makes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace recipesort {

// True when `piece` is exactly `literal`: one memcmp of a length known where the test is made.
inline bool SameText(std::string_view piece, std::string_view literal) {
  return piece.size() == literal.size() &&
         (literal.empty() || std::memcmp(piece.data(), literal.data(), literal.size()) == 0);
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

// The number of bytes equal to `byte` that the text begins with, found eight bytes at a time:
// the line tests of both passes look past the indent of every line, and most indents are
// shorter than eight. A byte loop instead costs 0.9% more instructions on the 1M-line capture
// and 3.3% on the 50 MB archive (callgrind).
inline std::size_t LeadingRun(std::string_view text, char byte) {
  constexpr std::size_t kWordBytes = sizeof(std::uint64_t);
  const std::uint64_t run = std::uint64_t{0x0101010101010101} * static_cast<unsigned char>(byte);
  std::size_t count = 0;
  for (; count + kWordBytes <= text.size(); count += kWordBytes) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + count, kWordBytes);
    const std::uint64_t differs = word ^ run;
    if (differs == 0) continue;
    const int bits = std::endian::native == std::endian::little ? std::countr_zero(differs)
                                                                : std::countl_zero(differs);
    return count + static_cast<std::size_t>(bits) / 8;
  }
  while (count < text.size() && text[count] == byte) ++count;
  return count;
}

// True when one of the eight bytes from `from` on is `byte`, all eight looked at in one word.
inline bool EightBytesHold(const char* from, char byte) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHighBits = 0x8080808080808080;
  std::uint64_t word = 0;
  std::memcpy(&word, from, sizeof word);
  // The bytes equal to `byte` are the zero bytes of `differs`. Subtracting one from every byte
  // sets the high bit of the lowest zero byte, where ~differs keeps it, and of no byte when
  // there is no zero byte: the bytes below the lowest zero byte borrow nothing.
  const std::uint64_t differs = word ^ (kOnes * static_cast<unsigned char>(byte));
  return ((differs - kOnes) & ~differs & kHighBits) != 0;
}

// The number of blanks (byte 32) that the text begins with.
inline std::size_t LeadingBlanks(std::string_view text) {
  return LeadingRun(text, ' ');
}

inline std::string_view TrimLeadingBlanks(std::string_view text) {
  return text.substr(LeadingBlanks(text));
}

inline std::string_view TrimTrailingBlanks(std::string_view text) {
  const std::size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

}  // namespace recipesort
