// Lines gathered to be written out together, a recipe or an export record: one text holding every
// line followed by CR LF, so that storing a line is one copy and writing them all out is another.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/channels.h"

namespace recipesort {

class LineBlock {
 public:
  // Room for `usual_lines` lines is set aside at once; more lines make it grow.
  explicit LineBlock(std::size_t usual_lines = 0) { line_ends_.reserve(usual_lines); }

  std::size_t Count() const { return line_ends_.size(); }
  // Line `index`, counted from 0, without its line end.
  std::string_view Line(std::size_t index) const {
    const std::size_t start = index == 0 ? 0 : line_ends_[index - 1];
    return std::string_view(text_).substr(start, line_ends_[index] - kLineEnd.size() - start);
  }

  void Store(std::string_view line) {
    text_.append(line);
    EndLine();
  }
  // Replaces the line stored last; there must be one.
  void ReplaceLast(std::string_view line) {
    text_.resize(line_ends_.size() == 1 ? 0 : line_ends_[line_ends_.size() - 2]);
    line_ends_.pop_back();
    Store(line);
  }

  // Every line with its CR LF, in order: the bytes that WriteLine of each line would write.
  std::string_view Text() const { return text_; }
  void Clear() {
    text_.clear();
    line_ends_.clear();
  }

 private:
  void EndLine() {
    for (const char byte : kLineEnd) text_.push_back(byte);
    line_ends_.push_back(text_.size());
  }

  std::string text_;
  std::vector<std::size_t> line_ends_;  // where the CR LF of each line ends in text_
};

}  // namespace recipesort
