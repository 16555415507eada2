// Writing behind: the outputs hold the bytes that writing at once gives; a tap hears of a block
// only once the writer thread has put it in the file, and at the next piece after that; and a
// write that fails on the writer thread stops the run as it would have at once, at the next piece
// or at the close, with every output left as it was; a block's task runs on the writer thread
// once the block is in the file.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/channels.h"
#include "platform/failure.h"
#include "platform/output_tap.h"
#include "platform/output_writer.h"
#include "platform/pending_outputs.h"
#include "tests/platform/file_test_support.h"

namespace recipesort {
namespace {

using testing::NameOf;
using testing::OneTap;
using testing::ReadBytes;
using testing::RecordingEnding;
using testing::ScratchDirectory;
using testing::StopOf;
using testing::WriteBytes;

// The system's files for the writer thread, behind a gate: a write waits until the test lets it
// through, and the test can wait until a number of writes are over. One write, counted from 1,
// may fail with an errno after writing the first half of its bytes.
class GatedFiles final : public ForwardingFiles {
 public:
  GatedFiles() : ForwardingFiles(SystemFiles()) {}
  bool ServesThreads() const override { return true; }

  int WriteAll(int descriptor, std::string_view bytes, KeyboardWatch* keyboard) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return let_through_ > started_; });
    const int write = ++started_;
    lock.unlock();
    int error = 0;
    if (write == failing_write_) {
      Inner().WriteAll(descriptor, bytes.substr(0, bytes.size() / 2), keyboard);
      error = failing_errno_;
    } else {
      error = Inner().WriteAll(descriptor, bytes, keyboard);
    }
    lock.lock();
    ++finished_;
    changed_.notify_all();
    return error;
  }

  void LetThrough(int writes) {
    const std::lock_guard lock(mutex_);
    let_through_ += writes;
    changed_.notify_all();
  }
  void OpenGate() { LetThrough(std::numeric_limits<int>::max() / 2); }
  void AwaitFinished(int writes) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return finished_ >= writes; });
  }
  // As AwaitFinished, and then until the writer thread has surely marked the last of them
  // written: it does so just after the write returns, and nothing the files see comes after the
  // mark, so the pause stands for it.
  void AwaitMarkedWritten(int writes) {
    AwaitFinished(writes);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  void FailWrite(int write, int error_number) {
    failing_write_ = write;
    failing_errno_ = error_number;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int let_through_ = 0;
  int started_ = 0;
  int finished_ = 0;
  int failing_write_ = 0;
  int failing_errno_ = 0;
};

// Everything a tap heard, and whether each block was in the file when it heard of it.
class CheckingTap final : public OutputTap {
 public:
  explicit CheckingTap(std::string name) : new_file_(NewFileNameFor(name)) {}
  std::string bytes;
  int pieces = 0;
  bool heard_before_written = false;
  bool ended = false;

  void Written(std::string_view written, bool /*last*/) override {
    const std::optional<std::string> file = ReadBytes(new_file_);
    if (!file || file->size() < bytes.size() + written.size() ||
        file->compare(bytes.size(), written.size(), written) != 0)
      heard_before_written = true;
    bytes.append(written);
    ++pieces;
  }
  void Ended(const struct stat& /*written*/) override { ended = true; }
  void Abandoned() override {}

 private:
  std::string new_file_;
};

class WriteBehindTest : public ::testing::Test {
 protected:
  const ScratchDirectory scratch_{ScratchDirectory::Current::kYes};
  RecordingEnding ending_;
};

// "piece N\r\n": 9 bytes for N below 10.
std::string Piece(int number) {
  return "piece " + std::to_string(number);
}

// The same pieces on three channels, one of them appended to a file whose content ends at a SUB
// and lacks its last line end: a new file, a file appended to in place, one larger piece.
std::map<std::string, std::optional<std::string>> WriteEveryKind(ChannelTable& files) {
  WriteBytes("APPENDED", "earlier\r\nlast line\x1astale");
  files.OpenForWriting(2, "SORTED");
  files.OpenForAppending(3, "APPENDED");
  files.OpenForWriting(4, "OTHER");
  for (int piece = 0; piece < 200; ++piece) {
    files.WriteLine(2, Piece(piece));
    if (piece % 3 == 0) files.WriteLines(3, Piece(piece) + "\r\nsecond line\r\n");
    if (piece % 50 == 7) files.WriteLines(4, std::string(120, 'x') + "\r\n");
    files.WriteLine(4, Piece(piece));
  }
  files.CommitOutputs();
  std::map<std::string, std::optional<std::string>> written;
  for (const char* name : {"SORTED", "APPENDED", "OTHER"}) written[name] = ReadBytes(name);
  written["journal"] = ReadBytes(JournalNameFor("APPENDED"));
  return written;
}

TEST_F(WriteBehindTest, LeavesTheBytesThatWritingAtOnceLeavesWhateverTheBufferSize) {
  for (const std::size_t buffer_size :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{5}, std::size_t{30},
        std::size_t{100}, kDefaultWriteBufferSize}) {
    SCOPED_TRACE("write buffer of " + std::to_string(buffer_size));
    ChannelTable at_once(ending_, kDefaultReadBufferSize, buffer_size);
    const auto expected = WriteEveryKind(at_once);
    ChannelTable behind(ending_, kDefaultReadBufferSize, buffer_size);
    behind.WriteBehind(SystemFiles());
    EXPECT_EQ(WriteEveryKind(behind), expected);
  }
}

