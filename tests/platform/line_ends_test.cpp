// The line-end rule: its own answers, and one table of every line-end and SUB form read by each
// reader that follows it. The channels read each case as strings and as views (the usual line
// straight out of the buffer, every other line in pieces) at every read buffer size, so that each
// line end, and each look-ahead after a SUB, falls across a buffer edge somewhere; the line
// counter counts the same lines.
#include "platform/line_ends.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <utility>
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
constexpr LineEnds kCapture = LineEnds::kCapture;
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
    {"SUB ends the content after a SUB", kCrRule, "\x1a", '\x1a', Effect::kEndsContent, kNone},
    {"capture: a first LF ends the line", kCapture, "", '\n', Effect::kEndsLine, kNone},
    {"capture: LF after NUL and SUB", kCapture, "\0\x1a"s, '\n', Effect::kEndsLine, kNone},
    {"capture: LF after an LF", kCapture, "\n", '\n', Effect::kEndsLine, kNone},
    {"capture: LF after a CR", kCapture, "\r", '\n', Effect::kEndsLine, kNone},
    {"capture: LF after a CR LF", kCapture, "\r\n", '\n', Effect::kEndsLine, kNone},
    {"capture: LF after LF then CR", kCapture, "\n\r", '\n', Effect::kEndsLine, kNone},
    {"capture: CR after an LF", kCapture, "\n", '\r', Effect::kEndsLine, '\n'},
    {"capture: NUL is dropped", kCapture, "", '\0', Effect::kDropped, kNone},
    {"capture: SUB looks ahead", kCapture, "", '\x1a', Effect::kEndsContentWhenLast, kNone},
    {"capture: SUB after a SUB", kCapture, "\x1a", '\x1a', Effect::kEndsContentWhenLast, kNone},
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

// How many of a capture's line ends were an LF alone, after the bytes taken: each a byte At was
// asked about, or the companion taken right after it (marked by a "+" before it).
struct LoneLineFeedCase {
  const char* what;
  LineEnds line_ends;
  std::string taken;
  LoneLineFeeds lone;
};

const LoneLineFeedCase kLoneLineFeedCases[] = {
    {"nothing taken", kCapture, "", LoneLineFeeds::kNone},
    {"LF alone", kCapture, "\n\n", LoneLineFeeds::kEvery},
    {"the LF of a CR LF is none", kCapture, "\r+\n\r+\n", LoneLineFeeds::kNone},
    {"a CR alone", kCapture, "\r", LoneLineFeeds::kNone},
    {"CR LF, then LF alone", kCapture, "\r+\n\n", LoneLineFeeds::kSome},
    {"LF alone, then a CR", kCapture, "\n\r", LoneLineFeeds::kSome},
    {"NUL and SUB are no line ends", kCapture, "\0\x1a\n"s, LoneLineFeeds::kEvery},
    {"the CR rule has no lone LF ends", kCrRule, "\n\n\r", LoneLineFeeds::kNone},
};

class LoneLineFeedTest : public ::testing::TestWithParam<LoneLineFeedCase> {};

TEST_P(LoneLineFeedTest, CountsTheLineEndsThatWereAnLfAlone) {
  const LoneLineFeedCase& lone_case = GetParam();
  LineEndRule rule(lone_case.line_ends);
  bool companion = false;
  for (const char byte : lone_case.taken) {
    if (byte == '+') {
      companion = true;
    } else if (companion) {
      rule.TakeCompanion(byte);
      companion = false;
    } else {
      rule.Take(byte);
    }
  }
  EXPECT_EQ(rule.LoneLineFeedEnds(), lone_case.lone);
}

INSTANTIATE_TEST_SUITE_P(Bytes, LoneLineFeedTest, ::testing::ValuesIn(kLoneLineFeedCases),
                         [](const auto& param_info) { return NameOf(param_info.param.what); });

// ---------------------------------------------------------------------------------------------
// Every line-end form, read.

struct LineCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> lines;  // every line read while AtEndOfFile answers false
  LineEnds line_ends = kCrRule;
  LoneLineFeeds lone = LoneLineFeeds::kNone;  // what LoneLineFeedEnds answers after the last line
  std::int64_t subs_passed_over = 0;          // what SubsPassedOver answers then
};

constexpr LoneLineFeeds kNoLone = LoneLineFeeds::kNone;
constexpr LoneLineFeeds kSomeLone = LoneLineFeeds::kSome;
constexpr LoneLineFeeds kEveryLone = LoneLineFeeds::kEvery;

