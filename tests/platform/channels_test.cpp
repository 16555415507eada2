// Tests of the channel table: the byte rules of line reading and of the end test, number items,
// line writing, appending, the identity check, the letter-case fallback of names, and each
// failure that ends the program.
#include "platform/channels.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "common/line_block.h"
#include "platform/capture_list.h"
#include "platform/failure.h"
#include "platform/read_ahead.h"
#include "platform/signals.h"
#include "tests/platform/file_test_support.h"

namespace recipesort {
namespace {

using testing::kBufferSizes;
using testing::NameOf;
using testing::ReadBytes;
using testing::RecordingEnding;
using testing::ScratchDirectory;
using testing::StopOf;
using testing::WriteBytes;

using namespace std::string_literals;

// A case of a table prints as its description.
template <typename Case>
requires requires(const Case& each) {
  each.what;
}
// GoogleTest finds this overload by argument-dependent lookup when it has to print a test
// parameter. The requires clause keeps it to types that have a `what` member. Without it a failing
// case would be printed as the raw bytes of its struct.
void PrintTo(const Case& each, std::ostream* out) {
  *out << each.what;
}

// The tests build their tables as locals that refer to this fixture's ending, so a table is gone
// before the fixture's members are. The scratch directory is declared first: it is made before the
// ending and removed after it.
class ChannelsTest : public ::testing::Test {
 protected:
  // It has to be the current directory, because the tests name their files relative to it, as in
  // "INPUT" or "col/A.TXT".
  const ScratchDirectory scratch_{ScratchDirectory::Current::kYes};
  // The tables report their fatal stops here rather than to something that ends the process, so a
  // test can go on after a stop. It also counts the reads at which a pending signal was passed on.
  RecordingEnding ending_;
};

// ---------------------------------------------------------------------------------------------
// ReadLine and AtEndOfFile (the table of every line-end form is in line_ends_test.cpp)

TEST_F(ChannelsTest, ReadLineWithoutTheEndTestGivesEveryLineAndThenStops) {
  // The end test only looks: reading without it still delivers each line once.
  WriteBytes("INPUT", "A\r\n\r\nB");
  // Taken two bytes at a time, the six bytes of the input fall apart as "A\r", "\n\r" and "\nB".
  // Both CR LF pairs are cut between two refills and still have to count as one line end each.
  ChannelTable files(ending_, 2);
  files.OpenForReading(1, "INPUT");
  EXPECT_EQ(files.ReadLine(1), "A");
  EXPECT_EQ(files.ReadLine(1), "");
  EXPECT_EQ(files.ReadLine(1), "B");
  // "B" has no line end, yet it came as a whole line; the end of the file stands right after it,
  // so the fourth read is the first with nothing to give.
  EXPECT_EQ(StopOf([&] { files.ReadLine(1); }), Failure::kInputPastEndOfFile);
}

TEST_F(ChannelsTest, ANothingButSubFileStopsAtTheFirstRead) {
  // A SUB ends the content, so this file holds no line at all, not one empty line. The count of
  // stops below shows that the failure was reported once.
  WriteBytes("INPUT", "\x1a\x1a");
  ChannelTable files(ending_);
  files.OpenForReading(1, "INPUT");
  EXPECT_EQ(StopOf([&] { files.ReadLine(1); }), Failure::kInputPastEndOfFile);
  EXPECT_EQ(ending_.stops.size(), 1U);
}

TEST_F(ChannelsTest, ReadLineReusesTheCallersStringAndPassesOnARecordedSignal) {
  WriteBytes("INPUT", "first line\r\nsecond\r\nthird\r\n");
  ChannelTable files(ending_);
  files.OpenForReading(1, "INPUT");
  std::string line;
  line.reserve(4096);
  // The reserve makes room for every line of this test, so the string has no need to move. If the
  // address is the same at the end, the reads filled the caller's string in place instead of
  // handing back a new one.
  const char* storage = line.data();
  files.ReadLine(1, line);
  EXPECT_EQ(line, "first line");
  EXPECT_EQ(ending_.signal_polls, 0);
  // A signal recorded between reads reaches the ending at the next read of either kind.
  RecordSignal(SIGTERM);
  files.ReadLine(1, line);
  // The poll count goes up at the read after the signal was recorded, and again at the next one: a
  // read passes the signal on but does not use it up.
  EXPECT_EQ(ending_.signal_polls, 1);
  EXPECT_FALSE(files.ReadLineViewIfAny(1)->empty());
  EXPECT_EQ(ending_.signal_polls, 2);
  // The pending signal is kept outside the table and the fixture. Left set, it would reach the
  // reads of whichever test runs next in this process.
  ClearPendingSignal();
  EXPECT_EQ(line, "second");
  EXPECT_EQ(line.data(), storage);
}

TEST_F(ChannelsTest, ALineOfSeveralMegabytesReadsAndWritesWhole) {
  // The length, 5,242,897 bytes, is no multiple of a power-of-two buffer, so the line does not end
  // on a buffer's edge.
  std::string huge(5 * 1024 * 1024 + 17, 'x');
  for (std::size_t index = 0; index < huge.size(); index += 997) {
    // The value lies between 0x80 and 0xE3, so a marker can never be a CR, LF or SUB that would
    // end the line or the content. Index 997, for example, gives 0x80 + 97 = 0xE1. The markers
    // make a lost or repeated block show up among the equal letters.
    huge[index] = static_cast<char>(0x80 + index % 100);
  }
  WriteBytes("INPUT", huge + "\r\nshort\r\n");
  ChannelTable files(ending_);
  files.OpenForReading(1, "INPUT");
  files.OpenForWriting(2, "COPY");
  std::string line;
  files.ReadLine(1, line);
  EXPECT_EQ(line.size(), huge.size());
  // Compared as a truth value on purpose of output: a failing EXPECT_EQ would print both strings,
  // megabytes of them.
  EXPECT_TRUE(line == huge);
  files.WriteLine(2, line);
  files.WriteLine(2, files.ReadLine(1));
  files.CommitOutputs();
  const std::optional<std::string> copy = ReadBytes("COPY");
  ASSERT_TRUE(copy.has_value());
  EXPECT_TRUE(*copy == huge + "\r\nshort\r\n");
}

// A read with a head: lines longer than the head come cut, with the rest taken on request or
// passed over by the next read; the byte rules hold across the cut. Small read buffers make
// every line take the long way.
TEST_F(ChannelsTest, AHeadReadCutsALongLineAndLeavesItsRestForLater) {
  // The line is 130 bytes long: 30 with two line feeds and a lone CR after a line feed, then 100
  // letters. On a channel opened this way these bytes are content, so the line has to run on past
  // them to the CR LF.
  const std::string long_line = "0123456789abcdef\n\rghijklmnopq\n" + std::string(100, 'z');
  WriteBytes("INPUT", long_line + "\r\nshort\r\n" + long_line + "\r\nlast");
  // Both sizes are below the 130 bytes of the long line, so it spans several refills, and 7 is
  // below even the head of 10 asked for.
  for (const std::size_t buffer_size : {std::size_t{7}, std::size_t{64}}) {
    ChannelTable files(ending_, buffer_size);
    files.OpenForReading(1, "INPUT");
    // Cut, then taken whole: the rest follows the head exactly.
    std::string line(files.ReadLineView(1, 10));
    // The head size is a lower bound. The view may hold more than 10 bytes, depending on where the
    // buffer ended, so the test checks a range and a prefix instead of an exact length.
    EXPECT_GE(line.size(), 10U);
    EXPECT_LT(line.size(), long_line.size()) << "a cut line";
    EXPECT_EQ(line, long_line.substr(0, line.size()));
    files.TakeRestOfLine(1, line);
    EXPECT_EQ(line, long_line);
    files.TakeRestOfLine(1, line);  // nothing left of it
    EXPECT_EQ(line, long_line);
    // A short line comes whole; a cut one is passed over by the next read.
    EXPECT_EQ(*files.ReadLineViewIfAny(1, 10), "short");
    // The rest of this line is deliberately not taken. The next read must skip it and deliver
    // "last", not the remaining letters.
    EXPECT_EQ(files.ReadLineView(1, 10).substr(0, 10), long_line.substr(0, 10));
    EXPECT_EQ(*files.ReadLineViewIfAny(1, 10), "last");
    EXPECT_TRUE(files.AtEndOfFile(1));
    EXPECT_TRUE(files.LineEndBytesRead(1).line_feed);
  }
}

TEST_F(ChannelsTest, ALineEndInThePassedOverRestCountsAndTheEndFollows) {
  // The line feed is content here, so the file is a single line of 305 bytes: 300 letters, the
  // line feed and "more".
  WriteBytes("INPUT", std::string(300, 'x') + "\nmore");
  ChannelTable files(ending_, 16);
  files.OpenForReading(1, "INPUT");
  EXPECT_EQ(files.ReadLineView(1, 20).substr(0, 20), std::string(20, 'x'));
  // The order of these checks matters. The head ends well before the line feed at offset 300, so
  // it has not been seen yet. AtEndOfFile can answer only by passing over the rest of the line,
  // and the line feed met on the way must then be reported.
  EXPECT_FALSE(files.LineEndBytesRead(1).line_feed);
  EXPECT_TRUE(files.AtEndOfFile(1));
  EXPECT_TRUE(files.LineEndBytesRead(1).line_feed);
  // The variant that returns an optional gives nothing at the end, where ReadLine would stop the
  // program.
  EXPECT_FALSE(files.ReadLineViewIfAny(1));
}

TEST_F(ChannelsTest, TwoChannelsMayReadOneFileEachAtItsOwnPlace) {
  WriteBytes("INPUT", "A\r\nB\r\n");
  ChannelTable files(ending_);
  files.OpenForReading(1, "INPUT");
  // Another spelling of the same file. Both lines are read on channel 1 before channel 10 is
  // touched, so a position shared between the two would leave nothing for channel 10.
  files.OpenForReading(10, "./INPUT");
  EXPECT_EQ(files.ReadLine(1), "A");
  EXPECT_EQ(files.ReadLine(1), "B");
  EXPECT_EQ(files.ReadLine(10), "A");
  EXPECT_TRUE(files.AtEndOfFile(1));
  EXPECT_FALSE(files.AtEndOfFile(10));
}

TEST_F(ChannelsTest, AFifoIsReadAsAStream) {
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  // Opening a FIFO for writing waits until someone opens it for reading. Done on the test's own
  // thread before OpenForReading, it would not return. Closing the writer's end is what lets the
  // reader see the end of the stream.
  std::thread writer([] {
    const int descriptor = ::open("PIPE", O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) return;
    const std::string bytes = "A\r\nB\r\n";
    [[maybe_unused]] const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    ::close(descriptor);
  });
  ChannelTable files(ending_);
  files.OpenForReading(1, "PIPE");
  std::vector<std::string> lines;
  while (!files.AtEndOfFile(1)) lines.push_back(files.ReadLine(1));
  writer.join();
  EXPECT_EQ(lines, (std::vector<std::string>{"A", "B"}));
}

// ---------------------------------------------------------------------------------------------
// ReadInteger

struct IntegerCase {
  const char* what;
  // A std::string rather than a C string, because one of the cases holds a byte 0.
  std::string bytes;
  // Their number is also the number of reads the test makes before it asks for the end.
  std::vector<std::int16_t> values;
  bool at_end_after;  // AtEndOfFile after the values were read
};

// An item ends at a comma, a line end or a blank, and blanks next to a stronger separator add no
// item: "  7  ,  8 9" gives 7, 8 and 9, without a 0 between 7 and 8. Some literals are written in
// two parts because a hex escape takes in every hex digit after it: "\x1a" followed directly by 4
// would be one escape, not a SUB and a digit.
const IntegerCase kIntegerCases[] = {
    {"one number a line, CR LF", "1\r\n0\r\n1\r\n", {1, 0, 1}, true},
    {"one number a line, LF", "1\n0\n1\n", {1, 0, 1}, true},
    {"one number a line, CR alone", "1\r0\r1\r", {1, 0, 1}, true},
    {"commas on one line", "1,1,0\r\n", {1, 1, 0}, true},
    {"commas, no line end", "1,1,0", {1, 1, 0}, true},
    {"blanks between items", "1 0   1\r\n", {1, 0, 1}, true},
    {"blanks before a comma belong to the item", "  7  ,  8 9\r\n", {7, 8, 9}, true},
    {"blanks before a line end belong to the item", "1  \r\n2  \n3", {1, 2, 3}, true},
    {"words read as 0", "YES\r\nNO\r\nYES\r\n", {0, 0, 0}, true},
    {"an empty line reads as 0", "\r\n5\r\n", {0, 5}, true},
    {"an empty LF line reads as 0", "1\n\n2\n", {1, 0, 2}, true},
    {"signs", "-12\r\n+5\r\n-0\r\n", {-12, 5, 0}, true},
    {"a lone sign reads as 0", "-\r\n", {0}, true},
    {"values beyond 16 bits are clamped",
     "40000\r\n-40000\r\n99999999999999999999\r\n",
     {32767, -32768, 32767},
     true},
    {"the 16-bit limits themselves", "32767,-32768", {32767, -32768}, true},
    {"digits followed by other characters", "12abc\r\n1.7\r\n3e2\r\n", {12, 1, 3}, true},
    {"tabs before the digits are passed over", "\t5\r\n", {5}, true},
    {"bytes 0 are dropped", "5\0"s + "6\r\n", {56}, true},
    {"SUB ends the content", "1\r\n\x1a"s + "2\r\n", {1}, true},
    {"SUB right after the digits",
     "3\x1a"
     "4",
     {3},
     true},
    {"a trailing empty line leaves something to read", "1\r\n0\r\n1\r\n\r\n", {1, 0, 1}, false},
    {"a byte order mark before the digits is passed over",
     "\xEF\xBB\xBF"
     "7\r\n8\r\n",
     {7, 8},
     true},
    {"a byte order mark cut short is no number",
     "\xEF\xBB"
     "7\r\n\xEF"
     "8\r\n",
     {0, 0},
     true},
    {"a comma at the end leaves nothing", "1,", {1}, true},
};

// The fixture is a plain test, so the parameter interface is added beside it. Each byte case runs
// with each buffer size, since a number, a line end or a byte order mark may be cut at any point
// by a refill.
class IntegerRulesTest
    : public ChannelsTest,
      public ::testing::WithParamInterface<std::tuple<IntegerCase, std::size_t>> {};

TEST_P(IntegerRulesTest, ReadsTheItemsAsTheBytesSay) {
  const auto& [integer_case, buffer_size] = GetParam();
  WriteBytes("NUMBERS", integer_case.bytes);
  ChannelTable files(ending_, buffer_size);
  files.OpenForReading(1, "NUMBERS");
  std::vector<std::int16_t> values;
  // It reads exactly as many items as the case lists, because one more would stop wherever the
  // input is used up.
  for (std::size_t count = 0; count < integer_case.values.size(); ++count) {
    values.push_back(files.ReadInteger(1));
  }
  EXPECT_EQ(values, integer_case.values);
  EXPECT_EQ(files.AtEndOfFile(1), integer_case.at_end_after);
  // When something is left, a further read would not stop. In the case with a trailing empty line
  // it would deliver that line as 0, so the stop is expected only at the end.
  if (integer_case.at_end_after) {
    EXPECT_EQ(StopOf([&] { files.ReadInteger(1); }), Failure::kInputPastEndOfFile);
  }
}

INSTANTIATE_TEST_SUITE_P(ByteRules, IntegerRulesTest,
                         ::testing::Combine(::testing::ValuesIn(kIntegerCases),
                                            ::testing::ValuesIn(kBufferSizes)),
                         [](const auto& param_info) {
                           // The buffer size becomes part of the name, since GoogleTest requires
                           // each instance of a suite to have a name of its own and the same case
                           // runs once per size.
                           return NameOf(std::get<0>(param_info.param).what,
                                         std::get<1>(param_info.param));
                         });

// What an item held, as the settings reader sees it: blank (an empty line), a number, or a word,
// whose first bytes are kept for the message.
TEST_F(ChannelsTest, ReadNumberItemTellsWhatTheItemHeld) {
  struct ItemCase {
    std::string bytes;
    NumberItem item;
  };
  // Longer than the head that an item keeps, so the last case has its head cut and says so in
  // `head_cut`.
  const std::string long_word(30, 'x');
  // The fields are value, blank, number, head and head_cut. The value alone cannot tell an empty
  // line from a word, as both give 0; the two flags do. A tab or a whole byte order mark still
  // counts as blank though the head keeps its bytes, "7up" counts as a number, and a lone sign or
  // a shortened mark counts as a word.
  const ItemCase cases[] = {
      {"\r\n", {0, true, false, "", false}},
      {"\t\r\n", {0, true, false, "\t", false}},
      {"\xEF\xBB\xBF\r\n", {0, true, false, "\xEF\xBB\xBF", false}},
      {"12\r\n", {12, false, true, "12", false}},
      {"-3,", {-3, false, true, "-3", false}},
      {"7up\r\n", {7, false, true, "7up", false}},
      {"abc\r\n", {0, false, false, "abc", false}},
      {"-\r\n", {0, false, false, "-", false}},
      {"\xEF\xBB"
       "1\r\n",
       {0, false, false,
        "\xEF\xBB"
        "1",
        false}},
      {long_word + "\r\n", {0, false, false, long_word.substr(0, NumberItem::kHeadSize), true}},
  };
  for (const ItemCase& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(test.bytes));
    WriteBytes("NUMBERS", test.bytes);
    ChannelTable files(ending_);
    files.OpenForReading(1, "NUMBERS");
    const std::optional<NumberItem> item = files.ReadNumberItem(1);
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->value, test.item.value);
    EXPECT_EQ(item->blank, test.item.blank);
    EXPECT_EQ(item->number, test.item.number);
    EXPECT_EQ(item->head, test.item.head);
    EXPECT_EQ(item->head_cut, test.item.head_cut);
    EXPECT_TRUE(files.AtEndOfFile(1));
    EXPECT_FALSE(files.ReadNumberItem(1).has_value()) << "nothing left: no item, and no stop";
    // A stop would have closed the channel. Finding it open confirms that running out of items was
    // reported by the return value alone.
    EXPECT_TRUE(files.IsOpen(1));
  }
}

