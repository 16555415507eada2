// The pieces that let a sorted file be converted while it is written: a tap on an output channel
// receives exactly the bytes written out and hears how the output ends; the hand-over carries
// blocks between threads in order; a stream of handed-over blocks reads by the very rules of a
// file; an output adopts a file's bytes as if they had been written; and a write that finds the
// disk full is tried once more after the taps freed their space, from where it began.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/block_hand_over.h"
#include "platform/block_stream_files.h"
#include "platform/channels.h"
#include "platform/output_tap.h"
#include "tests/platform/file_test_support.h"

namespace recipesort {
namespace {

using testing::OneTap;
using testing::ReadBytes;
using testing::RecordingEnding;
using testing::ScratchDirectory;
using testing::StopOf;
using testing::WriteBytes;

using namespace std::string_literals;

template <typename Case>
requires requires(const Case& each) {
  each.what;
}
void PrintTo(const Case& each, std::ostream* out) {
  *out << each.what;
}

// Everything a tap heard, in order.
class RecordingTap final : public OutputTap {
 public:
  std::string bytes;    // every piece's bytes, in order
  int pieces = 0;       // pieces written out
  int last_pieces = 0;  // pieces written out as the channel closed
  std::optional<struct stat> ended;
  bool abandoned = false;

  void Written(std::string_view written, bool last) override {
    bytes.append(written);
    ++pieces;
    if (last) ++last_pieces;
  }
  void Ended(const struct stat& written) override { ended = written; }
  void Abandoned() override { abandoned = true; }
};

class OutputTapTest : public ::testing::Test {
 protected:
  const ScratchDirectory scratch_{ScratchDirectory::Current::kYes};
  RecordingEnding ending_;
};

TEST_F(OutputTapTest, ReceivesExactlyTheBytesWrittenAndTheEndWithTheFile) {
  RecordingTap tap;
  OneTap taps("SORTED", &tap);
  ChannelTable files(ending_, 64, 32);
  files.SetOutputTaps(&taps);
  files.OpenForWriting(2, "SORTED");
  files.OpenForWriting(3, "OTHER");  // not tapped
  for (int piece = 0; piece < 20; ++piece) files.WriteLine(2, "piece " + std::to_string(piece));
  files.WriteLines(2, std::string(100, 'x') + "\r\n");  // larger than the buffer: a copy
  files.WriteLine(2, "the last piece");
  files.WriteLine(3, "elsewhere");
  files.CommitOutputs();

  const std::optional<std::string> written = ReadBytes("SORTED");
  ASSERT_TRUE(written);
  EXPECT_EQ(tap.bytes, *written);
  EXPECT_GT(tap.pieces, 2);
  EXPECT_EQ(tap.last_pieces, 1);
  ASSERT_TRUE(tap.ended);
  struct stat info {};
  ASSERT_EQ(::stat("SORTED", &info), 0);
  EXPECT_EQ(tap.ended->st_ino, info.st_ino);
  EXPECT_EQ(tap.ended->st_size, info.st_size);
  EXPECT_FALSE(tap.abandoned);
}

TEST_F(OutputTapTest, HearsThatAbandonedOutputsAreAbandoned) {
  RecordingTap tap;
  OneTap taps("SORTED", &tap);
  ChannelTable files(ending_, 64, 32);
  files.SetOutputTaps(&taps);
  files.OpenForWriting(2, "SORTED");
  files.WriteLine(2, "a line of a run that stops");
  files.AbandonOutputs();
  EXPECT_TRUE(tap.abandoned);
  EXPECT_FALSE(tap.ended);
}

// ---------------------------------------------------------------------------------------------
// The hand-over between threads

// The sizes that `stream` hands over, as a reader that waits for each takes them, until its
// end; none when a wait fails.
std::optional<std::vector<off_t>> AwaitAll(BlockHandOver& hand_over, std::size_t stream) {
  std::vector<off_t> taken;
  off_t offset = 0;
  for (;;) {
    const off_t handed = hand_over.Await(stream, offset);
    if (handed < 0) return std::nullopt;
    if (handed == 0) return taken;
    taken.push_back(handed);
    offset += handed;
  }
}

TEST(BlockHandOverTest, TellsHowFarTheFileIsHandedOverUntilItsEnd) {
  BlockHandOver hand_over;
  ASSERT_TRUE(hand_over.Hand(3, 5));
  ASSERT_TRUE(hand_over.Hand(3, 7));
  EXPECT_EQ(hand_over.Await(3, 0), 12);
  EXPECT_EQ(hand_over.Await(3, 10), 2);
  // The reader waits for what is handed over next, and for the end.
  std::optional<std::vector<off_t>> taken;
  std::thread reader([&] { taken = AwaitAll(hand_over, 4); });
  for (const std::size_t size : {3U, 4U, 5U}) ASSERT_TRUE(hand_over.Hand(4, size));
  hand_over.End(4);
  reader.join();
  ASSERT_TRUE(taken);
  off_t total = 0;
  for (const off_t size : *taken) total += size;
  EXPECT_EQ(total, 12);
  EXPECT_FALSE(hand_over.Hand(4, 1));  // nothing is handed over after the end
}

TEST(BlockHandOverTest, ADroppedStreamRefusesBlocksAndAnAbandonedOneFailsItsWaits) {
  BlockHandOver hand_over;
  ASSERT_TRUE(hand_over.Hand(1, 3));
  hand_over.Drop(1);
  EXPECT_FALSE(hand_over.Hand(1, 3));
  EXPECT_FALSE(AwaitAll(hand_over, 1));

  ASSERT_TRUE(hand_over.Hand(2, 3));
  hand_over.Abandon(2);
  EXPECT_FALSE(AwaitAll(hand_over, 2));
}

TEST(BlockHandOverTest, StopEndsAWaitThatWaits) {
  BlockHandOver hand_over;
  std::optional<std::vector<off_t>> taken = std::vector<off_t>{};
  std::thread reader([&] { taken = AwaitAll(hand_over, 5); });
  hand_over.Stop();
  reader.join();
  EXPECT_FALSE(taken);
  EXPECT_FALSE(hand_over.Hand(5, 3));
}

// ---------------------------------------------------------------------------------------------
// A stream read as a file

struct StreamCase {
  std::string what;
  std::string bytes;
  std::size_t block_size;  // the writer's blocks
};

class BlockStreamReading : public OutputTapTest, public ::testing::WithParamInterface<StreamCase> {
 protected:
  // Every line as the table reads it, with the end test after each.
  static std::vector<std::string> LinesOf(ChannelTable& files) {
    std::vector<std::string> lines;
    while (const LineOrEnd line = files.ReadLineViewIfAny(1)) lines.emplace_back(*line);
    return lines;
  }
};

TEST_P(BlockStreamReading, ReadsTheLinesThatTheSameBytesInAFileGive) {
  const StreamCase& stream = GetParam();
  WriteBytes("SORTED", stream.bytes);
  ChannelTable from_file(ending_, 8);
  from_file.OpenForReading(1, "SORTED");
  const std::vector<std::string> expected = LinesOf(from_file);

  // The stream's blocks are read back from the file; past them lie bytes never handed over.
  WriteBytes("WRITTEN", stream.bytes + "not handed over\r\n");
  const int source = ::open("WRITTEN", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(source, 0);
  BlockHandOver hand_over;
  for (std::size_t at = 0; at < stream.bytes.size(); at += stream.block_size) {
    ASSERT_TRUE(hand_over.Hand(0, std::min(stream.block_size, stream.bytes.size() - at)));
  }
  hand_over.End(0);
  BlockStreamFiles system(hand_over, 0, "SORTED", source);
  ChannelTable from_stream(ending_, 8, 8, system);
  from_stream.OpenForReading(1, "SORTED");
  EXPECT_EQ(LinesOf(from_stream), expected);
  ::close(source);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BlockStreamReading,
    ::testing::Values(StreamCase{"CR LF lines across blocks",
                                 "first line\r\nsecond line\r\n\r\nthird\r\n", 5},
                      StreamCase{"CR LF split between blocks", "ab\r\ncd\r\n", 3},
                      StreamCase{"CR alone, LF inside a line", "one\rtwo\nstill two\r\n", 4},
                      StreamCase{"bytes 0 dropped", "a\0b\0\0c\r\nd\r\n"s, 2},
                      StreamCase{"SUB ends the content",
                                 "kept\r\nlast\x1a"
                                 "after\r\n",
                                 3},
                      StreamCase{"one byte a block", "x\r\ny\r\n\x1a", 1},
                      StreamCase{"no line end at the end", "only\r\nend", 16}),
    [](const auto& run) {
      std::string name;
      for (const char c : run.param.what)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST_F(OutputTapTest, AStreamGivenUpOrCutShortFailsTheReadThatWaitsForIt) {
  WriteBytes("WRITTEN", "no end\r");
  const int source = ::open("WRITTEN", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(source, 0);
  struct Case {
    const char* what;
    std::size_t handed;  // bytes handed over: more than the file holds cuts it short
    bool abandoned;
  };
  for (const Case& test : {Case{"given up", 7, true}, Case{"file cut short", 9, false}}) {
    SCOPED_TRACE(test.what);
    BlockHandOver hand_over;
    ASSERT_TRUE(hand_over.Hand(0, test.handed));
    if (test.abandoned) hand_over.Abandon(0);
    BlockStreamFiles system(hand_over, 0, "SORTED", source);
    ChannelTable files(ending_, 8, 8, system);
    files.OpenForReading(1, "SORTED");
    EXPECT_TRUE(StopOf([&] { files.ReadLine(1); }));
  }
  ::close(source);
}

// ---------------------------------------------------------------------------------------------
// Adopting a file's bytes

TEST_F(OutputTapTest, AnUntouchedNewOutputIsReplacedByTheAdoptedFile) {
  WriteBytes("EARLY", "record one\r\nrecord two\r\n");
  ChannelTable files(ending_);
  files.OpenForWriting(2, "CONVERTED");
  ASSERT_TRUE(files.AdoptOutput(2, "EARLY"));
  files.CommitOutputs();
  EXPECT_EQ(ReadBytes("CONVERTED"), "record one\r\nrecord two\r\n");
  EXPECT_FALSE(ReadBytes("EARLY"));
}

struct AppendCase {
  std::string what;
  std::string earlier;  // what the appended-to file held; none: no such file
  bool exists = true;
};

class AdoptedAppend : public OutputTapTest, public ::testing::WithParamInterface<AppendCase> {};

// The same bytes adopted and written: the SUB cut, the line end that is due and the journal come
// first either way.
TEST_P(AdoptedAppend, LeavesWhatWritingTheBytesLeaves) {
  const std::string records = "-Begin-\r\nTitle: Soup\r\n-End-\r\n";
  if (GetParam().exists) {
    WriteBytes("WRITTEN", GetParam().earlier);
    WriteBytes("ADOPTED", GetParam().earlier);
  }
  WriteBytes("EARLY", records);
  ChannelTable files(ending_);
  files.OpenForAppending(2, "WRITTEN");
  files.WriteLines(2, records);
  files.OpenForAppending(3, "ADOPTED");
  ASSERT_TRUE(files.AdoptOutput(3, "EARLY"));
  files.CommitOutputs();
  EXPECT_EQ(ReadBytes("ADOPTED"), ReadBytes("WRITTEN"));
  EXPECT_FALSE(ReadBytes("EARLY"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdoptedAppend,
    ::testing::Values(AppendCase{"no file", "", false}, AppendCase{"empty", ""},
                      AppendCase{"whole lines", "old\r\n"}, AppendCase{"no line end", "old"},
                      AppendCase{"SUB and text after it", "old\r\nnotes\x1a junk"}),
    [](const auto& run) {
      std::string name;
      for (const char c : run.param.what)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

// ---------------------------------------------------------------------------------------------
// A write that finds no space

// The system's files, but the first write of at least `from` bytes writes half of them and then
// finds no space.
class FullOnceFiles final : public ForwardingFiles {
 public:
  explicit FullOnceFiles(std::size_t from) : ForwardingFiles(SystemFiles()), from_(from) {}
  int WriteAll(int descriptor, std::string_view bytes, KeyboardWatch* keyboard) override {
    if (full_ || bytes.size() < from_) return Inner().WriteAll(descriptor, bytes, keyboard);
    full_ = true;
    Inner().WriteAll(descriptor, bytes.substr(0, bytes.size() / 2), keyboard);
    return ENOSPC;
  }

 private:
  const std::size_t from_;
  bool full_ = false;
};

TEST_F(OutputTapTest, AWriteThatFoundNoSpaceIsTriedOnceMoreFromWhereItBeganOnceSpaceIsFreed) {
  FullOnceFiles system(20);
  OneTap taps("NONE", nullptr);
  ChannelTable files(ending_, 64, 32, system);
  files.SetOutputTaps(&taps);
  files.OpenForWriting(2, "SORTED");
  std::string expected;
  for (int piece = 0; piece < 10; ++piece) {
    const std::string line = "piece " + std::to_string(piece);
    files.WriteLine(2, line);
    expected += line + "\r\n";
  }
  files.CommitOutputs();
  EXPECT_EQ(taps.frees, 1);
  EXPECT_EQ(ReadBytes("SORTED"), expected);
}

TEST_F(OutputTapTest, AWriteThatFoundNoSpaceWithNothingToFreeStopsWithDiskFull) {
  FullOnceFiles system(20);
  OneTap taps("NONE", nullptr);
  taps.space_to_free = false;
  ChannelTable files(ending_, 64, 32, system);
  files.SetOutputTaps(&taps);
  files.OpenForWriting(2, "SORTED");
  EXPECT_EQ(StopOf([&] {
              for (int piece = 0; piece < 10; ++piece) files.WriteLine(2, "piece");
              files.CommitOutputs();
            }),
            Failure::kDiskFull);
  EXPECT_EQ(taps.frees, 1);
  EXPECT_FALSE(ReadBytes("SORTED"));
}

}  // namespace
}  // namespace recipesort