const LineCase kLineCases[] = {
    // The CR rule: DELP.CFG, the sorted files, MM2PLOUT.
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
    // A capture: an LF that follows no CR ends a line as CR LF does, whatever came before, and
    // a SUB ends the content only when nothing but SUB, CR, LF, blank and NUL follows it.
    {"LF after each line", "A\nB\n", {"A", "B"}, kCapture, kEveryLone},
    {"LF: no line end after the last line", "A\nB", {"A", "B"}, kCapture, kEveryLone},
    {"LF LF gives an empty line", "A\n\nB\n", {"A", "", "B"}, kCapture, kEveryLone},
    {"LF LF at the end gives an empty last line", "A\n\n", {"A", ""}, kCapture, kEveryLone},
    {"a lone LF gives one empty line", "\n", {""}, kCapture, kEveryLone},
    {"CR LF after each line holds no lone LF", "A\r\nB\r\n", {"A", "B"}, kCapture},
    {"a CR alone after each line", "A\rB\r", {"A", "B"}, kCapture},
    {"capture: CR CR LF gives an empty line", "A\r\r\n", {"A", ""}, kCapture},
    {"CR LF later on is one line end", "A\nB\r\nC\n", {"A", "B", "C"}, kCapture, kSomeLone},
    {"a lone CR later on ends a line", "A\nB\rC\n", {"A", "B", "C"}, kCapture, kSomeLone},
    {"LF CR: the CR ends an empty line", "A\n\rB\r\n", {"A", "", "B"}, kCapture, kSomeLone},
    {"LF CR CR LF gives two empty lines", "A\n\r\r\nB", {"A", "", "", "B"}, kCapture, kSomeLone},
    {"CR LF first, then LF alone", "A\r\nB\nC\n", {"A", "B", "C"}, kCapture, kSomeLone},
    {"a CR first, then LF alone", "A\rB\nC\n", {"A", "B", "C"}, kCapture, kSomeLone},
    {"CR LF LF: the second LF ends an empty line", "A\r\n\nB", {"A", "", "B"}, kCapture, kSomeLone},
    {"a CR LF file joined to an LF file",
     "A\r\nB\r\nC\nD\n",
     {"A", "B", "C", "D"},
     kCapture,
     kSomeLone},
    {"an LF file joined to a CR LF file",
     "A\nB\nC\r\nD\r\n",
     {"A", "B", "C", "D"},
     kCapture,
     kSomeLone},
    {"NUL between CR and LF: the LF is a line end",
     "A\r\0\nB"s,
     {"A", "", "B"},
     kCapture,
     kSomeLone},
    {"bytes 0 vanish between LFs", "\0A\0\nB\0\n"s, {"A", "B"}, kCapture, kEveryLone},
    {"capture: empty file", "", {}, kCapture},
    {"no line end at all", "ABC", {"ABC"}, kCapture},
    {"a SUB at the very end ends the content", "A\r\nB\r\n\x1a", {"A", "B"}, kCapture},
    {"only SUB, blanks, line ends and NUL after it",
     "A\n\x1a \r\n\0\x1a\n  "s,
     {"A"},
     kCapture,
     kEveryLone},
    {"a SUB right after a line ends it and the content", "A\x1a  \r\n", {"A"}, kCapture},
    {"a SUB as the only byte", "\x1a", {}, kCapture},
    {"a SUB between joined files is passed over",
     "A\r\n\x1a"
     "B\r\n",
     {"A", "B"},
     kCapture,
     kNoLone,
     1},
    {"a SUB inside a line is left out",
     "A\x1a"
     "B\r\n",
     {"AB"},
     kCapture,
     kNoLone,
     1},
    {"a SUB as the first byte, text after",
     "\x1a"
     "A\n",
     {"A"},
     kCapture,
     kEveryLone,
     1},
    {"SUBs one after another, text after",
     "\x1a\x1a\x1a"
     "A",
     {"A"},
     kCapture,
     kNoLone,
     3},
    {"blanks and line ends between a SUB and the text",
     "A\r\n\x1a  \r\n\n\0B\n"s,
     {"A", "  ", "", "B"},
     kCapture,
     kSomeLone,
     1},
    {"a SUB right after a CR, text after", "A\r\x1a\nB", {"A", "", "B"}, kCapture, kSomeLone, 1},
    {"a tab is text after a SUB", "A\x1a\t", {"A\t"}, kCapture, kNoLone, 1},
    {"the SUB of each joined file, the last one ends",
     "A\r\n\x1a"
     "B\n\x1a"
     "C\r\n\x1a",
     {"A", "B", "C"},
     kCapture,
     kSomeLone,
     2},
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
  EXPECT_EQ(files.LoneLineFeedEnds(1), line_case.lone);
  EXPECT_EQ(files.SubsPassedOver(1), line_case.subs_passed_over);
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
  EXPECT_EQ(files.LoneLineFeedEnds(1), line_case.lone);
  EXPECT_EQ(files.SubsPassedOver(1), line_case.subs_passed_over);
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

// Writes `bytes` to the FIFO `name` from a thread of its own, as another program would.
std::thread WriteToPipe(const char* name, std::string bytes) {
  return std::thread([name, bytes = std::move(bytes)] {
    const int descriptor = ::open(name, O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) return;
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t written = ::write(descriptor, bytes.data() + at, bytes.size() - at);
      if (written <= 0) break;
      at += static_cast<std::size_t>(written);
    }
    ::close(descriptor);
  });
}

