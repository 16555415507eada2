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
  while (kept.LinesAgainWait()) lines.emplace_back(kept.TakeLineAgain());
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
  EXPECT_FALSE(kept.LinesAgainWait());  // nothing to read again until asked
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
  ASSERT_EQ(kept.TakeLineAgain(), "a");
  ASSERT_EQ(kept.TakeLineAgain(), "b");
  KeepAll(kept, 1, {"a", "b"});  // what the read step kept of them
  EXPECT_EQ(kept.ReadAgainFrom(1), 1);
  EXPECT_EQ(ReadAllAgain(kept), (std::vector<std::string>{"b", "c", "d"}));
}

// Lines of every length the copy treats apart (none, short, each size of piece and its edges,
// long), kept for one recipe and then, in the other order, for the next in the same room.
TEST(KeptLinesTest, KeepsLinesOfEveryLengthFromRecipeToRecipe) {
  std::vector<std::string> lines;
  for (const int length : {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 129, 5000}) {
    lines.push_back(
        std::string(static_cast<std::size_t>(length), static_cast<char>('a' + lines.size())));
  }
  KeptLines kept;
  KeepAll(kept, 1, lines);
  ASSERT_EQ(kept.Count(), lines.size());
  for (std::size_t index = 0; index < lines.size(); ++index)
    EXPECT_EQ(kept.Line(index), lines[index]);

  const std::vector<std::string> reversed(lines.rbegin(), lines.rend());
  KeepAll(kept, 40, reversed);
  ASSERT_EQ(kept.Count(), reversed.size());
  for (std::size_t index = 0; index < reversed.size(); ++index) {
    EXPECT_EQ(kept.Line(index), reversed[index]);
  }
  EXPECT_EQ(kept.ReadAgainFrom(0), 39);
  EXPECT_EQ(ReadAllAgain(kept), reversed);
}

// An empty line is a line, read again too: no view of nothing, which reads as the input's end,
// even when nothing but empty lines has been kept.
TEST(KeptLinesTest, EmptyLinesAreLinesWhenReadAgain) {
  KeptLines kept;
  KeepAll(kept, 3, {"", ""});
  EXPECT_NE(kept.Line(0).data(), nullptr);
  EXPECT_EQ(kept.ReadAgainFrom(0), 2);
  for (int again = 0; again < 2; ++again) {
    ASSERT_TRUE(kept.LinesAgainWait());
    const std::string_view line = kept.TakeLineAgain();
    EXPECT_TRUE(line.empty());
    EXPECT_NE(line.data(), nullptr);
  }
  EXPECT_FALSE(kept.LinesAgainWait());
}

// The rest of a line read in part is added to the line kept last: the lines before it stay as
// they were, the lines kept after it follow it, and it is read again whole.
TEST(KeptLinesTest, TheRestOfTheLastLineIsAddedToIt) {
  for (const std::size_t rest_length : {std::size_t{3}, std::size_t{100'000}}) {
    SCOPED_TRACE(rest_length);
    const std::string rest = " Export-" + std::string(rest_length, 'x');
    KeptLines kept;
    KeepAll(kept, 5, {"chatter", "-Begin Recipe"});
    kept.AppendToLast(rest);
    kept.Keep("Title: soup");
    EXPECT_EQ(kept.Line(0), "chatter");
    EXPECT_EQ(kept.Line(1), "-Begin Recipe" + rest);
    EXPECT_EQ(kept.Last(), "Title: soup");
    EXPECT_EQ(kept.ReadAgainFrom(1), 5);
    EXPECT_EQ(ReadAllAgain(kept),
              (std::vector<std::string>{"-Begin Recipe" + rest, "Title: soup"}));
  }
}

// As the read step does it: each line read again is kept again, and a recipe set aside among
// them sends its later lines round once more, longer lines among them than the room has held.
TEST(KeptLinesTest, LinesReadAgainAreKeptAndMayBeReadAgainOnceMore) {
  const std::string long_line(3000, 'L');
  KeptLines kept;
  KeepAll(kept, 1, {"x", "h1", "a", long_line, "h2", "b"});
  EXPECT_EQ(kept.ReadAgainFrom(1), 1);
  kept.StartAt(2);
  for (int read = 0; read < 4; ++read) kept.Keep(kept.TakeLineAgain());  // h1 a L h2
  ASSERT_EQ(kept.Count(), 4U);
  EXPECT_EQ(kept.Line(2), long_line);
  kept.Keep(long_line + long_line);     // a line of the input, longer than any before
  EXPECT_EQ(kept.ReadAgainFrom(3), 4);  // from h2 on, then "b" still waiting
  EXPECT_EQ(ReadAllAgain(kept), (std::vector<std::string>{"h2", long_line + long_line, "b"}));
}

}  // namespace
}  // namespace recipesort
