// UTF-8 text by characters: columns counted in characters, the cut of a text at a character's
// end, the check that bytes are UTF-8, and the mending of bytes that are not.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace recipesort {

// The length of the UTF-8 sequence that begins at `at`, or 0 when none begins there (a stray
// continuation byte, an overlong form, a surrogate, a value past U+10FFFF, a cut sequence).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at);

// True when the bytes are UTF-8 and hold at least one sequence of more than one byte: text that
// was written in UTF-8, not in a single-byte code page.
bool IsMultiByteUtf8(std::string_view text);

// The text with each byte that begins no UTF-8 sequence replaced by U+FFFD.
std::string MendUtf8(std::string_view text);

// The characters from column `column` (counted from 1) to the end, or `count` of them; empty when
// the text is shorter. The text must be UTF-8.
std::string_view CharacterColumns(std::string_view text, std::size_t column,
                                  std::size_t count = std::string_view::npos);

// The number of characters of a UTF-8 text.
std::size_t CharacterCount(std::string_view text);

// The longest start of the text of at most `max_bytes` bytes that ends at a character's end.
std::string_view CutAtCharacterEnd(std::string_view text, std::size_t max_bytes);

// The code point of the sequence at `at` (which must be one), and its length in `length`.
char32_t DecodeCodePoint(std::string_view text, std::size_t at, std::size_t& length);

}  // namespace recipesort
