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

std::optional<std::string> ReferenceReader::ReadLine() {
  if (exhausted_ || position_ == bytes_.size() || bytes_[position_] == kSub) return std::nullopt;
  std::string& line = line_;  // reused, so that a line costs one allocation: the copy returned
  line.clear();
  bool lf_just_appended = false;  // the byte taken last was an LF appended to this line
  for (;;) {
    if (position_ == bytes_.size()) {
      exhausted_ = true;
      return line;
    }
    const char byte = bytes_[position_++];
    if (first_line_end_decides_ && byte == kLf && !took_cr_ && !took_lf_) line_feed_ends_ = true;
    took_cr_ = took_cr_ || byte == kCr;
    took_lf_ = took_lf_ || byte == kLf;
    if (byte == kCr && lf_just_appended) {
      line.push_back(kCr);
      lf_just_appended = false;
      continue;
    }
    if (byte == kCr) {
      if (position_ < bytes_.size() && bytes_[position_] == kLf) {
        ++position_;
        took_lf_ = true;
      }
      return line;
    }
    if (byte == kSub) {
      exhausted_ = true;
      return line;
    }
    if (byte == kLf && line_feed_ends_) return line;  // as if a CR stood before it
    lf_just_appended = byte == kLf;
    if (byte != kNul) line.push_back(byte);
  }
}

bool ReferenceReader::AtEndOfFile() {
  if (exhausted_ || position_ == bytes_.size()) return true;
  if (bytes_[position_] != kSub) return false;
  exhausted_ = true;
  return true;
}

ReferenceLines ReadLinesByRules(std::string_view bytes, bool first_line_end_decides) {
  ReferenceReader reader(bytes, first_line_end_decides);
  ReferenceLines result;
  // About one line for each CR: room for them at once.
  const auto lines = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), kCr)) + 1;
  result.lines.reserve(lines);
  result.line_ends_taken.reserve(lines);
  std::optional<std::string> line = reader.ReadLine();
  if (!line) {
    result.past_end = true;
    return result;
  }
  const auto taken = [&reader] {
    return LineEndsTaken{reader.TookCarriageReturn(), reader.TookLineFeed()};
  };
  result.lines.push_back(std::move(*line));
  result.line_ends_taken.push_back(taken());
  while (!reader.AtEndOfFile()) {
    result.lines.push_back(*reader.ReadLine());
    result.line_ends_taken.push_back(taken());
  }
  result.line_feed_ends = reader.EndsLinesAtLineFeed();
  return result;
}

}  // namespace recipesort::fuzz
