// UTF-8 text by characters.
#include "export/utf8.h"

namespace recipesort {
namespace {

// Walks text by UTF-8 sequences, with Utf8SequenceLength as the shared test: its 0 means that the
// byte at that offset begins nothing valid. IsMultiByteUtf8 turns down the whole text at such a
// byte, while the mending, decoding and column code counts it as one character and moves on by one
// byte. CharacterCount and CutAtCharacterEnd look at continuation bits alone, so their answers
// match the others' only on valid UTF-8. Returned views point into the caller's text and must not
// outlive it.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The byte offset of character `column` (from 1), or the text's size when it is shorter.
std::size_t OffsetOfColumn(std::string_view text, std::size_t column) {
  std::size_t at = 0;
  for (std::size_t seen = 1; seen < column && at < text.size(); ++seen) {
    const std::size_t length = Utf8SequenceLength(text, at);
    at += length == 0 ? 1 : length;
  }
  return at < text.size() ? at : text.size();
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  // Reads without a bounds check, so `at` must be below the text's size.
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  char32_t value = 0;
  // C0 and C1 could begin only overlong two-byte forms, so the overlong test below needs only
  // lengths 3 and 4.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07u;
  } else {
    return 0;
  }
  // Must come before the loop, which would otherwise read past the end of a cut sequence.
  if (at + length > text.size()) return 0;
  for (std::size_t index = 1; index < length; ++index) {
    if (!IsContinuation(byte(at + index))) return 0;
    value = (value << 6) | (byte(at + index) & 0x3Fu);
  }
  // E0 80 AF, for example, gathers to 0x2F, which is below 0x800 and so is refused.
  const bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  if (overlong || surrogate || value > 0x10FFFF) return 0;
  return length;
}

bool IsMultiByteUtf8(std::string_view text) {
  bool multi_byte = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) return false;
    multi_byte = multi_byte || length > 1;
    at += length;
  }
  return multi_byte;
}

std::string MendUtf8(std::string_view text) {
  std::string mended;
  mended.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, at);
    if (length == 0) {
      mended += kReplacementCharacter;
      // Only one byte is skipped, so a valid character right after a broken one survives: E2 82 41
      // becomes two U+FFFD and "A".
      ++at;
    } else {
      mended.append(text.substr(at, length));
      at += length;
    }
  }
  return mended;
}

std::string_view CharacterColumns(std::string_view text, std::size_t column, std::size_t count) {
  if (column == 0) return {};
  const std::size_t start = OffsetOfColumn(text, column);
  // Handled apart because npos + 1 wraps to 0, which would give an empty view.
  if (count == std::string_view::npos) return text.substr(start);
  const std::size_t end = start + OffsetOfColumn(text.substr(start), count + 1);
  return text.substr(start, end - start);
}

std::size_t CharacterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) count += IsContinuation(static_cast<unsigned char>(byte)) ? 0u : 1u;
  return count;
}

std::string_view CutAtCharacterEnd(std::string_view text, std::size_t max_bytes) {
  if (text.size() <= max_bytes) return text;
  // The byte at `end` is the first one left out; while it is a continuation byte, the cut would
  // split a character.
  std::size_t end = max_bytes;
  while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
  return text.substr(0, end);
}

char32_t DecodeCodePoint(std::string_view text, std::size_t at, std::size_t& length) {
  length = Utf8SequenceLength(text, at);
  if (length == 0) {
    length = 1;
    return U'\uFFFD';
  }
  const auto lead = static_cast<unsigned char>(text[at]);
  if (length == 1) return lead;
  // The shift leaves the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07 for 4.
  char32_t value = lead & (0x7Fu >> length);
  for (std::size_t index = 1; index < length; ++index) {
    value = (value << 6) | (static_cast<unsigned char>(text[at + index]) & 0x3Fu);
  }
  return value;
}

}  // namespace recipesort
