// Reading a collection's captures ahead: every capture is served with its own bytes and status
// in list order, whatever the limits make the helper threads wait for; captures larger than the
// limit, and those not found by a directory walk, are left to the usual open; any other open
// goes straight to the files.
#include "platform/read_ahead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/capture_list.h"
#include "platform/file_system.h"
#include "tests/platform/file_test_support.h"

namespace recipesort {
namespace {

using testing::ScratchDirectory;
using testing::WriteBytes;

// The bytes of capture `index`: `size` of them, different for each capture.
std::string BytesOf(std::size_t index, std::size_t size) {
  std::string bytes;
  for (std::size_t at = 0; bytes.size() < size; ++at) bytes += std::to_string(index * 7 + at) + ' ';
  bytes.resize(size);
  return bytes;
}

// What an open of the capture by the caller gives: its bytes read to the end in reads of
// `piece` bytes, with its inode and size.
struct Opened {
  std::string bytes;
  ino_t inode = 0;
  off_t size = 0;
  bool operator==(const Opened&) const = default;
};

Opened OpenAndRead(FileSystem& files, std::string_view name, std::size_t piece) {
  Opened opened;
  const int descriptor = files.Open(std::string(name), kCaptureOpenFlags, 0);
  EXPECT_GE(descriptor, 0) << name;
  if (descriptor < 0) return opened;
  struct stat info {};
  EXPECT_EQ(files.DescriptorStatus(descriptor, info), 0);
  opened.inode = info.st_ino;
  opened.size = info.st_size;
  std::string buffer(piece, '\0');
  for (;;) {
    const ssize_t got = files.Read(descriptor, buffer.data(), buffer.size());
    EXPECT_GE(got, 0);
    if (got <= 0) break;
    opened.bytes.append(buffer, 0, static_cast<std::size_t>(got));
  }
  EXPECT_EQ(files.Close(descriptor), 0);
  return opened;
}

class ReadAheadTest : public ::testing::Test {
 protected:
  const ScratchDirectory scratch_{ScratchDirectory::Current::kYes};
};

// Sizes around the limit of a file read whole (64 here), an empty file among them, and limits
// that let one, a few or many captures wait: each capture reads as the system's open reads it.
TEST_F(ReadAheadTest, EveryCaptureReadsAsTheFileItselfInListOrder) {
  constexpr std::size_t kSizes[] = {0, 1, 63, 64, 65, 200, 5, 31};
  constexpr std::size_t kCaptures = 120;
  ASSERT_EQ(::mkdir("col", 0700), 0);
  for (std::size_t index = 0; index < kCaptures; ++index) {
    WriteBytes("col/" + std::to_string(1000 + index),
               BytesOf(index, kSizes[index % std::size(kSizes)]));
  }
  const std::string given[] = {"col"};
  const CaptureList list = ListCaptures(given, {});
  ASSERT_EQ(list.captures.size(), kCaptures);
  struct Limits {
    const char* what;
    ReadAheadLimits limits;
  };
  const Limits cases[] = {
      {"one capture ahead, one thread", {64, 64, 1, 1}},
      {"a few bytes held, three threads", {100, 64, 8, 3}},
      {"many captures ahead", {1 << 20, 64, 64, 2}},
  };
  for (const Limits& test : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
      SCOPED_TRACE(std::string(test.what) + ", reads of " + std::to_string(piece));
      ReadAheadFiles ahead(SystemFiles(), list.captures, test.limits);
      for (const Capture& capture : list.captures) {
        const Opened expected = OpenAndRead(SystemFiles(), capture.name, piece);
        ASSERT_EQ(OpenAndRead(ahead, capture.name, piece), expected) << capture.name;
      }
    }
  }
}

// A capture named on the command line is opened by the usual look-up, not read ahead: the
// walked captures around it are still served in order. A capture given twice is served twice.
TEST_F(ReadAheadTest, OnlyWalkedCapturesAreReadAheadEachTimeListed) {
  ASSERT_EQ(::mkdir("col", 0700), 0);
  WriteBytes("col/A", "first\r\n");
  WriteBytes("col/B", "second\r\n");
  WriteBytes("GIVEN", "given\r\n");
  const std::string given[] = {"col", "GIVEN", "col"};
  const CaptureList list = ListCaptures(given, {});
  ASSERT_EQ(list.captures.size(), 5U);
  ASSERT_FALSE(list.captures[2].walked);
  ReadAheadFiles ahead(SystemFiles(), list.captures, {64, 64, 2, 1});
  for (const Capture& capture : list.captures) {
    if (!capture.walked) {
      // The usual open of a capture by name, with no O_NOFOLLOW: not one read ahead.
      const int descriptor = ahead.Open(std::string(capture.name), O_RDONLY | O_CLOEXEC, 0);
      ASSERT_GE(descriptor, 0);
      EXPECT_EQ(ahead.Close(descriptor), 0);
      continue;
    }
    EXPECT_EQ(OpenAndRead(ahead, capture.name, 4096),
              OpenAndRead(SystemFiles(), capture.name, 4096))
        << capture.name;
  }
}

// An open of another name, or of the next capture with other flags, is the system's own; the
// next capture is still served afterwards. A served descriptor's ReadAt reads at any offset.
TEST_F(ReadAheadTest, OtherOpensGoToTheFilesAndReadAtReadsTheBytesHeld) {
  ASSERT_EQ(::mkdir("col", 0700), 0);
  WriteBytes("col/A", "0123456789");
  WriteBytes("OTHER", "other");
  const std::string given[] = {"col"};
  const CaptureList list = ListCaptures(given, {});
  ASSERT_EQ(list.captures.size(), 1U);
  ReadAheadFiles ahead(SystemFiles(), list.captures);
  EXPECT_EQ(OpenAndRead(ahead, "OTHER", 4096).bytes, "other");
  const int plain = ahead.Open("col/A", O_RDONLY | O_CLOEXEC, 0);
  ASSERT_GE(plain, 0);
  EXPECT_EQ(ahead.Close(plain), 0);
  EXPECT_EQ(ahead.Open("col/MISSING", kCaptureOpenFlags, 0), -1);
  EXPECT_EQ(errno, ENOENT);

  const int served = ahead.Open("col/A", kCaptureOpenFlags, 0);
  ASSERT_GE(served, 0);
  char bytes[4] = {};
  EXPECT_EQ(ahead.ReadAt(served, bytes, 3, 4), 3);
  EXPECT_EQ(std::string(bytes, 3), "456");
  EXPECT_EQ(ahead.ReadAt(served, bytes, 4, 8), 2);
  EXPECT_EQ(std::string(bytes, 2), "89");
  EXPECT_EQ(ahead.ReadAt(served, bytes, 4, 10), 0);
  EXPECT_EQ(ahead.Read(served, bytes, 4), 4);  // ReadAt leaves the position where it was
  EXPECT_EQ(std::string(bytes, 4), "0123");
  EXPECT_EQ(ahead.Close(served), 0);
}

}  // namespace
}  // namespace recipesort
