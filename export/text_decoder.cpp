// A recipe's bytes as UTF-8 text, through iconv.
#include "export/text_decoder.h"

#include <cerrno>
#include <string>

#include "export/utf8.h"

namespace recipesort {
namespace {

constexpr char kTab = '\t';
constexpr char kParagraphMark = '\x14';  // DC4
constexpr char kDelete = '\x7F';
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);  // NOLINT: iconv's own error value

// The cast matters where char is signed: bytes from 128 up would be negative there and count as
// below 0x20.
bool IsDroppedControl(char byte) {
  return (static_cast<unsigned char>(byte) < 0x20 && byte != kTab) || byte == kDelete;
}

// The C1 controls U+0080 to U+009F, which single-byte code pages such as latin1 give for bytes
// 128 to 159, are dropped as the C0 controls are.
void DropC1Controls(std::string& text) {
  // The text is closed up in place; `kept` never passes `at`, so no byte is overwritten before it
  // is read.
  std::size_t kept = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    // In UTF-8 these controls are the byte 0xC2 and then 0x80 to 0x9F; U+00A0 and later signs also
    // begin with 0xC2 and stay.
    const bool c1 = byte == 0xC2 && at + 1 < text.size() &&
                    static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[at + 1]) <= 0x9F;
    if (c1) {
      ++at;
      continue;
    }
    text[kept++] = text[at];
  }
  text.resize(kept);
}

}  // namespace

std::optional<TextDecoder> TextDecoder::Open(std::string_view charset) {
  // iconv_open needs a NUL at the end of the name, which a string_view does not promise.
  const std::string name(charset);
  const iconv_t converter = iconv_open("UTF-8", name.c_str());
  if (converter == kNoConverter) return std::nullopt;
  return TextDecoder(converter);
}

TextDecoder::TextDecoder(TextDecoder&& other) noexcept : converter_(other.converter_) {
  // Only one object may own the converter, or both destructors would close it.
  other.converter_ = kNoConverter;
}

TextDecoder& TextDecoder::operator=(TextDecoder&& other) noexcept {
  // Without this test a move to itself would close the converter it goes on to hold.
  if (this != &other) {
    if (converter_ != kNoConverter) iconv_close(converter_);
    converter_ = other.converter_;
    other.converter_ = kNoConverter;
  }
  return *this;
}

TextDecoder::~TextDecoder() {
  if (converter_ != kNoConverter) iconv_close(converter_);
}

void TextDecoder::AppendDecoded(std::string_view bytes, bool as_utf8, std::string& out) {
  std::string kept;
  kept.reserve(bytes.size());
  for (const char byte : bytes) {
    if (!IsDroppedControl(byte)) kept += byte;
  }
  if (as_utf8) {
    out += kept;
    return;
  }
  // Puts the converter back in its first state, so that nothing carries over from the text before.
  iconv(converter_, nullptr, nullptr, nullptr, nullptr);
  char* in = kept.data();
  std::size_t in_left = kept.size();
  while (in_left > 0) {
    char buffer[1024];
    char* next = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = iconv(converter_, &in, &in_left, &next, &out_left);
    // Taken before the error is looked at, as iconv may have converted good bytes ahead of a bad
    // one. E2BIG only means that the buffer is full, and the next pass goes on.
    out.append(buffer, static_cast<std::size_t>(next - buffer));
    if (result == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte the code page does not define, or a sequence cut short: U+FFFD, and on after it.
      out += kReplacementCharacter;
      ++in;
      --in_left;
      iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    }
  }
  // This goes through all of `out`, not just the new part; the callers here each pass an empty
  // string.
  DropC1Controls(out);
}

std::vector<std::string> TextDecoder::DecodeLines(std::span<const std::string> lines) {
  std::string joined;
  for (const std::string& line : lines) joined += line;
  // Decided once for all lines together, so that one recipe is not read in two encodings.
  const bool as_utf8 = IsMultiByteUtf8(joined);
  std::vector<std::string> decoded;
  decoded.reserve(lines.size());
  for (const std::string& line : lines) {
    std::string_view rest = line;
    // The split comes before decoding, which would drop the mark as a control. "one", mark, "two"
    // gives "one", an empty line and "two", so the result can have more lines than the input.
    for (std::size_t mark = rest.find(kParagraphMark); mark != std::string_view::npos;
         mark = rest.find(kParagraphMark)) {
      decoded.emplace_back();
      AppendDecoded(rest.substr(0, mark), as_utf8, decoded.back());
      decoded.emplace_back();
      rest.remove_prefix(mark + 1);
    }
    decoded.emplace_back();
    AppendDecoded(rest, as_utf8, decoded.back());
  }
  return decoded;
}

// Does not split at paragraph marks; they are dropped like other controls.
std::string TextDecoder::Decode(std::string_view bytes) {
  std::string decoded;
  AppendDecoded(bytes, IsMultiByteUtf8(bytes), decoded);
  return decoded;
}

}  // namespace recipesort