TEST_F(ChannelsTest, ReadIntegerWithNothingButBlanksLeftStops) {
  // Blanks without a line end make no item, unlike an empty line, which reads as 0. What decides
  // is whether a line end or separator is there, not whether there are digits.
  for (const std::string bytes : {"", "   ", "\x1a", "  \x1a"}) {
    WriteBytes("NUMBERS", bytes);
    ChannelTable files(ending_);
    files.OpenForReading(1, "NUMBERS");
    EXPECT_EQ(StopOf([&] { files.ReadInteger(1); }), Failure::kInputPastEndOfFile)
        << "bytes: " << ::testing::PrintToString(bytes);
  }
}

// ---------------------------------------------------------------------------------------------
// WriteLine, OpenForWriting

TEST_F(ChannelsTest, WriteLineWritesTheBytesAndCrLfWhateverTheBufferSize) {
  // All 256 values, among them 0, CR, LF and SUB, which mean something when read. Writing must
  // pass them through unchanged.
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  const std::vector<std::string> lines = {"", "A", std::string(300, 'y'), every_byte, ""};
  std::string expected;
  for (const std::string& line : lines) expected += line + "\r\n";
  // The line of 300 letters takes 302 bytes with its CR LF: it fills a buffer of 302 exactly and
  // misses one of 301 by a single byte. Sizes 1 and 3 are smaller than most of the lines
  // themselves. Each round's commit replaces OUT, so the rounds do not add up.
  for (const std::size_t buffer_size : {std::size_t{1}, std::size_t{3}, std::size_t{301},
                                        std::size_t{302}, kDefaultWriteBufferSize}) {
    ChannelTable files(ending_, kDefaultReadBufferSize, buffer_size);
    files.OpenForWriting(2, "OUT");
    for (const std::string& line : lines) files.WriteLine(2, line);
    files.CommitOutputs();
    EXPECT_EQ(ReadBytes("OUT"), expected) << "write buffer of " << buffer_size;
  }
}

