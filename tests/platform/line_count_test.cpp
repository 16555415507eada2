// Tests of the count of lines that begin with a text: fixed cases, and a comparison with the
// channels' own line reading on generated files that cross the count's read size.
#include "platform/line_count.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <csignal>

#include <cstdint>
#include <random>
#include <string>

#include "platform/channels.h"
#include "platform/signals.h"
#include "tests/platform/file_test_support.h"
#include "tests/support/scratch_directory.h"

namespace recipesort::testing {
namespace {

constexpr std::string_view kMark = "-Begin";

std::int64_t CountIn(const ScratchDirectory& directory, const std::string& bytes) {
  directory.WriteFile("FILE", bytes);
  return CountLinesBeginningWith(SystemFiles(), directory.Path() + "/FILE", kMark);
}

// The lines that the channels read from the file, counted where they begin with the mark.
std::int64_t CountByReadingLines(const ScratchDirectory& directory) {
  RecordingEnding ending;
  ChannelTable files(ending);
  files.OpenForReading(1, directory.Path() + "/FILE");
  std::int64_t count = 0;
  while (const LineOrEnd line = files.ReadLineViewIfAny(1)) {
    if (line->starts_with(kMark)) ++count;
  }
  return count;
}

TEST(CountLinesBeginningWith, CountsOnlyWhereALineBegins) {
  const struct {
    const char* what;
    std::string bytes;
    std::int64_t count;
  } cases[] = {
      {"empty", "", 0},
      {"at the start", "-Begin a\r\n", 1},
      {"after CR LF and after a lone CR", "x\r\n-Begin\r-Begin\r\n", 2},
      {"in the middle of a line", "x -Begin\r\n", 0},
      {"after an LF alone, which ends no line", "x\n-Begin\r\n", 0},
      {"after LF CR, which stay inside a line", "x\n\r-Begin\r\n", 0},
      {"after LF CR LF", "x\n\r\n-Begin\r\n", 0},
      {"after a CR LF and a lone CR: that LF went with its CR", "x\r\n\r-Begin\r\n", 1},
      {"the mark cut short at the end", "x\r\n-Beg", 0},
      {"a line of the mark alone at the end", "x\r\n-Begin", 1},
  };
  const ScratchDirectory directory;
  for (const auto& each : cases) {
    EXPECT_EQ(CountIn(directory, each.bytes), each.count) << each.what;
  }
}

TEST(CountLinesBeginningWith, AMissingFileHoldsNoLinesAndADirectoryGivesNoCount) {
  const ScratchDirectory directory;
  EXPECT_EQ(CountLinesBeginningWith(SystemFiles(), directory.Path() + "/NONE", kMark), 0);
  EXPECT_EQ(CountLinesBeginningWith(SystemFiles(), directory.Path(), kMark), -1);
}

// A FIFO in the file's place gives no count at once: the count neither waits for a writer nor
// reads what one might send.
TEST(CountLinesBeginningWith, AFifoGivesNoCountWithoutWaiting) {
  const ScratchDirectory directory;
  const std::string fifo = directory.Path() + "/FIFO";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(CountLinesBeginningWith(SystemFiles(), fifo, kMark), -1);
}

// A termination signal recorded before or during the count ends it with no count, so that the
// caller ends the run at once, however large the file.
TEST(CountLinesBeginningWith, ARecordedSignalEndsTheCount) {
  const ScratchDirectory directory;
  directory.WriteFile("FILE", "-Begin\r\n-Begin\r\n");
  RecordSignal(SIGTERM);
  const std::int64_t count =
      CountLinesBeginningWith(SystemFiles(), directory.Path() + "/FILE", kMark);
  ClearPendingSignal();
  EXPECT_EQ(count, -1);
  EXPECT_EQ(CountLinesBeginningWith(SystemFiles(), directory.Path() + "/FILE", kMark), 2);
}

// Files of a few megabytes made of marks, CRs, LFs and other bytes, so that marks and line ends
// fall across every edge of the count's reads; the count agrees with reading the lines.
TEST(CountLinesBeginningWith, AgreesWithTheLineReadingAcrossReadEdges) {
  const ScratchDirectory directory;
  std::mt19937 random(7);
  const std::string_view pieces[] = {"-Begin", "\r\n", "\r", "\n", "xy", "-Beg", "in"};
  for (int file = 0; file < 6; ++file) {
    std::string bytes;
    while (bytes.size() < 600'000) bytes += pieces[random() % std::size(pieces)];
    const std::int64_t counted = CountIn(directory, bytes);
    EXPECT_EQ(counted, CountByReadingLines(directory)) << "file " << file;
    EXPECT_GT(counted, 1000) << "file " << file;
  }
}

}  // namespace
}  // namespace recipesort::testing
