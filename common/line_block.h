// Lines gathered to be written out together, a recipe or an export record: one text holding every
// line followed by CR LF, so that storing a line is one copy and writing them all out is another.
// A std::string per line instead costs 13% more instructions on the 1M-line capture and 16% on
// the 50 MB archive (callgrind).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/line_copy.h"
#include "platform/channels.h"

namespace recipesort {

class LineBlock {
 public:
  // Room for `usual_bytes` bytes is set aside at once; more make it grow.
  explicit LineBlock(std::size_t usual_bytes = 0) { Reserve(usual_bytes); }

  std::size_t Count() const { return count_; }

  void Store(std::string_view line) {
    const std::size_t start = MakeRoom(line.size() + kLineEnd.size());
    char* const out = text_.get() + start;
    CopyLineBytes(out, line);
    std::memcpy(out + line.size(), kLineEnd.data(), kLineEnd.size());
    Added(start, line.size() + kLineEnd.size());
  }
  // Stores `head` followed by `tail` as one line.
  void Store(std::string_view head, std::string_view tail) {
    const std::size_t start = MakeRoom(head.size() + tail.size() + kLineEnd.size());
    char* const out = text_.get() + start;
    CopyLineBytes(out, head);
    CopyLineBytes(out + head.size(), tail);
    std::memcpy(out + head.size() + tail.size(), kLineEnd.data(), kLineEnd.size());
    Added(start, head.size() + tail.size() + kLineEnd.size());
  }
  // Stores `head` followed by the bytes that fill(out) writes from `out` on as one line: at most
  // `most_tail` bytes, and fill returns how many.
  template <typename TailFill>
  void Store(std::string_view head, std::size_t most_tail, TailFill&& fill) {
    const std::size_t start = MakeRoom(head.size() + most_tail + kLineEnd.size());
    char* const out = text_.get() + start;
    CopyLineBytes(out, head);
    const std::size_t tail_size = fill(out + head.size());
    std::memcpy(out + head.size() + tail_size, kLineEnd.data(), kLineEnd.size());
    Added(start, head.size() + tail_size + kLineEnd.size());
  }
  // Replaces the line stored last; there must be one.
  void ReplaceLast(std::string_view line) {
    size_ = last_start_;
    --count_;
    Store(line);
  }

  // The line stored last, without its CR LF; there must be one.
  std::string_view LastLine() const {
    return {text_.get() + last_start_, size_ - last_start_ - kLineEnd.size()};
  }

  // Every line with its CR LF, in order: the bytes that WriteLine of each line would write.
  std::string_view Text() const { return {text_.get(), size_}; }
  void Clear() {
    size_ = 0;
    count_ = 0;
    last_start_ = 0;
  }

 private:
  // Where the next `bytes` bytes go in text_, with room made for them.
  std::size_t MakeRoom(std::size_t bytes) {
    if (size_ + bytes > capacity_) [[unlikely]] {
      Reserve(size_ + bytes);
    }
    return size_;
  }
  // Notes the line of `bytes` bytes just put at `start`, after the others. The start is passed
  // in, not read again: the bytes just copied might, for all the compiler knows, have changed
  // the members.
  void Added(std::size_t start, std::size_t bytes) {
    last_start_ = start;
    size_ = start + bytes;
    ++count_;
  }
  void Reserve(std::size_t bytes) {
    if (bytes <= capacity_) return;
    const std::size_t capacity = std::max(bytes, 2 * capacity_);
    auto text = std::make_unique_for_overwrite<char[]>(capacity);
    if (size_ > 0) std::memcpy(text.get(), text_.get(), size_);
    text_ = std::move(text);
    capacity_ = capacity;
  }

  std::unique_ptr<char[]> text_;
  std::size_t capacity_ = 0;
  std::size_t size_ = 0;
  std::size_t count_ = 0;
  std::size_t last_start_ = 0;  // where the line stored last begins in text_
};

}  // namespace recipesort
