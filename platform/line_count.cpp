// Counting the lines of a file that begin with a text, in large reads scanned many bytes at a
// time; lines end by the channels' own rule.
#include "platform/line_count.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/line_ends.h"
#include "platform/line_scan.h"
#include "platform/signals.h"

namespace recipesort {
namespace {

constexpr std::size_t kReadSize = std::size_t{256} * 1024;

class Descriptor {
 public:
  Descriptor(FileSystem& system, int number) : system_(system), number_(number) {}
  ~Descriptor() {
    if (number_ >= 0) system_.Close(number_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Number() const { return number_; }

 private:
  FileSystem& system_;
  int number_;
};

// The lines of bytes fed piece by piece, ended by the channels' rule (LineEndRule), counted
// where they begin with the mark. NUL and SUB are bytes of the line here.
class MarkedLineCount {
 public:
  explicit MarkedLineCount(std::string_view mark) : mark_(mark) {}

  // `bytes` must be followed by a NUL and line_scan::kScanPadding readable bytes.
  void Feed(std::string_view bytes) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
      if (companion_ != LineBreak::kNoCompanion) {
        const char byte = *at;
        const bool taken = byte == companion_;
        companion_ = LineBreak::kNoCompanion;
        if (taken) {
          rule_.TakeCompanion(byte);
          if (companion_in_line_) TakeLineByte(byte);
          ++at;
          continue;
        }
      }
      // Once the line's start is decided, its bytes up to the next line-end byte need no look.
      const char* const stop = start_decided_ ? line_scan::FindSpecialByte(at) : at;
      if (stop >= end) return;
      at = stop + 1;
      const char byte = *stop;
      if (byte != line_scan::kCr && byte != line_scan::kLf) {
        TakeLineByte(byte);
        continue;
      }
      const LineBreak line_break = rule_.At(byte);
      rule_.Take(byte);
      companion_ = line_break.companion;
      companion_in_line_ = line_break.effect == LineBreak::Effect::kStaysInLine;
      if (companion_in_line_) {
        TakeLineByte(byte);
      } else {
        matched_ = 0;
        start_decided_ = false;
      }
    }
  }

  std::int64_t Count() const { return count_; }

 private:
  void TakeLineByte(char byte) {
    if (start_decided_) return;
    if (byte != mark_[matched_]) {
      start_decided_ = true;
    } else if (++matched_ == mark_.size()) {
      ++count_;
      start_decided_ = true;
    }
  }

  std::string_view mark_;
  LineEndRule rule_;
  int companion_ = LineBreak::kNoCompanion;  // a byte that, next, goes with the one before
  bool companion_in_line_ = false;
  std::size_t matched_ = 0;     // bytes of the line's start that equal the mark's so far
  bool start_decided_ = false;  // the line's start is known to hold the mark or not
  std::int64_t count_ = 0;
};

}  // namespace

std::int64_t CountLinesBeginningWith(FileSystem& system, const std::string& name,
                                     std::string_view mark, KeyboardWatch* keyboard) {
  // O_NONBLOCK: a FIFO in the name's place is opened without waiting for a writer, and refused.
  const Descriptor file(system,
                        system.Open(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0));
  if (file.Number() < 0 && errno == ENOENT) return 0;
  struct stat status {};
  if (file.Number() < 0 || system.DescriptorStatus(file.Number(), status) != 0 ||
      !S_ISREG(status.st_mode)) {
    return -1;
  }
  // The scan of a piece reads on to the NUL after it and the padding that follows.
  std::vector<char> buffer(kReadSize + 1 + line_scan::kScanPadding, '\0');
  MarkedLineCount count(mark);
  for (;;) {
    // A large file takes a while: a termination signal, or a Ctrl-C typed, ends the count.
    LookAtKeyboard(keyboard);
    if (PendingSignal() != 0) return -1;
    const ssize_t got = system.Read(file.Number(), buffer.data(), kReadSize);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) return count.Count();
    buffer[static_cast<std::size_t>(got)] = line_scan::kNul;
    count.Feed(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
  }
}

}  // namespace recipesort