TEST_F(WriteBehindTest, ATapHearsOfABlockOnceItIsInTheFileAtTheNextPiece) {
  constexpr std::size_t kBuffer = 64;  // 7 pieces of 9 bytes
  GatedFiles writer_files;
  CheckingTap tap("SORTED");
  OneTap taps("SORTED", &tap);
  ChannelTable files(ending_, kDefaultReadBufferSize, kBuffer);
  files.WriteBehind(writer_files);
  files.SetOutputTaps(&taps);
  files.OpenForWriting(2, "SORTED");
  std::string first_block;
  for (int piece = 0; piece < 7; ++piece) {
    files.WriteLine(2, Piece(piece));
    first_block += Piece(piece) + "\r\n";
  }
  files.WriteLine(2, Piece(7));  // the first block goes to the writer, held at the gate
  files.WriteLine(2, Piece(8));
  EXPECT_EQ(tap.pieces, 0) << "told of bytes not yet written";
  EXPECT_EQ(ReadBytes(NewFileNameFor("SORTED")), "");

  writer_files.LetThrough(1);
  writer_files.AwaitMarkedWritten(1);
  EXPECT_EQ(ReadBytes(NewFileNameFor("SORTED")), first_block);
  files.WriteLine(2, Piece(9));
  EXPECT_EQ(tap.bytes, first_block) << "not told at the next piece";

  writer_files.OpenGate();
  for (int piece = 10; piece < 40; ++piece) files.WriteLine(2, Piece(piece));
  files.CommitOutputs();
  EXPECT_FALSE(tap.heard_before_written);
  EXPECT_EQ(ReadBytes("SORTED"), tap.bytes);
  EXPECT_TRUE(tap.ended);
}

// ---------------------------------------------------------------------------------------------
// A write that fails on the writer thread

enum class NoticedAt { kNextPiece, kClose };

struct FailureCase {
  std::string what;
  int error_number;
  Failure failure;
  NoticedAt noticed;
};

void PrintTo(const FailureCase& each, std::ostream* out) {
  *out << each.what;
}

class WriteBehindFailure : public WriteBehindTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(WriteBehindFailure, StopsAsWritingAtOnceDoesAndLeavesTheOutputAsItWas) {
  const FailureCase& failing = GetParam();
  WriteBytes("SORTED", "from an earlier run\r\n");
  GatedFiles writer_files;
  writer_files.FailWrite(1, failing.error_number);
  OneTap taps("NONE", nullptr);
  taps.space_to_free = false;
  ChannelTable files(ending_, kDefaultReadBufferSize, 64);
  files.WriteBehind(writer_files);
  files.SetOutputTaps(&taps);
  files.OpenForWriting(2, "SORTED");
  const std::optional<Failure> stop = StopOf([&] {
    for (int piece = 0; piece < 8; ++piece) files.WriteLine(2, Piece(piece));  // one block out
    writer_files.LetThrough(1);
    writer_files.AwaitMarkedWritten(1);
    if (failing.noticed == NoticedAt::kNextPiece) {
      files.WriteLine(2, Piece(8));
      ADD_FAILURE() << "the next piece did not stop";
    }
    writer_files.OpenGate();
    files.CommitOutputs();
  });

  EXPECT_EQ(stop, failing.failure);
  EXPECT_EQ(files.LastFailureCause().error_number, failing.error_number);
  EXPECT_EQ(files.LastFailureCause().file, "SORTED");
  EXPECT_FALSE(files.IsOpen(2));
  EXPECT_EQ(ReadBytes("SORTED"), "from an earlier run\r\n");
  EXPECT_FALSE(ReadBytes(NewFileNameFor("SORTED")));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, WriteBehindFailure,
    ::testing::Values(
        FailureCase{"no space, at the next piece", ENOSPC, Failure::kDiskFull,
                    NoticedAt::kNextPiece},
        FailureCase{"no space, at the close", ENOSPC, Failure::kDiskFull, NoticedAt::kClose},
        FailureCase{"quota, at the next piece", EDQUOT, Failure::kDiskFull, NoticedAt::kNextPiece},
        FailureCase{"file size limit, at the close", EFBIG, Failure::kDiskFull, NoticedAt::kClose},
        FailureCase{"device error, at the next piece", EIO, Failure::kPathFileAccessError,
                    NoticedAt::kNextPiece},
        FailureCase{"device error, at the close", EIO, Failure::kPathFileAccessError,
                    NoticedAt::kClose}),
    [](const auto& run) { return NameOf(run.param.what); });

