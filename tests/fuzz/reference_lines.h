// A plain model of the file layer's line rules, one byte at a time, for the fuzz targets to hold
// the buffered reader against: CR ends a line (with an LF right after it) unless it follows an LF
// just appended; LF stays in the line; byte 0 is dropped; SUB ends the content; the end test
// looks ahead without taking anything. Read as the capture is, a file whose first CR or LF is an
// LF ends a line at every LF that follows no CR.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace recipesort::fuzz {

class ReferenceReader {
 public:
  explicit ReferenceReader(std::string_view bytes, bool first_line_end_decides = false)
      : bytes_(bytes), first_line_end_decides_(first_line_end_decides) {}

  // Writes the next line's bytes at `out`, which has room for every byte not yet read, and gives
  // their number; nothing when the read would stop with "Input past end of file".
  std::optional<std::size_t> ReadLineTo(char* out);
  // True when nothing is left (physical end or SUB next).
  bool AtEndOfFile();
  // Whether a CR, and an LF, were among the bytes taken so far (not those only looked at).
  bool TookCarriageReturn() const { return took_cr_; }
  bool TookLineFeed() const { return took_lf_; }
  // Whether the first CR or LF taken was an LF of a file read as the capture is.
  bool EndsLinesAtLineFeed() const { return line_feed_ends_; }
  // Where the next read begins, as an offset into the bytes.
  std::size_t Position() const { return position_; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
  bool exhausted_ = false;
  bool took_cr_ = false;
  bool took_lf_ = false;
  bool first_line_end_decides_;
  bool line_feed_ends_ = false;
};

// What a read loop of the passes gets from `bytes`: the first line read unconditionally, then
// one more line while the end test is false. `past_end` is set when the very first read stops.
// After each line: whether a CR and an LF had been taken by then.
struct LineEndsTaken {
  bool carriage_return = false;
  bool line_feed = false;
  friend bool operator==(const LineEndsTaken&, const LineEndsTaken&) = default;
};
struct ReferenceLines {
  std::vector<std::string_view> lines;  // into `text`, which holds every line's bytes in turn
  std::vector<std::size_t> starts;      // where each line begins in the bytes read
  std::vector<LineEndsTaken> line_ends_taken;
  bool past_end = false;
  bool line_feed_ends = false;  // as EndsLinesAtLineFeed after the last line
  std::unique_ptr<char[]> text;
};
ReferenceLines ReadLinesByRules(std::string_view bytes, bool first_line_end_decides = false);
// For `first_line_end_decides`: the file is read as the capture is.
inline constexpr bool kAsTheCapture = true;

}  // namespace recipesort::fuzz
