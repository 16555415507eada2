// The byte-at-a-time model of the line rules.
#include "tests/fuzz/reference_lines.h"

#include <algorithm>

namespace recipesort::fuzz {
namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
constexpr char kNul = '\0';
constexpr char kSub = '\x1a';

}  // namespace

bool ReferenceReader::SubEndsContent(std::size_t at) const {
  if (!as_the_capture_) return true;
  for (std::size_t after = at + 1; after < bytes_.size(); ++after) {
    const char byte = bytes_[after];
    if (byte != kSub && byte != kCr && byte != kLf && byte != ' ' && byte != kNul) return false;
  }
  return true;
}

std::optional<std::size_t> ReferenceReader::ReadLineTo(char* out) {
  if (AtEndOfFile()) return std::nullopt;
  std::size_t length = 0;
  bool lf_just_appended = false;  // the byte taken last was an LF appended to this line
  for (;;) {
    if (position_ == bytes_.size()) {
      exhausted_ = true;
      return length;
    }
    const char byte = bytes_[position_++];
    took_cr_ = took_cr_ || byte == kCr;
    took_lf_ = took_lf_ || byte == kLf;
    if (byte == kCr && lf_just_appended) {
      out[length++] = kCr;
      lf_just_appended = false;
      continue;
    }
    if (byte == kCr) {
      if (position_ < bytes_.size() && bytes_[position_] == kLf) {
        ++position_;
        took_lf_ = true;
      }
      return length;
    }
    if (byte == kSub && SubEndsContent(position_ - 1)) {
      exhausted_ = true;
      return length;
    }
    if (byte == kSub) {
      ++subs_dropped_;
      lf_just_appended = false;
      continue;
    }
    if (byte == kLf && as_the_capture_) {  // as if a CR stood before it
      lone_line_feed_ = true;
      return length;
    }
    lf_just_appended = byte == kLf;
    if (byte != kNul) out[length++] = byte;
  }
}

bool ReferenceReader::AtEndOfFile() {
  if (exhausted_ || position_ == bytes_.size()) return true;
  if (bytes_[position_] != kSub || !SubEndsContent(position_)) return false;
  exhausted_ = true;
  return true;
}

ReferenceLines ReadLinesByRules(std::string_view bytes, bool as_the_capture) {
  ReferenceReader reader(bytes, as_the_capture);
  ReferenceLines result;
  // A line is never longer than the bytes it is read from, so the lines fit in as many bytes,
  // and their views stay valid as more are read.
  result.text = std::make_unique_for_overwrite<char[]>(bytes.size() + 1);
  char* out = result.text.get();
  // About one line for each CR: room for them at once.
  const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), kCr)) + 1;
  result.lines.reserve(lines);
  result.line_ends_taken.reserve(lines);
  result.starts.reserve(lines);
  const auto take = [&](std::size_t start, std::size_t length) {
    result.starts.push_back(start);
    result.lines.emplace_back(out, length);
    out += length;
    result.line_ends_taken.push_back(
        LineEndsTaken{reader.TookCarriageReturn(), reader.TookLineFeed()});
  };
  const std::optional<std::size_t> first = reader.ReadLineTo(out);
  if (!first) {
    result.past_end = true;
    return result;
  }
  take(0, *first);
  while (!reader.AtEndOfFile()) {
    const std::size_t start = reader.Position();
    take(start, *reader.ReadLineTo(out));
  }
  result.lone_line_feed = reader.EndedALineAtLoneLineFeed();
  result.took_cr = reader.TookCarriageReturn();
  result.subs_dropped = reader.SubsDropped();
  return result;
}

}  // namespace recipesort::fuzz
