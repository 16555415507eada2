// With --keep-going: the lines of the recipe being gathered, kept as they were read, and the lines
// to be read once more after a recipe is set aside. This is the whole of the re-reading: a
// faulty recipe goes to REJECTS unchanged, and the lines read past it from the next header on
// are read again, numbered as they were the first time, before the rest of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "common/line_copy.h"
#include "platform/channels.h"

namespace recipesort {

// Lines held end to end in one buffer, with where each ends: keeping a line is one short copy
// and one end stored. The room is kept when the lines are cleared, so it is reused from recipe
// to recipe.
class StoredLines {
 public:
  // Room for a usual recipe is made at once. The text always has room, so that even an empty
  // line is a view of somewhere: a view of nothing reads as the end of the input.
  StoredLines();

  std::size_t Count() const { return count_; }
  // The line at `index`; valid until the next Add, AppendToLast or AddLinesOf.
  std::string_view Line(std::size_t index) const {
    const std::size_t start = StartOf(index);
    return {text_.get() + start, ends_[index] - start};
  }
  void Clear() {
    size_ = 0;
    count_ = 0;
  }

  // Adds a copy of `line`, which may not view these lines, after them.
  void Add(std::string_view line) {
    if (line.size() > text_capacity_ - size_ || count_ == ends_capacity_) [[unlikely]] {
      return MakeRoomAndAdd(line);
    }
    AddInRoom(line);
  }
  // Adds `tail` to the end of the line stored last; there must be one.
  void AppendToLast(std::string_view tail);
  // Adds the lines of `other` from index `from` on, after these.
  void AddLinesOf(const StoredLines& other, std::size_t from);

 private:
  std::size_t StartOf(std::size_t index) const { return index == 0 ? 0 : ends_[index - 1]; }
  // The line's end is stored before its bytes are copied, so that nothing is read again after
  // the copy and a long line's memcpy is the last step: Add saves no registers.
  void AddInRoom(std::string_view line) {
    const std::size_t start = size_;
    size_ = start + line.size();
    ends_[count_++] = size_;
    CopyLineBytes(text_.get() + start, line);
  }
  // Add where the room is too small: rare, and out of its way.
  [[gnu::cold]] void MakeRoomAndAdd(std::string_view line);

  std::unique_ptr<char[]> text_;
  std::size_t text_capacity_ = 0;
  std::size_t size_ = 0;
  std::unique_ptr<std::size_t[]> ends_;  // the end of each line in text_, in order
  std::size_t ends_capacity_ = 0;
  std::size_t count_ = 0;
};

class KeptLines {
 public:
  // The lines kept from now on are those from line `line_no` on; the ones kept before are let go.
  void StartAt(std::int64_t line_no) {
    kept_.Clear();
    first_line_no_ = line_no;
  }
  // Keeps a copy of `line`, which may not view the lines kept. Not inline: the read step that
  // calls it is inlined where lines are read, and a run without --keep-going never calls it.
  void Keep(std::string_view line);

  std::size_t Count() const { return kept_.Count(); }
  // The line kept at `index`; valid until the next Keep or StartAt.
  std::string_view Line(std::size_t index) const { return kept_.Line(index); }
  // The line kept last; there must be one.
  std::string_view Last() const { return kept_.Line(kept_.Count() - 1); }
  // Adds the rest of the line kept last, read in part, to it; there must be one.
  void AppendToLast(std::string_view rest) { kept_.AppendToLast(rest); }
  // The number of the first line kept.
  std::int64_t FirstLineNo() const { return first_line_no_; }

  // True while a line waits to be read again.
  bool LinesAgainWait() const { return next_again_ < again_.Count(); }
  // The next line to be read again, which must wait; it is valid until ReadAgainFrom.
  std::string_view TakeLineAgain() { return again_.Line(next_again_++); }

  // The kept lines from index `from` on are read again next, before any line still waiting to be
  // read again. Gives the number of the line before the first of them: the count to go on from.
  std::int64_t ReadAgainFrom(std::size_t from);

 private:
  StoredLines kept_;
  std::int64_t first_line_no_ = 0;
  StoredLines again_;
  std::size_t next_again_ = 0;
  // Where ReadAgainFrom gathers the lines to read again from kept_ and again_, then swapped with
  // again_: the room of both is reused.
  StoredLines spare_;
};

}  // namespace recipesort