// A block of lines that already end in CR LF, as a recipe or a record is written, between single
// lines: the file holds the same bytes as with WriteLine of every line, whatever the buffer size.
TEST_F(ChannelsTest, WriteLinesOfABlockEqualsWriteLineOfEachLine) {
  LineBlock block;
  for (const std::string& line : {std::string("first"), std::string(), std::string(300, 'z')}) {
    block.Store(line);
  }
  // This takes the place of the 300 letters stored just before, so the block ends up with four
  // lines: "first", an empty one, "last" and 70 letters.
  block.ReplaceLast("last");
  block.Store(std::string(70, 'w'));
  const std::string expected = "before\r\nfirst\r\n\r\nlast\r\n" + std::string(70, 'w') +
                               "\r\nafter\r\n" + "first\r\n\r\nlast\r\n" + std::string(70, 'w') +
                               "\r\n";
  // The text of the block is 7 + 2 + 6 + 72 = 87 bytes. It fits a buffer of 90 by itself, but not
  // behind the 8 bytes of "before" and its CR LF, so this size makes the block arrive at a partly
  // filled buffer. The smaller sizes cannot hold it at all.
  for (const std::size_t buffer_size : {std::size_t{1}, std::size_t{3}, std::size_t{30},
                                        std::size_t{90}, kDefaultWriteBufferSize}) {
    ChannelTable files(ending_, kDefaultReadBufferSize, buffer_size);
    files.OpenForWriting(2, "OUT");
    files.WriteLine(2, "before");
    files.WriteLines(2, block.Text());
    files.WriteLine(2, "after");
    files.WriteLines(2, block.Text());
    files.CommitOutputs();
    EXPECT_EQ(ReadBytes("OUT"), expected) << "write buffer of " << buffer_size;
  }
  // Writing the block twice took nothing out of it; it is emptied by Clear alone.
  EXPECT_EQ(block.Count(), 4U);
  block.Clear();
  EXPECT_EQ(block.Count(), 0U);
  EXPECT_EQ(block.Text(), "");
}

// The buffer grows with the pieces, but a file receives nothing until a buffer of the full size
// is full, and then exactly the pieces that it held.
TEST_F(ChannelsTest, OutputReachesTheFileOnlyWhenAFullSizeBufferIsFull) {
  constexpr std::size_t kBuffer = 64 * 1024;
  const std::string piece = std::string(5000, 'p') + "\r\n";
  // A piece is 5,002 bytes, so 65,536 / 5,002 = 13 pieces fit, 65,026 bytes in all. The 510 bytes
  // left over are too few for a fourteenth.
  const std::size_t pieces_held = kBuffer / piece.size();
  ChannelTable files(ending_, kDefaultReadBufferSize, kBuffer);
  files.OpenForWriting(2, "OUT");
  const std::string new_file = NewFileNameFor("OUT");
  for (std::size_t each = 0; each < pieces_held; ++each) files.WriteLines(2, piece);
  // An empty string, not an empty optional: the new file already exists under its interim name,
  // but none of the 13 pieces has reached it.
  EXPECT_EQ(ReadBytes(new_file), "");
  // The fourteenth piece does not fit, so the 13 held ones go out and this one waits in the
  // buffer. It is not split to fill the 510 free bytes, which the comparison below would show.
  files.WriteLines(2, piece);
  std::string held;
  for (std::size_t each = 0; each < pieces_held; ++each) held += piece;
  EXPECT_EQ(ReadBytes(new_file), held);
  EXPECT_FALSE(ReadBytes("OUT").has_value()) << "the file takes its name at the commit";
  files.CommitOutputs();
  EXPECT_FALSE(ReadBytes(new_file).has_value());
  EXPECT_EQ(ReadBytes("OUT"), held + piece);
}

// A small file is given a small read buffer; what is added to it after the open is read too.
TEST_F(ChannelsTest, AFileThatGrowsAfterItsOpenIsReadWhole) {
  WriteBytes("INPUT", "first\r\n");
  ChannelTable files(ending_);
  files.OpenForReading(1, "INPUT");
  const std::string long_line(20000, 'g');
  // The new content starts with the same 7 bytes as the old, so the first line reads the same
  // whether the channel took its first bytes at the open or takes them now. The 20,000 letters are
  // far more than the file held when it was opened.
  WriteBytes("INPUT", "first\r\n" + long_line + "\r\nlast\r\n");
  EXPECT_EQ(files.ReadLine(1), "first");
  EXPECT_EQ(files.ReadLine(1), long_line);
  EXPECT_EQ(files.ReadLine(1), "last");
  EXPECT_TRUE(files.AtEndOfFile(1));
}

TEST_F(ChannelsTest, AnExistingFileKeepsItsBytesUntilTheCommitAndThenHoldsOnlyTheNew) {
  WriteBytes("OUT", "old content that is longer\r\n");
  // Two names for one file. Writing into the existing file would change BACKUP as well; giving the
  // name OUT to a new file leaves BACKUP with the old bytes.
  ASSERT_EQ(::link("OUT", "BACKUP"), 0);  // as cp -al makes
  ChannelTable files(ending_);
  files.OpenForWriting(2, "OUT");
  files.WriteLine(2, "new");
  // Closing the channels does not publish anything. The name still leads to the old file
  // afterwards, and CommitOutputs can be called once the channels are closed.
  files.CloseAll();
  EXPECT_EQ(ReadBytes("OUT"), "old content that is longer\r\n");
  files.CommitOutputs();
  EXPECT_EQ(ReadBytes("OUT"), "new\r\n");
  EXPECT_EQ(ReadBytes("BACKUP"), "old content that is longer\r\n") << "written through a link";
}

TEST_F(ChannelsTest, AnExistingFileOpenedForWritingAndClosedUnwrittenIsEmpty) {
  WriteBytes("OUT", "old\r\n");
  ChannelTable files(ending_);
  files.OpenForWriting(2, "OUT");
  // A file that did not exist is created at the commit even if nothing was written to it, just as
  // the existing one is emptied.
  files.OpenForWriting(3, "NEW");
  files.CommitOutputs();
  EXPECT_EQ(ReadBytes("OUT"), "");
  EXPECT_EQ(ReadBytes("NEW"), "");
}

TEST_F(ChannelsTest, DestroyingTheTableAbandonsWhatWasNotCommitted) {
  WriteBytes("OUT", "earlier\r\n");
  {
    // The table lives in a block of its own, so its destructor has run before the checks. Neither
    // the names asked for nor the interim ones may show a trace of the two files.
    ChannelTable files(ending_);
    files.OpenForWriting(2, "OUT");
    files.WriteLine(2, "not committed");
    files.OpenForWriting(3, "NEW");
  }
  EXPECT_EQ(ReadBytes("OUT"), "earlier\r\n");
  EXPECT_FALSE(ReadBytes("NEW").has_value());
  EXPECT_FALSE(ReadBytes(NewFileNameFor("OUT")).has_value());
  EXPECT_FALSE(ReadBytes(NewFileNameFor("NEW")).has_value());
}

// A step joined to the outputs (the export's directory) that notes what stood when it was
// committed or abandoned.
class NotingStep final : public OutputStep {
 public:
  // Called by the table during its commit. It looks at the directory at that very moment, which is
  // the one way to see the order of the steps, since afterwards both the rename and the removal of
  // the journal are done.
  std::optional<CommitFailure> Commit() override {
    ++commits;
    out_when_committed = ReadBytes("OUT");
    journal_when_committed = ReadBytes(JournalNameFor("MM2PLOUT")).has_value();
    return failure;
  }
  void Abandon() noexcept override { ++abandons; }

  // What Commit returns; while it is empty the commit counts as a success.
  std::optional<CommitFailure> failure;
  int commits = 0;
  int abandons = 0;
  // Stays empty when Commit was not called, which sets that apart from a file that was there but
  // empty.
  std::optional<std::string> out_when_committed;
  bool journal_when_committed = false;
};

