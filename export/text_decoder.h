// A recipe's bytes as UTF-8 text: read in the code page that the run names (code page 437, the
// BBS era's, unless told otherwise), or as UTF-8 when the recipe is valid UTF-8 with at least one
// multi-byte sequence. Control bytes other than TAB are dropped; DC4, Meal-Master's paragraph
// mark, ends a paragraph.
#pragma once

#include <iconv.h>

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recipesort {

inline constexpr std::string_view kDefaultCharset = "CP437";

class TextDecoder {
 public:
  // A decoder from `charset` (any name that iconv knows: latin1, cp850, cp1252, utf-8, ...);
  // none when iconv does not know it.
  static std::optional<TextDecoder> Open(std::string_view charset = kDefaultCharset);

  TextDecoder(TextDecoder&& other) noexcept;
  TextDecoder& operator=(TextDecoder&& other) noexcept;
  TextDecoder(const TextDecoder&) = delete;
  TextDecoder& operator=(const TextDecoder&) = delete;
  ~TextDecoder();

  // The recipe's lines as UTF-8, with the control bytes dropped. A line that holds DC4 is cut
  // after it, and an empty line stands in its place, so that the paragraph ends there.
  std::vector<std::string> DecodeLines(std::span<const std::string> lines);

  // One text in the charset (no recipe's UTF-8 test): a capture's name, say.
  std::string Decode(std::string_view bytes);

 private:
  explicit TextDecoder(iconv_t converter) : converter_(converter) {}
  void AppendDecoded(std::string_view bytes, bool as_utf8, std::string& out);

  iconv_t converter_;
};

}  // namespace recipesort
