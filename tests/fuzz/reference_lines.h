// A plain model of the file layer's line rules, one byte at a time, for the fuzz targets to hold
// the buffered reader against: CR ends a line (with an LF right after it) unless it follows an LF
// just appended; LF stays in the line; byte 0 is dropped; SUB ends the content; the end test
// looks ahead without taking anything. Read as the capture is, every LF that follows no CR ends a
// line, and a SUB ends the content only when nothing but SUB, CR, LF, blank and NUL comes after
// it; any other SUB is dropped as byte 0 is.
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
  explicit ReferenceReader(std::string_view bytes, bool as_the_capture = false)
      : bytes_(bytes), as_the_capture_(as_the_capture) {}

  // Writes the next line's bytes at `out`, which has room for every byte not yet read, and gives
  // their number; nothing when the read would stop with "Input past end of file".
  std::optional<std::size_t> ReadLineTo(char* out);
  // True when nothing is left (physical end or next a SUB that ends the content).
  bool AtEndOfFile();
  // Whether a CR, and an LF, were among the bytes taken so far (not those only looked at).
  bool TookCarriageReturn() const { return took_cr_; }
  bool TookLineFeed() const { return took_lf_; }
  // Whether an LF that followed no CR ended a line of a file read as the capture is.
  bool EndedALineAtLoneLineFeed() const { return lone_line_feed_; }
  // The SUB bytes dropped so far.
  std::size_t SubsDropped() const { return subs_dropped_; }
  // Where the next read begins, as an offset into the bytes.
  std::size_t Position() const { return position_; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
  bool exhausted_ = false;
  bool took_cr_ = false;
  bool took_lf_ = false;
  bool as_the_capture_;
  bool lone_line_feed_ = false;
  std::size_t subs_dropped_ = 0;

  // True when the SUB at `at` ends the content.
  bool SubEndsContent(std::size_t at) const;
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
  bool lone_line_feed = false;   // as EndedALineAtLoneLineFeed after the last line
  bool took_cr = false;          // as TookCarriageReturn after the last line
  std::size_t subs_dropped = 0;  // as SubsDropped after the last line
  std::unique_ptr<char[]> text;
};
ReferenceLines ReadLinesByRules(std::string_view bytes, bool as_the_capture = false);
// For `as_the_capture`: the file is read as the capture is.
inline constexpr bool kAsTheCapture = true;

}  // namespace recipesort::fuzz