// A joined step is committed after the new files take their places and before the journal of
// the file appended to in place is removed (the commit point), once; abandoned with the other
// outputs, once; and a step whose commit fails stops the run naming its file, and is abandoned
// with the file appended to rolled back.
TEST_F(ChannelsTest, AJoinedStepIsCommittedBetweenTheRenamesAndTheJournal) {
  struct StepCase {
    const char* what;
    bool abandon;
    bool step_fails;
    std::string out_after;
    std::string appended_after;
  };
  // In the last row the two files end differently. OUT had already been replaced when the step
  // failed, so it keeps the new line, while the file appended to still had its journal and goes
  // back to "earlier".
  const StepCase cases[] = {
      {"committed", false, false, "new\r\n", "earlier\r\nadded\r\n"},
      {"abandoned", true, false, "old\r\n", "earlier\r\n"},
      {"its commit fails", false, true, "new\r\n", "earlier\r\n"},
  };
  for (const StepCase& each : cases) {
    SCOPED_TRACE(each.what);
    WriteBytes("OUT", "old\r\n");
    WriteBytes("MM2PLOUT", "earlier\r\n");
    RecordingEnding ending;
    // Declared outside the table's block so that it outlives the table. The counts are read after
    // the destructor has run, so a second Abandon made from there would be counted too.
    NotingStep step;
    if (each.step_fails) step.failure = CommitFailure{EXDEV, "cookbook"};
    {
      ChannelTable files(ending);
      files.OpenForWriting(2, "OUT");
      files.WriteLine(2, "new");
      files.OpenForAppending(3, "MM2PLOUT");
      files.WriteLine(3, "added");
      files.JoinOutputs(step);
      if (each.abandon) {
        files.AbandonOutputs();
      } else if (each.step_fails) {
        EXPECT_EQ(StopOf([&] { files.CommitOutputs(); }), Failure::kPathFileAccessError);
        // The cause names the file that the step gave with its failure, not one of the table's own
        // outputs.
        EXPECT_EQ(files.LastFailureCause().file, "cookbook");
      } else {
        files.CommitOutputs();
      }
    }
    EXPECT_EQ(step.commits, each.abandon ? 0 : 1);
    EXPECT_EQ(step.abandons, each.abandon || each.step_fails ? 1 : 0) << "a failed step too";
    if (!each.abandon) {
      EXPECT_EQ(step.out_when_committed, "new\r\n") << "the new files first";
      EXPECT_TRUE(step.journal_when_committed) << "the journal last";
    }
    EXPECT_EQ(ReadBytes("OUT"), each.out_after);
    EXPECT_EQ(ReadBytes("MM2PLOUT"), each.appended_after);
    EXPECT_FALSE(ReadBytes(JournalNameFor("MM2PLOUT")).has_value());
  }
}

TEST_F(ChannelsTest, ChannelsAreFreeAgainAfterCloseAll) {
  WriteBytes("INPUT", "A\r\n");
  ChannelTable files(ending_);
  files.OpenForReading(1, "INPUT");
  files.OpenForWriting(2, "OUT");
  // The commit closes the channels too, also channel 1, which was open for reading. Both numbers
  // can then be used again, and channel 2 may change from writing to reading.
  files.CommitOutputs();
  EXPECT_FALSE(files.IsOpen(1));
  EXPECT_FALSE(files.IsOpen(2));
  files.OpenForReading(1, "INPUT");
  files.OpenForReading(2, "INPUT");
  EXPECT_EQ(files.ReadLine(2), "A");
}

// ---------------------------------------------------------------------------------------------
// OpenForAppending

struct AppendCase {
  const char* what;
  std::optional<std::string> existing;  // nothing: the file does not exist
  std::vector<std::string> lines;
  // The whole file after the commit, not just what was added.
  std::string expected;
};

// Longer than the 128 bytes at the end in which a SUB is looked for. It must stay defined above
// the table that uses it, since objects of one source file are initialized in the order they
// stand.
const std::string kLongTail(200, 't');

// The window is tested on both sides of its edge: with 127 letters after it the SUB is the 128th
// byte from the end and cuts the file there, giving "A", a CR LF and the new line; with 128
// letters it is the 129th and stays as content. The extra CR LF depends on the last byte kept: CR
// counts as a line end, a lone LF does not. With no lines written, the file must stay byte for
// byte as it was.
const std::vector<AppendCase> kAppendCases = {
    {"a missing file is created", std::nullopt, {"X"}, "X\r\n"},
    {"a missing file is created empty", std::nullopt, {}, ""},
    {"after the content", "A\r\n", {"X", "Y"}, "A\r\nX\r\nY\r\n"},
    {"an empty file", "", {"X"}, "X\r\n"},
    {"the SUB at the end is overwritten", "A\r\n\x1a", {"X"}, "A\r\nX\r\n"},
    {"nothing written leaves the SUB", "A\r\n\x1a", {}, "A\r\n\x1a"},
    // The content before the SUB has no line end: one comes first.
    {"everything from the first SUB on is replaced", "AB\x1aSTALE\x1aMORE", {"X"}, "AB\r\nX\r\n"},
    {"nothing written leaves the stale bytes", "AB\x1aSTALE", {}, "AB\x1aSTALE"},
    {"a SUB that is the 128th byte from the end counts",
     "A\x1a" + std::string(127, 'z'),
     {"X"},
     "A\r\nX\r\n"},
    {"a SUB before the last 128 bytes is content",
     "A\x1a" + kLongTail,
     {"X"},
     "A\x1a" + kLongTail + "\r\nX\r\n"},
    {"a SUB that is the 129th byte from the end is content",
     "A\x1a" + std::string(128, 'z'),
     {"X"},
     "A\x1a" + std::string(128, 'z') + "\r\nX\r\n"},
    {"a last line without its line end gets one first", "A\r\nB", {"X"}, "A\r\nB\r\nX\r\n"},
    {"a line feed alone is no line end", "A\n", {"X"}, "A\n\r\nX\r\n"},
    {"a carriage return alone ends the last line", "A\r", {"X"}, "A\rX\r\n"},
    {"nothing written adds no line end", "A\r\nB", {}, "A\r\nB"},
};

// The append rules hold whatever the buffer size, and written behind as written at once.
class AppendRulesTest
    : public ChannelsTest,
      public ::testing::WithParamInterface<std::tuple<AppendCase, std::size_t, bool>> {};

TEST_P(AppendRulesTest, WritesAfterTheContent) {
  const auto& [append_case, buffer_size, behind] = GetParam();
  // For a case without existing content the file is not made at all, so the open has to create it.
  if (append_case.existing) WriteBytes("MM2PLOUT", *append_case.existing);
  ChannelTable files(ending_, kDefaultReadBufferSize, buffer_size);
  if (behind) files.WriteBehind(SystemFiles());
  files.OpenForAppending(2, "MM2PLOUT");
  for (const std::string& line : append_case.lines) files.WriteLine(2, line);
  files.CommitOutputs();
  EXPECT_EQ(ReadBytes("MM2PLOUT"), append_case.expected);
  EXPECT_FALSE(ReadBytes(JournalNameFor("MM2PLOUT")).has_value()) << "committed";
  EXPECT_FALSE(ReadBytes(NewFileNameFor("MM2PLOUT")).has_value());
}

INSTANTIATE_TEST_SUITE_P(SubRules, AppendRulesTest,
                         ::testing::Combine(::testing::ValuesIn(kAppendCases),
                                            ::testing::Values(std::size_t{1}, std::size_t{4},
                                                              kDefaultWriteBufferSize),
                                            ::testing::Bool()),
                         [](const auto& param_info) {
                           // The suffix keeps the names apart, as each case and size runs twice,
                           // once in each way of writing.
                           return NameOf(std::get<0>(param_info.param).what,
                                         std::get<1>(param_info.param)) +
                                  (std::get<2>(param_info.param) ? "_behind" : "");
                         });

// ---------------------------------------------------------------------------------------------
// The identity check: "File already open"

enum class OpenMode { kRead, kWrite, kAppend };

// Turns a mode held as data into the matching call, so that the table below can pair any first
// open with any second one.
void OpenIn(ChannelTable& files, OpenMode mode, Channel channel, std::string_view name) {
  switch (mode) {
    case OpenMode::kRead:
      files.OpenForReading(channel, name);
      break;
    case OpenMode::kWrite:
      files.OpenForWriting(channel, name);
      break;
    case OpenMode::kAppend:
      files.OpenForAppending(channel, name);
      break;
  }
}

// INPUT is opened first in `first_mode`; then `second_name` is opened on another channel in
// `second_mode`. An empty `stop` means that the second open must go through.
struct IdentityCase {
  const char* what;
  OpenMode first_mode;
  OpenMode second_mode;
  const char* second_name;  // reaches the file INPUT some way
  std::optional<Failure> stop;
};

constexpr Failure kConflict = Failure::kFileAlreadyOpen;
// An output is never written through a symbolic link, whatever it points to.
constexpr Failure kLinkRefused = Failure::kPathFileAccessError;

