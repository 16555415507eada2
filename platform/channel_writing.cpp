// Writing to the channels: opening for writing and for appending, and output gathered in a
// buffer of whole recipes and records, written out in one write when the next one would not fit
// and when the channel is closed, so that a file only ever grows by whole ones. A failed write
// cuts the file back to the end of the last whole one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "platform/channels.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/open_file.h"

namespace recipesort {
namespace {

// Appending looks for the end-of-content byte SUB among this many last bytes of the file.
constexpr off_t kAppendLookBack = 128;
// The size an output buffer starts at.
constexpr std::size_t kFirstOutputSize = 4096;

// Reads `size` bytes at `offset`; 0 or the errno of the failure (EIO when the file is shorter).
int ReadAllAt(FileSystem& system, int descriptor, char* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t got = system.ReadAt(descriptor, bytes, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return 0;
}

}  // namespace

void ChannelTable::OpenForWriting(Channel channel, std::string_view name) {
  CheckChannelFree(channel);
  // Not O_TRUNC: the file must not lose a byte before it is known not to be open already.
  std::unique_ptr<OpenFile> file = Describe(OpenOutput(name, O_WRONLY), false);
  file->name = name;
  file->mode = Mode::kWriting;
  CheckNotOpenElsewhere(*file);
  // An empty file has nothing to lose. Leaving it uncut also spares the file system the flush
  // at close that some (ext4) start for a file cut to nothing, to guard a replaced file's data.
  file->cut_pending = file->regular && file->size > 0;
  file->cut_at_close = file->cut_pending;
  file->cut_length = 0;
  PrepareOutput(*file);
  SetSlot(channel, std::move(file));
}

void ChannelTable::OpenForAppending(Channel channel, std::string_view name) {
  CheckChannelFree(channel);
  // Read access as well: the last bytes are searched for SUB.
  std::unique_ptr<OpenFile> file = Describe(OpenOutput(name, O_RDWR), false);
  file->name = name;
  const std::string& path = file->name;
  const int descriptor = file->descriptor;
  file->mode = Mode::kAppending;
  CheckNotOpenElsewhere(*file);
  if (file->regular) {
    const off_t size = file->size;
    const off_t tail_size = std::min(size, kAppendLookBack);
    std::array<char, kAppendLookBack> tail{};
    off_t start = size;
    if (tail_size > 0) {
      const int error = ReadAllAt(system_, descriptor, tail.data(),
                                  static_cast<std::size_t>(tail_size), size - tail_size);
      if (error != 0) Fail(FailureFromErrno(error), error, path);
      const auto* sub = static_cast<const char*>(
          std::memchr(tail.data(), line_scan::kSub, static_cast<std::size_t>(tail_size)));
      if (sub != nullptr) {
        start = size - tail_size + (sub - tail.data());
        file->cut_pending = true;
        file->cut_length = start;
      }
    }
    if (system_.Seek(descriptor, start, SEEK_SET) < 0) Fail(FailureFromErrno(errno), errno, path);
    file->whole_length = start;
  }
  PrepareOutput(*file);
  SetSlot(channel, std::move(file));
}

void ChannelTable::WriteLine(Channel channel, std::string_view text) {
  OpenFile& file = WritingFile(channel);
  if (!MakeRoom(channel, file, text.size() + kLineEnd.size())) {
    std::string line;  // a line longer than the buffer: rare enough for a copy
    line.reserve(text.size() + kLineEnd.size());
    line.append(text).append(kLineEnd);
    if (const int error = file.WriteOut(line); error != 0) FailWriting(channel, error);
    return;
  }
  char* const out = std::copy(text.begin(), text.end(), file.output.get() + file.output_size);
  std::copy(kLineEnd.begin(), kLineEnd.end(), out);
  file.output_size += text.size() + kLineEnd.size();
}

void ChannelTable::WriteLines(Channel channel, std::string_view lines) {
  OpenFile& file = WritingFile(channel);
  if (!MakeRoom(channel, file, lines.size())) {
    if (const int error = file.WriteOut(lines); error != 0) FailWriting(channel, error);
    return;
  }
  std::copy(lines.begin(), lines.end(), file.output.get() + file.output_size);
  file.output_size += lines.size();
}

bool ChannelTable::MakeRoom(Channel channel, OpenFile& file, std::size_t size) {
  const std::size_t needed = file.output_size + size;
  if (needed <= file.output_capacity) return true;
  // A file starts with a small buffer, and one that outgrows it gets the full size at once,
  // before anything is written out: a small run costs little memory, a large one copies its
  // first few pieces once, and the writes are the same as with a buffer of full size.
  if (file.output_capacity < write_buffer_size_) {
    GrowOutput(file, file.output_capacity == 0
                         ? std::min(write_buffer_size_, std::max(needed, kFirstOutputSize))
                         : write_buffer_size_);
    if (needed <= file.output_capacity) return true;
  }
  if (const int error = file.Flush(); error != 0) FailWriting(channel, error);
  return size <= file.output_capacity;
}

void ChannelTable::GrowOutput(OpenFile& file, std::size_t capacity) {
  auto grown = std::make_unique_for_overwrite<char[]>(capacity);
  std::copy_n(file.output.get(), file.output_size, grown.get());
  file.output = std::move(grown);
  file.output_capacity = capacity;
}

void ChannelTable::FailWriting(Channel channel, int error_number) {
  const std::string name = files_[static_cast<std::size_t>(channel)]->name;
  SetSlot(channel, nullptr);  // closes the descriptor, writes nothing
  FailWithErrno(error_number, name);
}

int ChannelTable::OpenOutput(std::string_view name, int access) {
  if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault, 0, name);
  const std::string path(name);
  // O_NOFOLLOW: an output is written where it is named, never through a symbolic link.
  const int flags = access | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
  int descriptor = -1;
  while ((descriptor = system_.Open(path, flags, 0666)) < 0 && errno == EINTR) {
    NoticeSignal();  // a FIFO waiting for its reader, interrupted by a termination signal
  }
  if (descriptor < 0) Fail(FailureFromOpenErrno(errno, path), errno, path);
  return descriptor;
}

void ChannelTable::PrepareOutput(OpenFile& file) {
  // A FIFO or device whose reader stops reading must not hold a write for ever: WriteAll waits
  // for room, and a termination signal ends that wait.
  if (!file.regular)
    ::fcntl(file.descriptor, F_SETFL, ::fcntl(file.descriptor, F_GETFL) | O_NONBLOCK);
}

}  // namespace recipesort
