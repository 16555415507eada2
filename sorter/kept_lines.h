// With --keep-going: the lines of the recipe being gathered, kept as they were read, and the lines
// to be read once more after a recipe is set aside. This is the whole of the re-reading: a
// faulty recipe goes to REJECTS unchanged, and the lines read past it from the next header on
// are read again, numbered as they were the first time, before the rest of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/channels.h"

namespace recipesort {

class KeptLines {
 public:
  // The lines kept from now on are those from line `line_no` on; the ones kept before are let go.
  void StartAt(std::int64_t line_no) {
    count_ = 0;
    first_line_no_ = line_no;
  }
  // Keeps a copy of `line`. The strings are kept from recipe to recipe, so their room is reused.
  void Keep(std::string_view line) {
    if (count_ == kept_.size()) kept_.emplace_back();
    kept_[count_++].assign(line);
  }

  std::size_t Count() const { return count_; }
  const std::string& Line(std::size_t index) const { return kept_[index]; }
  // The line kept last, to which the rest of a line read in part is added; there must be one.
  std::string& Last() { return kept_[count_ - 1]; }
  // The number of the first line kept.
  std::int64_t FirstLineNo() const { return first_line_no_; }

  // The next line to be read again, if one waits; it is valid until ReadAgainFrom.
  LineOrEnd TakeLineAgain() {
    if (next_again_ == again_.size()) return {};
    return std::string_view(again_[next_again_++]);
  }

  // The kept lines from index `from` on are read again next, before any line still waiting to be
  // read again. Gives the number of the line before the first of them: the count to go on from.
  std::int64_t ReadAgainFrom(std::size_t from);

 private:
  std::vector<std::string> kept_;
  std::size_t count_ = 0;
  std::int64_t first_line_no_ = 0;
  std::vector<std::string> again_;
  std::size_t next_again_ = 0;
};

}  // namespace recipesort
