// The keep-going re-reading: which kept lines are read again, in which order, and the line count
// that the read step goes on from.
#include "sorter/kept_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace recipesort {
namespace {

std::vector<std::string> ReadAllAgain(KeptLines& kept) {
  std::vector<std::string> lines;
  while (const LineOrEnd line = kept.TakeLineAgain()) lines.emplace_back(*line);
  return lines;
}

void KeepAll(KeptLines& kept, std::int64_t first_line_no, const std::vector<std::string>& lines) {
  kept.StartAt(first_line_no);
  for (const std::string& line : lines) kept.Keep(line);
}

TEST(KeptLinesTest, KeepsTheLinesFromTheLastStartOnly) {
  KeptLines kept;
  KeepAll(kept, 1, {"old", "lines", "let go"});
  KeepAll(kept, 7, {"head", "body"});
  ASSERT_EQ(kept.Count(), 2U);
  EXPECT_EQ(kept.Line(0), "head");
  EXPECT_EQ(kept.Last(), "body");
  EXPECT_EQ(kept.FirstLineNo(), 7);
  EXPECT_FALSE(kept.TakeLineAgain());  // nothing to read again until asked
}

TEST(KeptLinesTest, ReadsAgainFromTheIndexNumberedAsBefore) {
  struct Case {
    const char* what;
    std::size_t from;
    std::int64_t line_no_before;  // the count to go on from: the line before the first again
    std::vector<std::string> again;
  };
  const Case cases[] = {
      {"from the header after the first line", 1, 10, {"second", "third"}},
      {"all of them", 0, 9, {"first", "second", "third"}},
      {"none of them", 3, 12, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KeptLines kept;
    KeepAll(kept, 10, {"first", "second", "third"});
    EXPECT_EQ(kept.ReadAgainFrom(c.from), c.line_no_before);
    EXPECT_EQ(ReadAllAgain(kept), c.again);
  }
}

// A recipe set aside among lines that are themselves read again: its later lines come first,
// then the lines still waiting from before.
TEST(KeptLinesTest, LinesReadAgainComeBeforeThoseStillWaiting) {
  KeptLines kept;
  KeepAll(kept, 1, {"a", "b", "c", "d"});
  kept.ReadAgainFrom(0);
  ASSERT_EQ(*kept.TakeLineAgain(), "a");
  ASSERT_EQ(*kept.TakeLineAgain(), "b");
  KeepAll(kept, 1, {"a", "b"});  // what the read step kept of them
  EXPECT_EQ(kept.ReadAgainFrom(1), 1);
  EXPECT_EQ(ReadAllAgain(kept), (std::vector<std::string>{"b", "c", "d"}));
}

}  // namespace
}  // namespace recipesort
