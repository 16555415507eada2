// The room of the kept lines, and the lines read again after a set-aside recipe.
#include "sorter/kept_lines.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace recipesort {

namespace {

// Gives `room` a capacity of at least `wanted` items, twice the last one at least, keeping its
// first `used` items.
template <typename Item>
void Enlarge(std::unique_ptr<Item[]>& room, std::size_t& capacity, std::size_t used,
             std::size_t wanted) {
  if (wanted <= capacity) return;
  const std::size_t enlarged = std::max(wanted, 2 * capacity);
  auto bigger = std::make_unique_for_overwrite<Item[]>(enlarged);
  if (used > 0) std::memcpy(bigger.get(), room.get(), used * sizeof(Item));
  room = std::move(bigger);
  capacity = enlarged;
}

// The room made at once: the bytes and the lines of a usual recipe and the lines read past it.
constexpr std::size_t kUsualBytes = std::size_t{16} * 1024;
constexpr std::size_t kUsualLines = 256;

}  // namespace

StoredLines::StoredLines() {
  Enlarge(text_, text_capacity_, 0, kUsualBytes);
  Enlarge(ends_, ends_capacity_, 0, kUsualLines);
}

void StoredLines::MakeRoomAndAdd(std::string_view line) {
  Enlarge(text_, text_capacity_, size_, size_ + line.size());
  Enlarge(ends_, ends_capacity_, count_, count_ + 1);
  AddInRoom(line);
}

void StoredLines::AppendToLast(std::string_view tail) {
  Enlarge(text_, text_capacity_, size_, size_ + tail.size());
  if (!tail.empty()) std::memcpy(text_.get() + size_, tail.data(), tail.size());
  size_ += tail.size();
  ends_[count_ - 1] = size_;
}

void StoredLines::AddLinesOf(const StoredLines& other, std::size_t from) {
  if (from >= other.count_) return;
  const std::size_t start = other.StartOf(from);
  const std::size_t bytes = other.size_ - start;
  Enlarge(text_, text_capacity_, size_, size_ + bytes);
  Enlarge(ends_, ends_capacity_, count_, count_ + other.count_ - from);
  if (bytes > 0) std::memcpy(text_.get() + size_, other.text_.get() + start, bytes);
  for (std::size_t index = from; index < other.count_; ++index) {
    ends_[count_++] = size_ + other.ends_[index] - start;
  }
  size_ += bytes;
}

void KeptLines::Keep(std::string_view line) {
  kept_.Add(line);
}

std::int64_t KeptLines::ReadAgainFrom(std::size_t from) {
  spare_.Clear();
  spare_.AddLinesOf(kept_, from);
  spare_.AddLinesOf(again_, next_again_);
  std::swap(again_, spare_);
  next_again_ = 0;
  return first_line_no_ + static_cast<std::int64_t>(from) - 1;
}

}  // namespace recipesort
