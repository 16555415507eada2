#include "platform/line_count.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

}  // namespace

// Lines end as the channels read them: at a CR, unless an LF that belongs to the line stands
// right before it; an LF right after a CR that ends a line is taken with it. So only CRs need to
// be looked at, and for each the byte before it and whether that byte is an LF already taken.
std::int64_t CountLinesBeginningWith(FileSystem& system, const std::string& name,
                                     std::string_view mark) {
  const Descriptor file(system, system.Open(name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW, 0));
  if (file.Number() < 0 && errno == ENOENT) return 0;
  struct stat status {};
  if (file.Number() < 0 || system.DescriptorStatus(file.Number(), status) != 0 ||
      !S_ISREG(status.st_mode)) {
    return -1;
  }
  // What a CR needs after it (its LF and the mark) and before it (one byte) stays held.
  const std::size_t after = mark.size() + 1;
  std::vector<char> buffer(kReadSize + after + 1);
  std::size_t held = 0;                 // bytes of the buffer in use
  std::size_t examined = 0;             // bytes of the buffer already looked at for a CR
  std::uint64_t base = 0;               // where the buffer's first byte stands in the file
  std::uint64_t taken_lf = UINT64_MAX;  // the place of the last LF taken with a line-ending CR
  std::int64_t count = 0;
  bool start_looked_at = false;
  for (;;) {
    const ssize_t got = system.Read(file.Number(), buffer.data() + held, buffer.size() - held);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    const bool at_end = got == 0;
    held += static_cast<std::size_t>(got);
    const std::string_view bytes(buffer.data(), held);
    if (!start_looked_at && (at_end || held >= mark.size())) {
      start_looked_at = true;
      if (bytes.starts_with(mark)) ++count;
    }
    // CRs before `limit` have all they need in the buffer.
    const std::size_t limit = at_end ? held : (held > after ? held - after : 0);
    for (std::size_t at = examined; at < limit;) {
      const void* found = std::memchr(bytes.data() + at, '\r', limit - at);
      if (found == nullptr) break;
      const auto cr = static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data());
      at = cr + 1;
      const std::uint64_t place = base + cr;
      const bool lf_of_the_line = cr > 0 && bytes[cr - 1] == '\n' && place - 1 != taken_lf;
      if (lf_of_the_line) continue;
      std::size_t next = cr + 1;
      if (next < held && bytes[next] == '\n') taken_lf = base + next++;
      if (bytes.substr(next).starts_with(mark)) ++count;
    }
    if (at_end) return count;
    examined = std::max(examined, limit);
    const std::size_t keep_from = examined >= 1 ? examined - 1 : 0;
    std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(keep_from),
              buffer.begin() + static_cast<std::ptrdiff_t>(held), buffer.begin());
    held -= keep_from;
    examined -= keep_from;
    base += keep_from;
  }
}

}  // namespace recipesort
