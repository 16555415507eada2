// Tests of the line block: every line comes back as stored, whatever its length, since short
// lines are copied in pieces of a fixed size and the others in one copy.
#include "common/line_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recipesort {
namespace {

// A line of `length` bytes that differ from their neighbours, so that a piece copied to the
// wrong place or a byte left out shows.
std::string NumberedLine(std::size_t length, char first) {
  std::string line;
  for (std::size_t index = 0; index < length; ++index) {
    line.push_back(static_cast<char>(static_cast<std::size_t>(first) + index % 61));
  }
  return line;
}

// Every length from empty to past the longest piece, each between two other lines, and in a
// block that starts too small and grows on the way.
TEST(LineBlock, StoresEveryLengthAsOneLineFollowedByCrLf) {
  for (std::size_t length = 0; length <= 300; ++length) {
    for (const std::size_t usual_bytes : {std::size_t{0}, std::size_t{1000}}) {
      LineBlock block(usual_bytes);
      const std::string line = NumberedLine(length, 'A');
      block.Store("before");
      block.Store(line);
      EXPECT_EQ(block.LastLine(), line) << "length " << length;
      block.Store("after");
      EXPECT_EQ(block.Text(), "before\r\n" + line + "\r\nafter\r\n") << "length " << length;
      EXPECT_EQ(block.Count(), 3U);
    }
  }
}

// A head and a tail make one line, each of any length.
TEST(LineBlock, StoresAHeadAndATailAsOneLine) {
  for (std::size_t head_length = 0; head_length <= 70; head_length += 7) {
    for (std::size_t tail_length = 0; tail_length <= 140; ++tail_length) {
      LineBlock block;
      const std::string head = NumberedLine(head_length, 'a');
      const std::string tail = NumberedLine(tail_length, '0');
      block.Store(head, tail);
      EXPECT_EQ(block.Text(), head + tail + "\r\n")
          << "head " << head_length << ", tail " << tail_length;
      EXPECT_EQ(block.LastLine(), head + tail);
    }
  }
}

// A tail written in place may use less of the room made for it: the line ends where it ends, and
// the next line follows it.
TEST(LineBlock, StoresAHeadAndATailWrittenInItsRoom) {
  for (std::size_t room = 0; room <= 140; room += 7) {
    for (const std::size_t written : {std::size_t{0}, room / 2, room}) {
      LineBlock block;
      const std::string tail = NumberedLine(written, '0');
      block.Store("Keywords: ", room, [&](char* out) {
        tail.copy(out, tail.size());
        return tail.size();
      });
      block.Store("after");
      EXPECT_EQ(block.Text(), "Keywords: " + tail + "\r\nafter\r\n")
          << "room " << room << ", written " << written;
      EXPECT_EQ(block.Count(), 2U);
    }
  }
}

// Replacing the last line, longer or shorter, leaves the lines before it as they were.
TEST(LineBlock, ReplacesTheLastLineWhateverItsLength) {
  const std::vector<std::size_t> lengths = {0, 1, 15, 16, 32, 33, 64, 65, 128, 129, 200};
  for (const std::size_t stored : lengths) {
    for (const std::size_t replacement : lengths) {
      LineBlock block(8);
      block.Store("first");
      block.Store(NumberedLine(stored, 'k'));
      block.ReplaceLast(NumberedLine(replacement, 'r'));
      EXPECT_EQ(block.Text(), "first\r\n" + NumberedLine(replacement, 'r') + "\r\n")
          << stored << " replaced by " << replacement;
      EXPECT_EQ(block.Count(), 2U);
    }
  }
}

}  // namespace
}  // namespace recipesort
