// The write-all loop on a pipe: more bytes than the pipe holds arrive whole and in order while a
// reader takes them, and a write that waits for room ends when a termination signal is recorded.
#include "platform/write_all.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

#include "platform/signals.h"

namespace recipesort {
namespace {

class Pipe {
 public:
  Pipe() {
    std::array<int, 2> ends{};
    if (::pipe(ends.data()) == 0) {
      read_end_ = ends[0];
      write_end_ = ends[1];
    }
  }
  ~Pipe() {
    ::close(read_end_);
    CloseWriteEnd();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  int ReadEnd() const { return read_end_; }
  int WriteEnd() const { return write_end_; }
  void CloseWriteEnd() {
    if (write_end_ >= 0) ::close(write_end_);
    write_end_ = -1;
  }

 private:
  int read_end_ = -1;
  int write_end_ = -1;
};

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t index = 0; index < size; ++index)
    bytes[index] = static_cast<char>('a' + index % 26);
  return bytes;
}

std::string ReadAll(int descriptor) {
  std::string bytes;
  std::array<char, 4096> piece{};
  for (ssize_t got = 0; (got = ::read(descriptor, piece.data(), piece.size())) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    bytes.append(piece.data(), static_cast<std::size_t>(got));
  }
  return bytes;
}

TEST(WriteAll, GivesEveryByteInOrderWhetherThePipeBlocksOrNot) {
  for (const bool non_blocking : {false, true}) {
    SCOPED_TRACE(non_blocking ? "non-blocking" : "blocking");
    const std::string bytes = Pattern(std::size_t{1} << 20);  // sixteen times what a pipe holds
    Pipe pipe;
    ASSERT_GE(pipe.WriteEnd(), 0);
    if (non_blocking) ::fcntl(pipe.WriteEnd(), F_SETFL, O_NONBLOCK);
    std::string received;
    std::thread reader([&] { received = ReadAll(pipe.ReadEnd()); });
    const int error = WriteAll(pipe.WriteEnd(), bytes);
    pipe.CloseWriteEnd();  // the reader sees the end
    reader.join();
    EXPECT_EQ(error, 0);
    EXPECT_EQ(received, bytes);
  }
}

// The signal is recorded once the pipe is full, while the write waits for room (or is about to).
TEST(WriteAll, AWaitForRoomEndsAtATerminationSignal) {
  InstallSignalHandlers();  // the wake-up pipe that a recorded signal writes to
  Pipe pipe;
  ASSERT_GE(pipe.WriteEnd(), 0);
  ::fcntl(pipe.WriteEnd(), F_SETFL, O_NONBLOCK);
  const int capacity = ::fcntl(pipe.WriteEnd(), F_GETPIPE_SZ);
  std::thread signaller([&] {
    int unread = 0;
    while (::ioctl(pipe.ReadEnd(), FIONREAD, &unread) == 0 && unread < capacity) {
      std::this_thread::yield();
    }
    RecordSignal(SIGTERM);
  });
  const int error = WriteAll(pipe.WriteEnd(), Pattern(std::size_t{1} << 20));  // nobody reads
  signaller.join();
  ClearPendingSignal();
  EXPECT_EQ(error, EINTR);
}

TEST(WriteAll, AFailureGivesItsErrno) {
  const int descriptor = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(descriptor, 0);
  EXPECT_EQ(WriteAll(descriptor, "lost"), ENOSPC);
  ::close(descriptor);
}

}  // namespace
}  // namespace recipesort