// As written at once: the write is tried once more after the taps gave up their space, from
// where it began, and the file holds every piece once.
TEST_F(WriteBehindTest, AWriteThatFoundNoSpaceIsTriedOnceMoreOnceSpaceIsFreed) {
  GatedFiles writer_files;
  writer_files.FailWrite(1, ENOSPC);
  writer_files.OpenGate();
  OneTap taps("NONE", nullptr);
  ChannelTable files(ending_, kDefaultReadBufferSize, 64);
  files.WriteBehind(writer_files);
  files.SetOutputTaps(&taps);
  files.OpenForWriting(2, "SORTED");
  std::string expected;
  for (int piece = 0; piece < 30; ++piece) {
    files.WriteLine(2, Piece(piece));
    expected += Piece(piece) + "\r\n";
  }
  files.CommitOutputs();
  EXPECT_EQ(taps.frees, 1);
  EXPECT_EQ(ReadBytes("SORTED"), expected);
}

// Block tasks: each task runs once its block's bytes are in the file, on the block's bytes, and
// is given back to its work on the filling thread, at the latest when the block is waited for;
// the block left in the buffer is there to read, and a task whose block is on its way as the
// file closes is not given back.
class RecordingWork final : public BlockWork {
 public:
  explicit RecordingWork(std::string name) : new_file_(NewFileNameFor(name)) {}

  // Notes the block it ran on, and whether the file held it then.
  class Task final : public BlockTask {
   public:
    explicit Task(std::string file) : file_(std::move(file)) {}
    void Run(std::string_view bytes) noexcept override {
      block = bytes;
      const std::optional<std::string> written = ReadBytes(file_);
      in_file = written && written->ends_with(bytes);
    }
    std::string block;
    bool in_file = false;

   private:
    std::string file_;
  };

  std::unique_ptr<BlockTask> TaskForBlock() override {
    ++tasks_given;
    return std::make_unique<Task>(new_file_);
  }
  void BlockDone(std::unique_ptr<BlockTask> task) override {
    const auto& done = static_cast<const Task&>(*task);
    blocks += done.block;
    all_in_file = all_in_file && done.in_file;
    ++tasks_done;
  }

  int tasks_given = 0;
  int tasks_done = 0;
  std::string blocks;  // the blocks of the tasks given back, in order
  bool all_in_file = true;

 private:
  std::string new_file_;
};

TEST_F(WriteBehindTest, ABlockTaskRunsOnTheWrittenBlockAndComesBackOnceWaitedFor) {
  constexpr std::size_t kBuffer = 64;  // 7 pieces of 9 bytes
  GatedFiles writer_files;
  RecordingWork work("SORTED");
  ChannelTable files(ending_, kDefaultReadBufferSize, kBuffer);
  files.WriteBehind(writer_files);
  files.OpenForWriting(2, "SORTED");
  ASSERT_TRUE(files.GiveBlockWork(2, &work));
  std::string first_block;
  for (int piece = 0; piece < 7; ++piece) {
    files.WriteLine(2, Piece(piece));
    first_block += Piece(piece) + "\r\n";
  }
  EXPECT_EQ(files.BufferedOutput(2), first_block);
  files.WriteLine(2, Piece(7));  // the first block goes to the writer, held at the gate
  EXPECT_EQ(work.tasks_given, 1);
  EXPECT_EQ(files.BufferedOutput(2), Piece(7) + "\r\n");
  files.WriteLine(2, Piece(8));
  EXPECT_EQ(work.tasks_done, 0) << "given back before its block was written";

  writer_files.LetThrough(1);
  files.AwaitBlockWritten(2);
  EXPECT_EQ(work.tasks_done, 1);
  EXPECT_EQ(work.blocks, first_block);

  // The next block is let through: its task comes back at a later piece or when it is waited
  // for, and the buffer holds the rest.
  std::string written = first_block + Piece(7) + "\r\n" + Piece(8) + "\r\n";
  int piece = 9;
  const auto write_until_given = [&](int tasks) {
    while (work.tasks_given < tasks) {
      files.WriteLine(2, Piece(piece));
      written += Piece(piece++) + "\r\n";
    }
  };
  writer_files.LetThrough(1);
  write_until_given(2);
  files.AwaitBlockWritten(2);
  EXPECT_EQ(work.tasks_done, 2);
  EXPECT_EQ(work.blocks + std::string(files.BufferedOutput(2)), written);
  EXPECT_TRUE(work.all_in_file);

  // A block still on its way as the file closes: its task is dropped.
  write_until_given(3);
  writer_files.OpenGate();
  files.CommitOutputs();
  EXPECT_EQ(work.tasks_done, 2);
  EXPECT_EQ(ReadBytes("SORTED"), written);
}

TEST_F(WriteBehindTest, NoBlockWorkWhereTheOutputIsWrittenAtOnce) {
  RecordingWork work("SORTED");
  ChannelTable files(ending_, kDefaultReadBufferSize, 16);
  files.OpenForWriting(2, "SORTED");
  EXPECT_FALSE(files.GiveBlockWork(2, &work));
  EXPECT_FALSE(files.GiveBlockWork(3, &work)) << "no output is open there";
  for (int piece = 0; piece < 10; ++piece) files.WriteLine(2, Piece(piece));
  files.CommitOutputs();
  EXPECT_EQ(work.tasks_given, 0);
}

}  // namespace
}  // namespace recipesort