// What decides is the file reached, not the spelling: "./INPUT", "sub/../INPUT" and the hard link
// all lead to the file that is open, so writing there conflicts. Reading conflicts in none of
// these rows, because an output is prepared in another file while the name still leads to the old
// one. The symbolic link is refused for output by its kind, hence the other failure.
const IdentityCase kIdentityCases[] = {
    {"the same name for writing", OpenMode::kRead, OpenMode::kWrite, "INPUT", kConflict},
    {"a path for writing", OpenMode::kRead, OpenMode::kWrite, "./INPUT", kConflict},
    {"a longer path for writing", OpenMode::kRead, OpenMode::kWrite, "sub/../INPUT", kConflict},
    {"a hard link for writing", OpenMode::kRead, OpenMode::kWrite, "HARD", kConflict},
    {"a symbolic link for writing", OpenMode::kRead, OpenMode::kWrite, "SOFT", kLinkRefused},
    {"a symbolic link for appending", OpenMode::kRead, OpenMode::kAppend, "SOFT", kLinkRefused},
    // What is written is a new file until the commit: reading the name reads the old one.
    {"reading another spelling of what is written", OpenMode::kWrite, OpenMode::kRead, "input",
     std::nullopt},
    {"a path for appending", OpenMode::kRead, OpenMode::kAppend, "./INPUT", kConflict},
    {"reading what is being written", OpenMode::kWrite, OpenMode::kRead, "SOFT", std::nullopt},
    // A file with two names is appended to through a copy: its other name reads the old one.
    {"reading what is being appended to", OpenMode::kAppend, OpenMode::kRead, "HARD", std::nullopt},
    {"writing what is being written", OpenMode::kWrite, OpenMode::kWrite, "./INPUT", kConflict},
    {"two readers", OpenMode::kRead, OpenMode::kRead, "HARD", std::nullopt},
};

class IdentityTest : public ChannelsTest, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(IdentityTest, AFileReachedAnotherWayIsTheSameFile) {
  const IdentityCase& identity_case = GetParam();
  const std::string content = "precious\r\n";
  WriteBytes("INPUT", content);
  // The directory has to exist for "sub/../INPUT" to resolve, since the system looks up each part
  // of a path.
  ASSERT_EQ(::mkdir("sub", 0700), 0);
  ASSERT_EQ(::link("INPUT", "HARD"), 0);
  ASSERT_EQ(::symlink("INPUT", "SOFT"), 0);
  ChannelTable files(ending_);
  // An output opened ahead of the pair and left uncommitted, so that a stop at the second open can
  // be seen to abandon files that had no part in the conflict.
  files.OpenForWriting(5, "WRITTEN");
  files.WriteLine(5, "not committed");
  OpenIn(files, identity_case.first_mode, 1, "INPUT");
  const std::optional<Failure> stop =
      StopOf([&] { OpenIn(files, identity_case.second_mode, 2, identity_case.second_name); });
  EXPECT_EQ(stop, identity_case.stop);
  if (identity_case.stop) {
    EXPECT_EQ(ReadBytes("INPUT"), content) << "the input must be untouched";
    EXPECT_FALSE(ReadBytes("WRITTEN").has_value()) << "a stop abandons the new files";
  }
}

INSTANTIATE_TEST_SUITE_P(Identity, IdentityTest, ::testing::ValuesIn(kIdentityCases),
                         [](const auto& param_info) { return NameOf(param_info.param.what); });

TEST_F(ChannelsTest, TypingASortedFileAsTheInputStopsWithTheInputUntouched) {
  WriteBytes("OTHER", "---Start\r\nmy recipe\r\n---End\r\n");
  ChannelTable files(ending_);
  // The input is opened by a path and the output by the bare name, so comparing names would not
  // find them equal. PLATTERO, opened in between without trouble, must be gone after the stop as
  // well.
  files.OpenForReading(1, "./OTHER");
  files.OpenForWriting(2, "PLATTERO");
  EXPECT_EQ(StopOf([&] { files.OpenForWriting(7, "OTHER"); }), Failure::kFileAlreadyOpen);
  EXPECT_EQ(ReadBytes("OTHER"), "---Start\r\nmy recipe\r\n---End\r\n");
  EXPECT_FALSE(ReadBytes("PLATTERO").has_value());
}

TEST_F(ChannelsTest, AChannelThatIsOpenCannotBeOpenedAgain) {
  WriteBytes("A", "");
  WriteBytes("B", "");
  ChannelTable files(ending_);
  files.OpenForReading(1, "A");
  // B is a different file from A, so the refusal comes from the channel being in use and not from
  // the identity check, which gives the same failure.
  EXPECT_EQ(StopOf([&] { files.OpenForReading(1, "B"); }), Failure::kFileAlreadyOpen);
}

// ---------------------------------------------------------------------------------------------
// Names that differ in letter case

TEST_F(ChannelsTest, AnExistingFileIsFoundWhateverTheLetterCase) {
  ASSERT_EQ(::mkdir("Sub", 0700), 0);
  WriteBytes("capture.txt", "small\r\n");
  WriteBytes("Sub/Mixed.Txt", "mixed\r\n");
  WriteBytes("DATA", "capitals\r\n");
  WriteBytes("data", "small letters\r\n");
  struct Case {
    const char* name;
    const char* first_line;
  };
  // "DATA" and "data" both exist, and an exact match wins over one that differs in case. In the
  // other rows just one entry matches when case is ignored. The folder parts are spelled exactly
  // throughout; the search shown here concerns the last part of the path. The directory must be on
  // a file system that tells letter cases apart.
  const Case cases[] = {
      {"CAPTURE.TXT", "small"},   {"Capture.Txt", "small"},
      {"Sub/MIXED.TXT", "mixed"}, {"./Sub/../Sub/mixed.txt", "mixed"},
      {"DATA", "capitals"},       {"data", "small letters"},
  };
  for (const Case& each : cases) {
    ChannelTable files(ending_);
    files.OpenForReading(1, each.name);
    EXPECT_EQ(files.ReadLine(1), each.first_line) << each.name;
  }
}

TEST_F(ChannelsTest, TwoEntriesThatDifferOnlyInCaseAndNoExactOneAreNotFound) {
  WriteBytes("Recipes", "");
  WriteBytes("recipes", "");
  ChannelTable files(ending_);
  // With two candidates and no exact match the open does not pick one: the outcome must not depend
  // on which entry the directory happens to list first.
  EXPECT_EQ(StopOf([&] { files.OpenForReading(1, "RECIPES"); }), Failure::kFileNotFound);
}

TEST_F(ChannelsTest, FilesThatTheProgramCreatesKeepTheirExactNames) {
  WriteBytes("other", "small letters\r\n");
  ChannelTable files(ending_);
  // The search that ignores case serves reading. An output called OTHER must not land in the
  // existing "other", so both files stand side by side after the commit.
  files.OpenForWriting(2, "OTHER");
  files.WriteLine(2, "new");
  files.CommitOutputs();
  EXPECT_EQ(ReadBytes("other"), "small letters\r\n");
  EXPECT_EQ(ReadBytes("OTHER"), "new\r\n");
}

// ---------------------------------------------------------------------------------------------
// Failures: each stops through FatalStop after every channel was closed with its output

struct FailureCase {
  const char* what;
  // A plain function pointer, which a lambda without captures converts to. A row therefore gets
  // everything it works on through the table passed in and the files that the test has made.
  void (*provoke)(ChannelTable& files);
  Failure failure;
};

// The rows rely on what the test sets up: a directory "dir" and a file PLAIN with one line.
// Channels 0 and 256 are the nearest numbers outside the range from 1 to 255. The name with a byte
// 0 is given its length, as it would otherwise end at that byte, and 300 letters exceed the 255
// bytes that Linux file systems commonly allow for one name.
const FailureCase kFailureCases[] = {
    {"a missing input file", [](ChannelTable& files) { files.OpenForReading(1, "NOSUCH"); },
     Failure::kFileNotFound},
    {"a missing directory for reading",
     [](ChannelTable& files) { files.OpenForReading(1, "nodir/FILE"); }, Failure::kPathNotFound},
    {"a missing directory deeper down",
     [](ChannelTable& files) { files.OpenForReading(1, "dir/nodir/FILE"); },
     Failure::kPathNotFound},
    {"a missing directory for writing",
     [](ChannelTable& files) { files.OpenForWriting(2, "nodir/FILE"); }, Failure::kPathNotFound},
    {"a missing directory for appending",
     [](ChannelTable& files) { files.OpenForAppending(2, "nodir/FILE"); }, Failure::kPathNotFound},
    {"a file used as a directory",
     [](ChannelTable& files) { files.OpenForReading(1, "PLAIN/FILE"); }, Failure::kPathNotFound},
    {"an empty name for reading", [](ChannelTable& files) { files.OpenForReading(1, ""); },
     Failure::kBadFileNameOrNumber},
    {"an empty name for writing", [](ChannelTable& files) { files.OpenForWriting(2, ""); },
     Failure::kBadFileNameOrNumber},
    {"an empty name for appending", [](ChannelTable& files) { files.OpenForAppending(2, ""); },
     Failure::kBadFileNameOrNumber},
    {"a name holding a byte 0",
     [](ChannelTable& files) { files.OpenForReading(1, std::string_view("A\0B", 3)); },
     Failure::kBadFileName},
    {"a name too long for the system",
     [](ChannelTable& files) { files.OpenForWriting(2, std::string(300, 'n')); },
     Failure::kBadFileName},
    {"a directory as the input", [](ChannelTable& files) { files.OpenForReading(1, "dir"); },
     Failure::kPathFileAccessError},
    {"the current directory as the input",
     [](ChannelTable& files) { files.OpenForReading(1, "."); }, Failure::kPathFileAccessError},
    {"a directory for writing", [](ChannelTable& files) { files.OpenForWriting(2, "dir"); },
     Failure::kPathFileAccessError},
    {"a directory for appending", [](ChannelTable& files) { files.OpenForAppending(2, "dir"); },
     Failure::kPathFileAccessError},
    {"a device as the input", [](ChannelTable& files) { files.OpenForReading(1, "/dev/null"); },
     Failure::kPathFileAccessError},
    {"reading past the end",
     [](ChannelTable& files) {
       // PLAIN has one line, so the first read succeeds and the second one stops.
       files.OpenForReading(1, "PLAIN");
       files.ReadLine(1);
       files.ReadLine(1);
     },
     Failure::kInputPastEndOfFile},
    {"a channel below 1", [](ChannelTable& files) { files.OpenForReading(0, "PLAIN"); },
     Failure::kBadFileNameOrNumber},
    {"a channel above 255", [](ChannelTable& files) { files.OpenForWriting(256, "NEW"); },
     Failure::kBadFileNameOrNumber},
    {"reading a channel that is not open", [](ChannelTable& files) { files.ReadLine(3); },
     Failure::kBadFileNameOrNumber},
    {"writing to a channel open for reading",
     [](ChannelTable& files) {
       files.OpenForReading(1, "PLAIN");
       files.WriteLine(1, "x");
     },
     Failure::kBadFileNameOrNumber},
    {"a device for writing", [](ChannelTable& files) { files.OpenForWriting(2, "/dev/full"); },
     Failure::kPathFileAccessError},
    {"a device for appending", [](ChannelTable& files) { files.OpenForAppending(2, "/dev/full"); },
     Failure::kPathFileAccessError},
};

