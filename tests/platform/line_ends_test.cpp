// The line-end rule: its own answers, and one table of every line-end form read by each reader
// that follows it. The channels read each case as strings and as views (the usual line straight
// out of the buffer, every other line in pieces) at every read buffer size, so that each line
// end falls across a buffer edge somewhere; the line counter counts the same lines.
#include "platform/line_ends.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/channels.h"
#include "platform/line_count.h"
#include "tests/platform/file_test_support.h"

namespace recipesort {
namespace {

using testing::kBufferSizes;
using testing::NameOf;
using testing::RecordingEnding;
using testing::ScratchDirectory;
using testing::StopOf;
using testing::WriteBytes;

using namespace std::string_literals;
using Effect = LineBreak::Effect;

constexpr LineEnds kCrRule = LineEnds::kCarriageReturn;
constexpr LineEnds kCapture = LineEnds::kFirstLineEndDecides;
constexpr int kNone = LineBreak::kNoCompanion;

// A case of a table prints as its description.
template <typename Case>
requires requires(const Case& each) {
  each.what;
}
void PrintTo(const Case& each, std::ostream* out) {
  *out << each.what;
}

// ---------------------------------------------------------------------------------------------
// What the rule answers for a byte, after the bytes taken before it.

struct RuleCase {
  const char* what;
  LineEnds line_ends;
  std::string taken;  // the bytes taken before, in order
  char special;
  Effect effect;
  int companion;
};

const RuleCase kRuleCases[] = {
    {"CR ends the line and takes an LF along", kCrRule, "", '\r', Effect::kEndsLine, '\n'},
    {"LF stays in the line and takes a CR along", kCrRule, "", '\n', Effect::kStaysInLine, '\r'},
    {"LF stays after LFs", kCrRule, "\n\n", '\n', Effect::kStaysInLine, '\r'},
    {"NUL is dropped", kCrRule, "", '\0', Effect::kDropped, kNone},
    {"SUB ends the content", kCrRule, "", '\x1a', Effect::kEndsContent, kNone},
    {"capture: a first LF ends the line", kCapture, "", '\n', Effect::kEndsLine, kNone},
    {"capture: NUL and SUB decide nothing", kCapture, "\0\x1a"s, '\n', Effect::kEndsLine, kNone},
    {"capture: LF after a first LF", kCapture, "\n", '\n', Effect::kEndsLine, kNone},
    {"capture: LF after a first CR", kCapture, "\r", '\n', Effect::kStaysInLine, '\r'},
    {"capture: LF after a first CR LF", kCapture, "\r\n", '\n', Effect::kStaysInLine, '\r'},
    {"capture: LF after LF then CR", kCapture, "\n\r", '\n', Effect::kEndsLine, kNone},
    {"capture: CR after a first LF", kCapture, "\n", '\r', Effect::kEndsLine, '\n'},
};

class LineEndRuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LineEndRuleTest, AnswersForTheByteAfterTheBytesTaken) {
  const RuleCase& rule_case = GetParam();
  LineEndRule rule(rule_case.line_ends);
  for (const char byte : rule_case.taken) rule.Take(byte);
  const LineBreak line_break = rule.At(rule_case.special);
  EXPECT_EQ(line_break.effect, rule_case.effect);
  EXPECT_EQ(line_break.companion, rule_case.companion);
  const LineBreak again = rule.At(rule_case.special);
  EXPECT_EQ(again.effect, line_break.effect) << "asking changes nothing";
  const LineEndBytesMet met = rule.BytesMet();
  EXPECT_EQ(met.carriage_return, rule_case.taken.find('\r') != std::string::npos);
  EXPECT_EQ(met.line_feed, rule_case.taken.find('\n') != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Bytes, LineEndRuleTest, ::testing::ValuesIn(kRuleCases),
                         [](const auto& param_info) { return NameOf(param_info.param.what); });

// ---------------------------------------------------------------------------------------------
// Every line-end form, read.

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;  // every line read while AtEndOfFile answers false
  LineEnds line_ends = kCrRule;
  bool line_feed_ends = false;  // what ReadsLineFeedEnds answers after the last line
};

const LineCase kLineCases[] = {
    // The CR rule: DELP.CFG, the sorted files, MM2PLOUT, and a capture whose first line end is
    // no LF.
    {"empty file", "", {}},
    {"SUB as the first byte", "\x1a"s + "A\r\n", {}},
    {"CR LF after each line", "A\r\nB\r\n", {"A", "B"}},
    {"no line end after the last line", "A\r\nB", {"A", "B"}},
    {"a CR alone ends a line", "A\rB\r\n", {"A", "B"}},
    {"LF is not a line end", "A\nB\n", {"A\nB\n"}},
    {"a lone LF in a CR LF file stays in its line", "A\r\nB\nC\r\n", {"A", "B\nC"}},
    {"LF CR stays inside the line", "A\n\rB\r\n", {"A\n\rB"}},
    {"LF after CR LF begins the next line", "A\r\n\nB\r\n", {"A", "\nB"}},
    {"CR CR LF gives an empty line", "A\r\r\n", {"A", ""}},
    {"CR LF CR LF at the end gives an empty line", "A\r\nB\r\n\r\n", {"A", "B", ""}},
    {"LF CR CR: the second CR ends the line", "A\n\r\rB", {"A\n\r", "B"}},
    {"a CR later in a line holding LF CR ends it", "A\n\rB\rC", {"A\n\rB", "C"}},
    {"only a CR directly after the LF stays", "A\n\0\rB"s, {"A\n", "B"}},
    {"only an LF directly after the CR goes with it", "A\r\0\nB"s, {"A", "\nB"}},
    {"bytes 0 vanish", "A\0B\0\r\n"s, {"AB"}},
    {"a file holding one byte 0 gives one empty line", "\0"s, {""}},
    {"a lone CR LF gives one empty line", "\r\n", {""}},
    {"SUB after a line end ends the content", "A\r\n\x1a"s + "B\r\n", {"A"}},
    {"SUB inside a line ends it and the content", "A\x1a"s + "B\r\nC\r\n", {"A"}},
    {"SUB right after a CR stays unread", "A\r\x1a"s + "B", {"A"}},
    {"a file ending in SUB", "A\r\nB\r\n\x1a", {"A", "B"}},
    {"bytes above 127 and control bytes pass", "\x82\x7f\t\x1b\xff\r\n", {"\x82\x7f\t\x1b\xff"}},
    // A capture whose first line-end byte is an LF: an LF that follows no CR ends a line as
    // CR LF does; every other byte rule stays. A first CR keeps the CR rule for the whole file.
    {"LF after each line", "A\nB\n", {"A", "B"}, kCapture, true},
    {"LF: no line end after the last line", "A\nB", {"A", "B"}, kCapture, true},
    {"LF LF gives an empty line", "A\n\nB\n", {"A", "", "B"}, kCapture, true},
    {"LF LF at the end gives an empty last line", "A\n\n", {"A", ""}, kCapture, true},
    {"a lone LF gives one empty line", "\n", {""}, kCapture, true},
    {"CR LF later on is one line end", "A\nB\r\nC\n", {"A", "B", "C"}, kCapture, true},
    {"a lone CR later on ends a line", "A\nB\rC\n", {"A", "B", "C"}, kCapture, true},
    {"LF CR: the CR ends an empty line", "A\n\rB\n", {"A", "", "B"}, kCapture, true},
    {"CR LF first keeps the CR rule", "A\r\nB\nC\n", {"A", "B\nC\n"}, kCapture, false},
    {"a lone CR first keeps the CR rule", "A\rB\nC\n", {"A", "B\nC\n"}, kCapture, false},
    {"bytes 0 vanish and decide nothing", "\0A\0\nB\0\n"s, {"A", "B"}, kCapture, true},
    {"SUB after an LF ends the content", "A\n\x1a"s + "B\n", {"A"}, kCapture, true},
    {"SUB before any line end: nothing decided", "A\x1a"s + "B\nC\n", {"A"}, kCapture, false},
    {"capture: empty file", "", {}, kCapture, false},
    {"no line end at all", "ABC", {"ABC"}, kCapture, false},
};

class LineEndsTest : public ::testing::TestWithParam<std::tuple<LineCase, std::size_t>> {
 protected:
  const ScratchDirectory scratch_{ScratchDirectory::Current::kYes};
  RecordingEnding ending_;
};

TEST_P(LineEndsTest, ReadLineGivesTheLinesAndTheEndTestFollows) {
  const auto& [line_case, buffer_size] = GetParam();
  WriteBytes("INPUT", line_case.bytes);
  ChannelTable files(ending_, buffer_size);
  files.OpenForReading(1, "INPUT", line_case.line_ends);
  std::vector<std::string> lines;
  while (!files.AtEndOfFile(1)) {
    lines.push_back(files.ReadLine(1));
    ASSERT_LE(lines.size(), line_case.lines.size() + 1) << "reads on past the last line";
  }
  EXPECT_EQ(lines, line_case.lines);
  EXPECT_EQ(files.ReadsLineFeedEnds(1), line_case.line_feed_ends);
  EXPECT_TRUE(files.AtEndOfFile(1)) << "the end test stays true";
  EXPECT_EQ(StopOf([&] { files.ReadLine(1); }), Failure::kInputPastEndOfFile);
  EXPECT_FALSE(files.IsOpen(1)) << "the stop closes every channel";
  // A file without a line has no content, and its message says it is empty.
  EXPECT_EQ(files.LastFailureCause().content,
            line_case.lines.empty() ? ContentFault::kEmpty : ContentFault::kNone);
  EXPECT_EQ(files.LastFailureCause().file, "INPUT");
}

// The views give the same lines, and the end test after each read leaves the view's bytes where
// they were (small buffers refill at every line end).
TEST_P(LineEndsTest, ViewsGiveTheSameLinesAndOutliveTheEndTest) {
  const auto& [line_case, buffer_size] = GetParam();
  WriteBytes("INPUT", line_case.bytes);
  ChannelTable files(ending_, buffer_size);
  files.OpenForReading(1, "INPUT", line_case.line_ends);
  std::vector<std::string> lines;
  while (const LineOrEnd line = files.ReadLineViewIfAny(1)) {
    files.AtEndOfFile(1);
    lines.emplace_back(*line);
    ASSERT_LE(lines.size(), line_case.lines.size()) << "reads on past the last line";
  }
  EXPECT_EQ(lines, line_case.lines);
  EXPECT_EQ(files.ReadsLineFeedEnds(1), line_case.line_feed_ends);
  EXPECT_FALSE(static_cast<bool>(files.ReadLineViewIfAny(1))) << "stays at the end, reads nothing";
  EXPECT_EQ(StopOf([&] { files.ReadLineView(1); }), Failure::kInputPastEndOfFile);
  EXPECT_FALSE(files.IsOpen(1)) << "the stop closes every channel";
}

INSTANTIATE_TEST_SUITE_P(EveryForm, LineEndsTest,
                         ::testing::Combine(::testing::ValuesIn(kLineCases),
                                            ::testing::ValuesIn(kBufferSizes)),
                         [](const auto& param_info) {
                           return NameOf(std::get<0>(param_info.param).what,
                                         std::get<1>(param_info.param));
                         });

// Every case of the CR rule whose first line-end byte is no LF reads the same when the first
// line end decides.
TEST(LineEnds, AFirstLineEndThatIsNoLfKeepsEveryCrRule) {
  const ScratchDirectory scratch{ScratchDirectory::Current::kYes};
  RecordingEnding ending;
  for (const LineCase& line_case : kLineCases) {
    if (line_case.line_ends != kCrRule) continue;
    const std::string_view bytes = line_case.bytes;
    const std::size_t first_end = bytes.substr(0, bytes.find('\x1a')).find_first_of("\r\n");
    if (first_end != std::string_view::npos && bytes[first_end] == '\n') continue;
    SCOPED_TRACE(line_case.what);
    for (const std::size_t buffer_size : kBufferSizes) {
      WriteBytes("INPUT", line_case.bytes);
      ChannelTable files(ending, buffer_size);
      files.OpenForReading(1, "INPUT", kCapture);
      std::vector<std::string> lines;
      while (!files.AtEndOfFile(1)) lines.push_back(files.ReadLine(1));
      EXPECT_EQ(lines, line_case.lines) << buffer_size;
      EXPECT_FALSE(files.ReadsLineFeedEnds(1));
    }
  }
}

// The counter reads by the CR rule (a converted file's), and takes NUL and SUB as bytes of a
// line: it counts the lines of the cases without them, for marks that begin lines of the table.
TEST(LineEnds, TheCounterFindsTheLinesThatTheChannelsRead) {
  const ScratchDirectory scratch{ScratchDirectory::Current::kYes};
  for (const LineCase& line_case : kLineCases) {
    if (line_case.line_ends != kCrRule ||
        line_case.bytes.find_first_of("\0\x1a"s) != std::string::npos) {
      continue;
    }
    SCOPED_TRACE(line_case.what);
    WriteBytes("INPUT", line_case.bytes);
    for (const std::string_view mark : {"A", "B", "\n", "\n\r"}) {
      std::int64_t expected = 0;
      for (const std::string& line : line_case.lines) expected += line.starts_with(mark) ? 1 : 0;
      EXPECT_EQ(CountLinesBeginningWith(SystemFiles(), "INPUT", mark), expected)
          << ::testing::PrintToString(std::string(mark));
    }
  }
}

// Which line-end bytes were read: inside a line or ending them, and never after the content's
// end.
struct LineEndCase {
  const char* what;
  std::string bytes;
  bool carriage_return;
  bool line_feed;
};

const LineEndCase kLineEndCases[] = {
    {"CR LF after each line", "A\r\nB\r\n", true, true},
    {"LF alone after each line", "A\nB\n", false, true},
    {"CR alone after each line", "A\rB\r", true, false},
    {"no line end at all", "AB", false, false},
    {"a CR that stays inside the line after an LF", "A\n\rB", true, true},
    {"line ends after SUB are never read", "A\x1a\r\n", false, false},
    {"an LF after a CR counts", "A\r\nB", true, true},
};

class LineEndBytesTest : public ::testing::TestWithParam<std::tuple<LineEndCase, std::size_t>> {
 protected:
  const ScratchDirectory scratch_{ScratchDirectory::Current::kYes};
  RecordingEnding ending_;
};

TEST_P(LineEndBytesTest, TellsWhichLineEndBytesTheLinesHeld) {
  const auto& [line_end_case, buffer_size] = GetParam();
  WriteBytes("INPUT", line_end_case.bytes);
  ChannelTable files(ending_, buffer_size);
  files.OpenForReading(1, "INPUT");
  const LineEndBytesMet before = files.LineEndBytesRead(1);
  EXPECT_FALSE(before.carriage_return || before.line_feed) << "nothing read yet";
  do {
    files.ReadLine(1);
  } while (!files.AtEndOfFile(1));
  const LineEndBytesMet met = files.LineEndBytesRead(1);
  EXPECT_EQ(met.carriage_return, line_end_case.carriage_return);
  EXPECT_EQ(met.line_feed, line_end_case.line_feed);
}

INSTANTIATE_TEST_SUITE_P(ByteRules, LineEndBytesTest,
                         ::testing::Combine(::testing::ValuesIn(kLineEndCases),
                                            ::testing::ValuesIn(kBufferSizes)),
                         [](const auto& param_info) {
                           return NameOf(std::get<0>(param_info.param).what,
                                         std::get<1>(param_info.param));
                         });

}  // namespace
}  // namespace recipesort