// A pipe cannot be read twice: the look-ahead after a SUB keeps what it read of it for the lines
// that follow. Every capture case reads the same from a pipe, at every buffer size.
TEST(LineEnds, APipeGivesEveryCaptureCaseTheSameLines) {
  const ScratchDirectory scratch{ScratchDirectory::Current::kYes};
  RecordingEnding ending;
  for (const LineCase& line_case : kLineCases) {
    if (line_case.line_ends != kCapture || line_case.lines.empty()) continue;
    SCOPED_TRACE(line_case.what);
    for (const std::size_t buffer_size : kBufferSizes) {
      ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
      std::thread writer = WriteToPipe("PIPE", line_case.bytes);
      std::vector<std::string> lines;
      {
        ChannelTable files(ending, buffer_size);
        files.OpenForReading(1, "PIPE", kCapture);
        while (!files.AtEndOfFile(1)) lines.push_back(files.ReadLine(1));
        EXPECT_EQ(files.SubsPassedOver(1), line_case.subs_passed_over) << buffer_size;
      }
      writer.join();
      ::unlink("PIPE");
      EXPECT_EQ(lines, line_case.lines) << buffer_size;
    }
  }
}

// The look-ahead after a SUB reads on to the text however far away it is, and again to the end
// of the file, a SUB and its megabyte of blanks and line ends taken for lines of blanks, or for
// nothing after the SUB that ends the content.
TEST(LineEnds, TheLookAheadAfterASubReachesTextAMegabyteAway) {
  const ScratchDirectory scratch{ScratchDirectory::Current::kYes};
  RecordingEnding ending;
  std::string blanks;
  std::vector<std::string> blank_lines;
  while (blanks.size() < (std::size_t{1} << 20)) {
    blanks += std::string(79, ' ') + (blank_lines.size() % 2 == 0 ? "\r\n" : "\n");
    blank_lines.emplace_back(79, ' ');
  }
  std::vector<std::string> passed_over = {"A"};
  passed_over.insert(passed_over.end(), blank_lines.begin(), blank_lines.end());
  passed_over.emplace_back("B");
  for (const bool pipe : {false, true}) {
    for (const bool text_after : {true, false}) {
      SCOPED_TRACE((pipe ? "pipe, " : "file, ") + std::string(text_after ? "text" : "no text"));
      const std::string bytes = "A\r\n\x1a" + blanks + (text_after ? "B\r\n" : "");
      std::thread writer;
      if (pipe) {
        ASSERT_EQ(::mkfifo("INPUT", 0600), 0);
        writer = WriteToPipe("INPUT", bytes);
      } else {
        WriteBytes("INPUT", bytes);
      }
      std::vector<std::string> lines;
      {
        ChannelTable files(ending);
        files.OpenForReading(1, "INPUT", kCapture);
        while (!files.AtEndOfFile(1)) lines.push_back(files.ReadLine(1));
      }
      if (writer.joinable()) writer.join();
      ::unlink("INPUT");
      EXPECT_EQ(lines, text_after ? passed_over : std::vector<std::string>{"A"});
    }
  }
}

// True when every LF of `bytes` comes right after a CR, and no SUB is followed by more than
// blanks and line ends: bytes that a capture reads as the CR rule does.
bool ReadAlikeByBothRules(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r')) return false;
    if (bytes[at] == '\x1a') return std::all_of(bytes.begin() + at, bytes.end(), FollowsLastSub);
  }
  return true;
}

// Every case of the CR rule without a lone LF or a SUB followed by text reads the same as a
// capture, and none of its line ends counts as an LF alone.
TEST(LineEnds, ACaptureWithoutLoneLfOrInnerSubKeepsEveryCrRule) {
  const ScratchDirectory scratch{ScratchDirectory::Current::kYes};
  RecordingEnding ending;
  for (const LineCase& line_case : kLineCases) {
    if (line_case.line_ends != kCrRule || !ReadAlikeByBothRules(line_case.bytes)) continue;
    SCOPED_TRACE(line_case.what);
    for (const std::size_t buffer_size : kBufferSizes) {
      WriteBytes("INPUT", line_case.bytes);
      ChannelTable files(ending, buffer_size);
      files.OpenForReading(1, "INPUT", kCapture);
      std::vector<std::string> lines;
      while (!files.AtEndOfFile(1)) lines.push_back(files.ReadLine(1));
      EXPECT_EQ(lines, line_case.lines) << buffer_size;
      EXPECT_EQ(files.LoneLineFeedEnds(1), LoneLineFeeds::kNone);
      EXPECT_EQ(files.SubsPassedOver(1), 0);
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