class FailureTest : public ChannelsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, StopsWithItsMessageAndLeavesEveryOutputAsItWas) {
  const FailureCase& failure_case = GetParam();
  ASSERT_EQ(::mkdir("dir", 0700), 0);
  WriteBytes("PLAIN", "one line\r\n");
  WriteBytes("WRITTEN", "earlier\r\n");
  ChannelTable files(ending_);
  // Two files written before the failure: one that existed, one that did not.
  files.OpenForWriting(9, "WRITTEN");
  files.WriteLine(9, "not committed");
  files.OpenForWriting(200, "LATER");
  files.WriteLine(200, "not committed either");
  EXPECT_EQ(StopOf([&] { failure_case.provoke(files); }), failure_case.failure);
  // One stop in all: closing and abandoning the two other files on the way out must not report a
  // failure of its own.
  EXPECT_EQ(ending_.stops.size(), 1U);
  EXPECT_FALSE(files.IsOpen(9));
  EXPECT_FALSE(files.IsOpen(200));
  EXPECT_EQ(ReadBytes("WRITTEN"), "earlier\r\n");
  EXPECT_FALSE(ReadBytes("LATER").has_value());
  EXPECT_FALSE(ReadBytes(NewFileNameFor("WRITTEN")).has_value());
  EXPECT_FALSE(ReadBytes(NewFileNameFor("LATER")).has_value());
  EXPECT_EQ(ReadBytes("PLAIN"), "one line\r\n");
}

INSTANTIATE_TEST_SUITE_P(Messages, FailureTest, ::testing::ValuesIn(kFailureCases),
                         [](const auto& param_info) { return NameOf(param_info.param.what); });

// Restores the open-files limit when the test ends.
class OpenFilesLimit {
 public:
  // Lowers the soft limit alone. The hard limit stays as it was, so a process without special
  // rights can raise the soft one again in the destructor.
  explicit OpenFilesLimit(rlim_t soft_limit) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = soft_limit;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~OpenFilesLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  // A copy would restore the limit a second time, perhaps while another object still needs it
  // lowered.
  OpenFilesLimit(const OpenFilesLimit&) = delete;
  OpenFilesLimit& operator=(const OpenFilesLimit&) = delete;

 private:
  rlimit saved_{};
};

TEST_F(ChannelsTest, ALoweredOpenFilesLimitGivesTooManyFiles) {
  ChannelTable files(ending_);
  files.OpenForWriting(2, "WRITTEN");
  files.WriteLine(2, "kept");
  // The lowest free descriptor tells how many are in use; allow three more.
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  ::close(probe);
  std::optional<Failure> stop;
  {
    // The limit is one above the highest descriptor allowed. If the probe got 5, the limit is 8
    // and descriptors 5, 6 and 7 can still be opened, far fewer than the 18 files tried below. The
    // block ends before the checks, because reading files back needs descriptors again.
    const OpenFilesLimit limit(static_cast<rlim_t>(probe) + 3);
    stop = StopOf([&] {
      for (Channel channel = 3; channel <= 20; ++channel) {
        files.OpenForWriting(channel, "FILE" + std::to_string(channel));
        files.WriteLine(channel, "line");
      }
    });
  }
  EXPECT_EQ(stop, Failure::kTooManyFiles);
  // Every file opened before the limit was reached is abandoned with the rest.
  for (Channel channel = 2; channel <= 20; ++channel) {
    // Names beyond the one that met the limit were never opened; they pass the same checks, so the
    // test need not know at which channel the stop came.
    const std::string name = channel == 2 ? "WRITTEN" : "FILE" + std::to_string(channel);
    EXPECT_FALSE(ReadBytes(name).has_value()) << name;
    EXPECT_FALSE(ReadBytes(NewFileNameFor(name)).has_value()) << name;
  }
}

// A write past the file-size limit of a child process (the program's own signal set-up ignores
// SIGXFSZ) stops with "Disk full": the new file is removed, and the file appended to in place is
// rolled back to what it held before this run, its journal removed. Written behind, the writer
// thread meets the limit, and the stop comes at a later piece or hand-over.
TEST_F(ChannelsTest, AFileSizeLimitLeavesEveryFileAsItWas) {
  constexpr std::size_t kBuffer = 4096;
  constexpr rlim_t kLimit = 20000;
  // A piece is 42 bytes, so 97 pieces, 4,074 bytes, fit in a buffer. Two such loads after the
  // 12,000 bytes of APPENDED and the CR LF that its unfinished line gets make 20,150, past the
  // limit of 20,000, while the first load alone reaches 16,076. The other file gets up to 42,000
  // bytes and so meets the limit by itself.
  const std::string piece = "first line of a piece\r\nsecond line\r\n-End\r\n";
  const std::string earlier(12000, 'e');
  for (const bool behind : {false, true}) {
    SCOPED_TRACE(behind ? "written behind" : "written at once");
    WriteBytes("APPENDED", earlier);
    // The limit is set in a child because lowering the hard limit cannot be undone without special
    // rights, and the parent still has files to read and write.
    const pid_t child = ::fork();
    if (child == 0) {
      InstallSignalHandlers();
      const rlimit limit{kLimit, kLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
      RecordingEnding ending;
      ChannelTable files(ending, kDefaultReadBufferSize, kBuffer);
      if (behind) files.WriteBehind(SystemFiles());
      files.OpenForAppending(3, "APPENDED");
      // One buffer reaches the file now, the next stays buffered and runs past the limit at
      // close.
      for (std::size_t each = 0; each < 2 * (kBuffer / piece.size()); ++each)
        files.WriteLines(3, piece);
      files.OpenForWriting(2, "LIMITED");
      // The child leaves through _exit, which runs no destructors. What the parent finds
      // afterwards was therefore cleaned up by the stop itself and not by the end of the table.
      const std::optional<Failure> stop = StopOf([&] {
        for (int written = 0; written < 1000; ++written) files.WriteLines(2, piece);
      });
      ::_exit(stop == Failure::kDiskFull && files.LastFailureCause().error_number == EFBIG &&
                      !files.IsOpen(3)
                  ? 0
                  : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Had the signal for the limit not been ignored, the child would have been killed by it and
    // would not have exited with a status.
    ASSERT_TRUE(WIFEXITED(status)) << "the write past the limit ended the process";
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the write past the limit did not stop with Disk full";
    EXPECT_FALSE(ReadBytes("LIMITED").has_value());
    EXPECT_FALSE(ReadBytes(NewFileNameFor("LIMITED")).has_value());
    EXPECT_EQ(ReadBytes("APPENDED"), earlier);
    EXPECT_FALSE(ReadBytes(JournalNameFor("APPENDED")).has_value());
  }
}

// A piece larger than the buffer goes out in one write of its own, after the buffered ones; when
// that write fails, the file is abandoned and the name keeps what it held.
TEST_F(ChannelsTest, APieceLargerThanTheBufferThatCannotBeWrittenLeavesTheFileAsItWas) {
  // This is 7 bytes and the large piece 102, against a buffer of 16 and a file limit of 150. The
  // small and one large piece make 109 and fit; a second large one would make 211 and fails.
  const std::string small = "small\r\n";
  const std::string large = std::string(100, 'x') + "\r\n";
  WriteBytes("OUT", "earlier\r\n");
  const pid_t child = ::fork();
  if (child == 0) {
    InstallSignalHandlers();
    const rlimit limit{150, 150};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
    RecordingEnding ending;
    ChannelTable files(ending, kDefaultReadBufferSize, 16);
    files.OpenForWriting(2, "OUT");
    files.WriteLines(2, small);
    files.WriteLines(2, large);
    // Read while the channel is still open: both pieces are in the interim file already, in the
    // order written, so the large one did not overtake the small one waiting in the buffer.
    const bool written = ReadBytes(NewFileNameFor("OUT")) == small + large;
    const std::optional<Failure> stop = StopOf([&] { files.WriteLines(2, large); });
    ::_exit(stop == Failure::kDiskFull && written ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadBytes("OUT"), "earlier\r\n");
  EXPECT_FALSE(ReadBytes(NewFileNameFor("OUT")).has_value());
}

TEST_F(ChannelsTest, AnOutputNameIsCheckedAgainstTheInputAndForItsKindBeforeAnythingOpens) {
  const std::string content = "precious\r\n";
  WriteBytes("INPUT", content);
  WriteBytes("KEPT", "kept\r\n");
  ASSERT_EQ(::link("INPUT", "HARD"), 0);
  ASSERT_EQ(::symlink("KEPT", "LINK"), 0);
  ASSERT_EQ(::symlink("nowhere", "DANGLING"), 0);
  ASSERT_EQ(::mkfifo("FIFO", 0600), 0);
  ASSERT_EQ(::mkdir("DIRECTORY", 0700), 0);
  struct Case {
    const char* name;
    std::optional<Failure> stop;
    OutputFault fault;
  };
  // "./input" passes because output names are taken exactly, so it would be a new file beside
  // INPUT. LINK is refused although it leads to a regular file: what counts is the entry itself,
  // not its target. A clash with the input gives a failure without an output fault.
  const Case cases[] = {
      {"INPUT", Failure::kFileAlreadyOpen, OutputFault::kNone},
      {"./input", std::nullopt, OutputFault::kNone},  // another file, if any
      {"HARD", Failure::kFileAlreadyOpen, OutputFault::kNone},
      {"LINK", Failure::kPathFileAccessError, OutputFault::kNotRegular},
      {"DANGLING", Failure::kPathFileAccessError, OutputFault::kNotRegular},
      {"FIFO", Failure::kPathFileAccessError, OutputFault::kNotRegular},
      {"DIRECTORY", Failure::kPathFileAccessError, OutputFault::kNotRegular},
      {"/dev/null", Failure::kPathFileAccessError, OutputFault::kNotRegular},
      {"KEPT", std::nullopt, OutputFault::kNone},
      {"NEW", std::nullopt, OutputFault::kNone},
  };
  for (const Case& check : cases) {
    SCOPED_TRACE(check.name);
    // Each row gets a new table, since a stop closes the channels and the check needs the input
    // open on channel 1.
    ChannelTable files(ending_);
    files.OpenForReading(1, "INPUT");
    const std::string_view names[] = {check.name};
    EXPECT_EQ(StopOf([&] { files.CheckOutputs(1, names); }), check.stop);
    EXPECT_EQ(files.LastFailureCause().output, check.fault);
    if (check.fault != OutputFault::kNone) {
      EXPECT_EQ(files.LastFailureCause().file, check.name);
    }
  }
  EXPECT_EQ(ReadBytes("INPUT"), content);
  EXPECT_EQ(ReadBytes("KEPT"), "kept\r\n");
  EXPECT_FALSE(ReadBytes("NEW").has_value()) << "a check creates nothing";
  // Creating a file through the dangling link would have made its target, so this shows that the
  // link was not followed.
  EXPECT_FALSE(ReadBytes("nowhere").has_value());
}

TEST_F(ChannelsTest, TwoOutputNamesOfOneFileAreRefusedNamingBoth) {
  WriteBytes("INPUT", "capture\r\n");
  WriteBytes("MM2PLOUT", "records\r\n");
  ASSERT_EQ(::link("MM2PLOUT", "IMPORT.MMF"), 0);
  ChannelTable files(ending_);
  files.OpenForReading(1, "INPUT");
  // The two names of one file are not neighbours in the list, and the names around them do not
  // exist. The later of the pair is reported as `file`, the earlier as `other_file`.
  const std::string_view names[] = {"PLATTERO", "IMPORT.MMF", "CC2PLOUT", "MM2PLOUT"};
  EXPECT_EQ(StopOf([&] { files.CheckOutputs(1, names); }), Failure::kFileAlreadyOpen);
  EXPECT_EQ(files.LastFailureCause().output, OutputFault::kSameFile);
  EXPECT_EQ(files.LastFailureCause().file, "MM2PLOUT");
  EXPECT_EQ(files.LastFailureCause().other_file, "IMPORT.MMF");
  EXPECT_EQ(ReadBytes("MM2PLOUT"), "records\r\n");
  // Distinct files, and names that do not exist, pass.
  const std::string_view apart[] = {"PLATTERO", "IMPORT.MMF", "CC2PLOUT"};
  EXPECT_EQ(StopOf([&] { files.CheckOutputs(1, apart); }), std::nullopt);
}

// Runs `check` in a child process without the rights of root, and gives its exit status; -1
// when the rights cannot be given up.
template <typename Check>
int RunWithoutPrivileges(Check check) {
  const pid_t child = ::fork();
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    // The group goes first: once the user has changed, the process no longer has the right to
    // change its group. The status 100 is kept for this failure.
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) ::_exit(100);
    ::_exit(check());
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  // A child's status carries 8 bits, so `check` should return a value from 0 to 255, and not 100,
  // which would be taken for rights that could not be given up.
  return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

TEST_F(ChannelsTest, AFileWithoutPermissionIsAnAccessError) {
  // The directory must be reachable by the unprivileged child; the files are not.
  ASSERT_EQ(::chmod(scratch_.Path().c_str(), 0755), 0);
  WriteBytes("LOCKED", "secret\r\n");
  ASSERT_EQ(::chmod("LOCKED", 0000), 0);
  // Run by an ordinary user, the test owns this directory and could replace the file by renaming a
  // new one over it whatever its mode. The refusal must therefore come from the mode of the file
  // itself.
  WriteBytes("READONLY", "old\r\n");
  ASSERT_EQ(::chmod("READONLY", 0444), 0);
  struct Case {
    const char* what;
    void (*provoke)(ChannelTable& files);
  };
  const Case cases[] = {
      {"reading", [](ChannelTable& files) { files.OpenForReading(1, "LOCKED"); }},
      {"writing", [](ChannelTable& files) { files.OpenForWriting(2, "READONLY"); }},
      {"appending", [](ChannelTable& files) { files.OpenForAppending(2, "READONLY"); }},
  };
  for (const Case& each : cases) {
    const int status = RunWithoutPrivileges([&] {
      RecordingEnding ending;
      ChannelTable files(ending);
      const std::optional<Failure> stop = StopOf([&] { each.provoke(files); });
      // The failure travels back to the parent as the exit status; 99 stands for no stop at all
      // and makes the comparison fail.
      return stop ? static_cast<int>(*stop) : 99;
    });
    if (status < 0) GTEST_SKIP() << "cannot run without the rights of root";
    EXPECT_EQ(status, static_cast<int>(Failure::kPathFileAccessError)) << each.what;
  }
  ASSERT_EQ(::chmod("READONLY", 0644), 0);
  EXPECT_EQ(ReadBytes("READONLY"), "old\r\n");
}

// ---------------------------------------------------------------------------------------------
// The errno table, row by row

TEST(FailureTable, SystemErrorsMapToTheirMessages) {
  struct Row {
    int error_number;
    std::string_view message;
  };
  // EAGAIN and EWOULDBLOCK are the same number on Linux. As rows of a list both can stand here,
  // where two equal case labels in a switch would not compile.
  const Row rows[] = {
      {ENOENT, "File not found"},
      {ENOTDIR, "Path not found"},
      {ENAMETOOLONG, "Bad file name"},
      {EILSEQ, "Bad file name"},
      {EAGAIN, "Permission denied"},
      {EWOULDBLOCK, "Permission denied"},
      {ETXTBSY, "Permission denied"},
      {EBUSY, "Permission denied"},
      {EACCES, "Path/File access error"},
      {EPERM, "Path/File access error"},
      {EROFS, "Path/File access error"},
      {EISDIR, "Path/File access error"},
      {EIO, "Path/File access error"},
      {EMFILE, "Too many files"},
      {ENFILE, "Too many files"},
      {ENOSPC, "Disk full"},
      {EDQUOT, "Disk full"},
      {ENOMEM, "Out of memory"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(FailureMessage(FailureFromErrno(row.error_number)), row.message)
        << "errno " << row.error_number;
  }
}

TEST(FailureTable, EveryFailureHasItsOwnMessageAndAddress) {
  const std::array<std::pair<Failure, std::string_view>, 12> messages = {{
      {Failure::kFileNotFound, "File not found"},
      {Failure::kPathNotFound, "Path not found"},
      {Failure::kBadFileNameOrNumber, "Bad file name or number"},
      {Failure::kBadFileName, "Bad file name"},
      {Failure::kPermissionDenied, "Permission denied"},
      {Failure::kPathFileAccessError, "Path/File access error"},
      {Failure::kTooManyFiles, "Too many files"},
      {Failure::kFileAlreadyOpen, "File already open"},
      {Failure::kInputPastEndOfFile, "Input past end of file"},
      {Failure::kDiskFull, "Disk full"},
      {Failure::kIllegalFunctionCall, "Illegal function call"},
      {Failure::kOutOfMemory, "Out of memory"},
  }};
  std::vector<std::uint16_t> addresses;
  for (const auto& [failure, message] : messages) {
    EXPECT_EQ(FailureMessage(failure), message);
    addresses.push_back(FailureAddress(failure));
  }
  std::sort(addresses.begin(), addresses.end());
  // After the sort, equal addresses would be neighbours, so finding no equal pair shows that all
  // twelve differ.
  EXPECT_EQ(std::adjacent_find(addresses.begin(), addresses.end()), addresses.end());
}

// ---------------------------------------------------------------------------------------------
// OpenCaptureForReading: a walked capture goes straight to its listed file; whatever changed
// since the listing is decided by the usual open. Read ahead, the capture is as it was when it
// was read ahead, and that comes after the listing too.

// Every line left on `channel`, each followed by "|".
std::string LinesLeft(ChannelTable& files, Channel channel) {
  // The mark after each line keeps empty lines visible: one empty line gives "|", an empty file
  // gives nothing. The end is tested before every read, so running out of lines does not stop the
  // program.
  std::string lines;
  while (!files.AtEndOfFile(channel)) lines += files.ReadLine(channel) + "|";
  return lines;
}

TEST_F(ChannelsTest, AWalkedCaptureOpensTheFileAsItIsAtTheOpen) {
  struct Case {
    const char* what;
    void (*change)();                  // made after the listing
    std::optional<std::string> lines;  // what the capture reads (LinesLeft), or else
    std::optional<Failure> stop;       // how it stops
  };
  // Each change works on the one listed file, col/A.TXT. The listing holds its old identity, so a
  // replaced or linked file no longer matches and the name decides what is read; renamed to small
  // letters, it is found by the search that ignores case. An ASSERT inside one of these lambdas
  // leaves the lambda, not the test.
  const Case cases[] = {
      {"unchanged", [] {}, "listed|", std::nullopt},
      {"grown", [] { WriteBytes("col/A.TXT", "listed\r\n" + std::string(70000, 'g') + "\r\n"); },
       "listed|" + std::string(70000, 'g') + "|", std::nullopt},
      {"replaced by another file",
       [] {
         WriteBytes("col/NEW", "replaced\r\n");
         ASSERT_EQ(::rename("col/NEW", "col/A.TXT"), 0);
       },
       "replaced|", std::nullopt},
      {"now a link to another file",
       [] {
         WriteBytes("OTHER", "linked\r\n");
         ASSERT_EQ(::unlink("col/A.TXT"), 0);
         ASSERT_EQ(::symlink("../OTHER", "col/A.TXT"), 0);
       },
       "linked|", std::nullopt},
      {"now a directory",
       [] {
         ASSERT_EQ(::unlink("col/A.TXT"), 0);
         ASSERT_EQ(::mkdir("col/A.TXT", 0700), 0);
       },
       std::nullopt, Failure::kPathFileAccessError},
      {"renamed in other letter case", [] { ASSERT_EQ(::rename("col/A.TXT", "col/a.txt"), 0); },
       "listed|", std::nullopt},
      {"removed", [] { ASSERT_EQ(::unlink("col/A.TXT"), 0); }, std::nullopt,
       Failure::kFileNotFound},
  };
  for (const bool read_ahead : {false, true}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.what) + (read_ahead ? ", read ahead" : ""));
      ASSERT_EQ(::mkdir("col", 0700), 0);
      WriteBytes("col/A.TXT", "listed\r\n");
      const std::string given[] = {"col"};
      const CaptureList list = ListCaptures(given, {});
      ASSERT_EQ(list.captures.size(), 1U);
      // Without the walked mark the open would take the ordinary way by name and the test would
      // not touch the direct one.
      ASSERT_TRUE(list.captures[0].walked);
      test.change();
      std::optional<ReadAheadFiles> ahead;
      // Built after the change, so the copy in memory is made from the changed directory and both
      // rounds expect the same result. It is declared before the table that uses it and so
      // outlives it.
      if (read_ahead) ahead.emplace(SystemFiles(), list.captures);
      ChannelTable files(ending_, kDefaultReadBufferSize, kDefaultWriteBufferSize,
                         ahead ? *ahead : SystemFiles());
      std::string lines;
      const std::optional<Failure> stop = StopOf([&] {
        files.OpenCaptureForReading(1, list.captures[0], LineEnds::kCapture);
        lines = LinesLeft(files, 1);
      });
      EXPECT_EQ(stop, test.stop);
      if (test.lines) {
        EXPECT_EQ(lines, *test.lines);
      }
      // The next round makes "col" anew and its mkdir would fail on a leftover, so the channels
      // are closed and the files removed first. OTHER exists in one case only, which rm -f
      // accepts.
      files.CloseAllQuietly();
      ASSERT_EQ(std::system("rm -rf col OTHER"), 0);
    }
  }
}

// A capture served from memory keeps the SUB rule: the look-ahead after a SUB reads the rest of
// the file through the same descriptor.
TEST_F(ChannelsTest, AReadAheadCaptureLooksPastASubAsTheFileDoes) {
  ASSERT_EQ(::mkdir("col", 0700), 0);
  // The first SUB has text after it, so it is passed over and the line reads "onetwo". The second
  // is followed by nothing but a line end and another SUB, so the content ends there. Hence two
  // lines and one SUB counted as passed over.
  WriteBytes("col/A.TXT", "one\x1Atwo\r\nlast\r\n\x1A\r\n\x1A");
  const std::string given[] = {"col"};
  const CaptureList list = ListCaptures(given, {});
  ASSERT_EQ(list.captures.size(), 1U);
  std::string lines[2];
  for (const bool read_ahead : {false, true}) {
    std::optional<ReadAheadFiles> ahead;
    if (read_ahead) ahead.emplace(SystemFiles(), list.captures);
    // The first five bytes are "one", the SUB and "t", so whether the content goes on for good can
    // be told only by fetching more of the file while these bytes are still in use.
    ChannelTable files(ending_, 5, kDefaultWriteBufferSize, ahead ? *ahead : SystemFiles());
    files.OpenCaptureForReading(1, list.captures[0], LineEnds::kCapture);
    lines[read_ahead ? 1 : 0] = LinesLeft(files, 1);
    EXPECT_EQ(files.SubsPassedOver(1), 1);
    files.CloseAllQuietly();
  }
  EXPECT_EQ(lines[0], "onetwo|last|");
  EXPECT_EQ(lines[1], lines[0]);
}

// The captures of a collection read one after another on one channel: larger, smaller and
// empty captures, and one whose last line has no line end, each read only its own lines, read
// ahead or not and whatever the buffer size.
TEST_F(ChannelsTest, CapturesReadInTurnReadOnlyTheirOwnLines) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string lines;  // as LinesLeft gives them
  };
  const std::string longer(9000, 'l');
  const std::string longest(20000, 'x');
  // The sizes go up and down so that bytes left from a larger capture would show in the smaller or
  // empty one after it. C and E end without a line end, where leftovers would be joined to the
  // last line. The names are in byte order, which makes an index mean the same capture here and in
  // the listing.
  const Case captures[] = {
      {"A", longer + "\r\n" + longer + "\r\n", longer + "|" + longer + "|"},
      {"B", "short\r\n", "short|"},
      {"C", longest + "\r\nend", longest + "|end|"},
      {"D", "", ""},
      {"E", "ab", "ab|"},
      {"F", longer + "\r\n", longer + "|"},
  };
  ASSERT_EQ(::mkdir("col", 0700), 0);
  for (const Case& capture : captures) WriteBytes("col/"s + capture.name, capture.bytes);
  const std::string given[] = {"col"};
  const CaptureList list = ListCaptures(given, {});
  ASSERT_EQ(list.captures.size(), std::size(captures));
  for (const bool read_ahead : {false, true}) {
    for (const std::size_t buffer_size : {std::size_t{5}, kDefaultReadBufferSize}) {
      SCOPED_TRACE(std::to_string(buffer_size) + (read_ahead ? ", read ahead" : ""));
      std::optional<ReadAheadFiles> ahead;
      if (read_ahead) ahead.emplace(SystemFiles(), list.captures);
      ChannelTable files(ending_, buffer_size, kDefaultWriteBufferSize,
                         ahead ? *ahead : SystemFiles());
      for (std::size_t index = 0; index < std::size(captures); ++index) {
        files.OpenCaptureForReading(1, list.captures[index], LineEnds::kCapture);
        EXPECT_EQ(LinesLeft(files, 1), captures[index].lines) << captures[index].name;
        // Frees the channel for the next capture; opening it again while in use would stop with
        // "File already open".
        files.CloseReading(1);
      }
      files.CloseAllQuietly();
    }
  }
}

TEST_F(ChannelsTest, AWalkedCaptureOpenForWritingElsewhereIsAlreadyOpen) {
  ASSERT_EQ(::mkdir("col", 0700), 0);
  WriteBytes("col/A.TXT", "listed\r\n");
  const std::string given[] = {"col"};
  const CaptureList list = ListCaptures(given, {});
  ASSERT_EQ(list.captures.size(), 1U);
  ChannelTable files(ending_);
  // The file has one name, so it is appended to in place and stays the very file that was listed.
  // Going straight to a walked capture must not bypass the identity check that an open by name
  // makes.
  files.OpenForAppending(2, "col/A.TXT");
  EXPECT_EQ(StopOf([&] { files.OpenCaptureForReading(1, list.captures[0], LineEnds::kCapture); }),
            Failure::kFileAlreadyOpen);
}

}  // namespace
}  // namespace recipesort
