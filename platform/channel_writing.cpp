// Writing to the channels: opening for writing (a new file that replaces the output when it is
// committed) and for appending (in place under a journal, or to a copy), and output gathered in a
// buffer of whole recipes and records, written out in one write when the next one would not fit
// and when the channel is closed; writing behind, that write goes to the writer thread.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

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
// A file appended to through a copy is copied in pieces of this size.
constexpr std::size_t kCopyPiece = std::size_t{256} * 1024;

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
  CheckOutputFile(name);
  std::unique_ptr<OpenFile> file = Describe(OpenReplacement(name, O_WRONLY, false), false);
  file->name = name;
  file->mode = Mode::kWriting;
  file->writer = writer_.get();
  if (taps_ != nullptr) file->tap = taps_->TapFor(name);
  SetSlot(channel, std::move(file));
}

void ChannelTable::OpenForAppending(Channel channel, std::string_view name) {
  CheckChannelFree(channel);
  // Read access as well: the last bytes are searched for SUB.
  int descriptor = -1;
  bool in_place = false;
  if (const std::string* new_name = pending_.NewFileOf(name)) {
    descriptor = OpenOutput(*new_name, name, O_RDWR, false);  // appended to before in this run
  } else if (const struct stat info = CheckOutputFile(name); info.st_nlink == 0) {
    descriptor = OpenReplacement(name, O_RDWR, false);
  } else if (info.st_nlink > 1) {
    // Its other names keep the earlier content: the run appends to a copy.
    descriptor = OpenReplacement(name, O_RDWR, true);
  } else {
    descriptor = OpenOutput(std::string(name), name, O_RDWR, false);
    in_place = true;
  }
  std::unique_ptr<OpenFile> file = Describe(descriptor, false);
  file->name = name;
  file->mode = Mode::kAppending;
  // A FIFO or device put in the name's place since it was checked.
  if (!file->regular) RefuseOutput(Failure::kPathFileAccessError, name, OutputFault::kNotRegular);
  if (in_place) file->journal = &pending_.JournalFor(name);
  file->writer = writer_.get();
  PlaceAppend(*file);
  SetSlot(channel, std::move(file));
}

void ChannelTable::PlaceAppend(OpenFile& file) {
  const off_t size = file.size;
  const off_t tail_size = std::min(size, kAppendLookBack);
  std::array<char, kAppendLookBack> tail{};
  off_t start = size;
  if (tail_size > 0) {
    const int error = ReadAllAt(system_, file.descriptor, tail.data(),
                                static_cast<std::size_t>(tail_size), size - tail_size);
    if (error != 0) Fail(FailureFromErrno(error), error, file.name);
    const auto* sub = static_cast<const char*>(
        std::memchr(tail.data(), line_scan::kSub, static_cast<std::size_t>(tail_size)));
    if (sub != nullptr) {
      start = size - tail_size + (sub - tail.data());
      file.cut_pending = true;
      file.cut_length = start;
    }
  }
  // The last line before the append ends with a CR LF, or a CR alone; anything else would glue
  // the first new line onto it.
  std::array<char, 2> last{};
  const off_t last_size = std::min<off_t>(start, 2);
  if (last_size > 0) {
    const int error = ReadAllAt(system_, file.descriptor, last.data(),
                                static_cast<std::size_t>(last_size), start - last_size);
    if (error != 0) Fail(FailureFromErrno(error), error, file.name);
    const char final_byte = last[static_cast<std::size_t>(last_size - 1)];
    const bool crlf = last_size == 2 && last[0] == line_scan::kCr && last[1] == line_scan::kLf;
    file.line_end_due = !crlf && final_byte != line_scan::kCr;
  }
  if (file.journal != nullptr && !file.journal->Begun()) {
    const std::size_t kept = static_cast<std::size_t>(size - start);
    file.append_start = AppendStart{
        size, start, std::string(tail.data() + static_cast<std::size_t>(tail_size) - kept, kept)};
  }
  if (system_.Seek(file.descriptor, start, SEEK_SET) < 0)
    Fail(FailureFromErrno(errno), errno, file.name);
  file.written_end = start;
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
  TellTapOfWrittenBlock(channel, file);
}

void ChannelTable::WriteLines(Channel channel, std::string_view lines) {
  OpenFile& file = WritingFile(channel);
  if (!MakeRoom(channel, file, lines.size())) {
    if (const int error = file.WriteOut(lines); error != 0) FailWriting(channel, error);
    return;
  }
  std::copy(lines.begin(), lines.end(), file.output.get() + file.output_size);
  file.output_size += lines.size();
  TellTapOfWrittenBlock(channel, file);
}

void ChannelTable::TellTapOfWrittenBlock(Channel channel, OpenFile& file) {
  if (!file.in_flight || !OutputWriter::Written(file.handed)) return;
  if (const int error = file.AwaitHanded(); error != 0) FailWriting(channel, error);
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
  if (file.writer != nullptr && file.spare == nullptr)
    file.spare = OutputBuffer(write_buffer_size_);
  if (const int error = file.writer != nullptr ? file.HandOver() : file.Flush(); error != 0)
    FailWriting(channel, error);
  return size <= file.output_capacity;
}

void ChannelTable::WriteBehind(FileSystem& thread_files) {
  if (writer_ != nullptr) return;
  try {
    writer_ = std::make_unique<OutputWriter>(thread_files);
  } catch (const std::system_error&) {
    // No thread: written at once.
  }
}

bool ChannelTable::GiveBlockWork(Channel channel, BlockWork* work) {
  if (!IsOpen(channel)) return false;
  OpenFile& file = *files_[static_cast<std::size_t>(channel)];
  if (file.mode == Mode::kReading || file.writer == nullptr) return false;
  file.work = work;
  return true;
}

void ChannelTable::AwaitBlockWritten(Channel channel) {
  OpenFile& file = WritingFile(channel);
  if (const int error = file.AwaitHanded(); error != 0) FailWriting(channel, error);
}

std::string_view ChannelTable::BufferedOutput(Channel channel) {
  const OpenFile& file = WritingFile(channel);
  return {file.output.get(), file.output_size};
}

std::unique_ptr<char[]> ChannelTable::OutputBuffer(std::size_t capacity) {
  if (capacity != write_buffer_size_ || kept_block_count_ == 0)
    return std::make_unique_for_overwrite<char[]>(capacity);
  return std::move(kept_blocks_[--kept_block_count_]);
}

void ChannelTable::GrowOutput(OpenFile& file, std::size_t capacity) {
  std::unique_ptr<char[]> grown = OutputBuffer(capacity);
  std::copy_n(file.output.get(), file.output_size, grown.get());
  file.output = std::move(grown);
  file.output_capacity = capacity;
}

bool ChannelTable::AdoptOutput(Channel channel, const std::string& path) {
  OpenFile& file = WritingFile(channel);
  if (const int error = file.AwaitHanded(); error != 0) FailWriting(channel, error);
  if (file.output_size != 0) return false;
  const std::string* const new_name = pending_.NewFileOf(file.name);
  // A new file of the run that nothing reached yet (no bytes, no first-write steps due) is
  // replaced: on a 50 MB archive this saves copying MM2PLOUT's 40 MB.
  const bool untouched = new_name != nullptr && file.size == 0 && file.written_end == 0 &&
                         file.journal == nullptr && !file.cut_pending && !file.line_end_due;
  // The empty new file goes first: a rename over an existing file makes ext4 write the renamed
  // file's delayed blocks out at once (2.5 ms for 40 MB), a rename to a free name does not.
  if (untouched && system_.Unlink(*new_name) == 0) {
    if (system_.Rename(path, *new_name) != 0) FailWriting(channel, errno);
    // The channel goes on with the renamed file, so that a later write would follow its bytes.
    const int descriptor = system_.Open(*new_name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    struct stat info {};
    if (descriptor < 0 || system_.DescriptorStatus(descriptor, info) != 0 ||
        system_.Seek(descriptor, info.st_size, SEEK_SET) < 0) {
      const int error = errno;
      if (descriptor >= 0) system_.Close(descriptor);
      Fail(FailureFromErrno(error), error, file.name);
    }
    system_.Close(file.descriptor);
    file.descriptor = descriptor;
    file.device = info.st_dev;
    file.inode = info.st_ino;
    file.written_end = info.st_size;
    return true;
  }
  return AppendCopyOf(file, path);
}

bool ChannelTable::AppendCopyOf(OpenFile& file, const std::string& path) {
  const int source = system_.Open(path, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
  struct stat info {};
  if (source < 0) return false;
  if (system_.DescriptorStatus(source, info) != 0) {
    system_.Close(source);
    return false;
  }
  off_t offset = 0;
  bool copied = info.st_size == 0 || file.PrepareFirstWrite() == 0;
  while (copied && offset < info.st_size && PendingSignal() == 0) {
    const ssize_t got = system_.CopyRange(source, offset, file.descriptor,
                                          static_cast<std::size_t>(info.st_size - offset));
    copied = got > 0 || (got < 0 && errno == EINTR);
  }
  system_.Close(source);
  if (copied && offset == info.st_size) {
    file.written_end += info.st_size;
    system_.Unlink(path);
    return true;
  }
  // Out of space or stopped on the way: the file is cut back to where the copy began, and the
  // records are written the usual way.
  if (system_.Truncate(file.descriptor, file.written_end) != 0 ||
      system_.Seek(file.descriptor, file.written_end, SEEK_SET) < 0)
    Fail(FailureFromErrno(errno), errno, file.name);
  return false;
}

void ChannelTable::FailWriting(Channel channel, int error_number) {
  const std::string name = files_[static_cast<std::size_t>(channel)]->name;
  SetSlot(channel, nullptr);  // closes the descriptor, writes nothing
  FailWithErrno(error_number, name);
}

int ChannelTable::OpenOutput(const std::string& path, std::string_view name, int access,
                             bool create) {
  // O_NOFOLLOW: an output is written where it is named, never through a symbolic link. A new
  // file is made here (O_EXCL), so that no other name of it can exist.
  // O_NONBLOCK: a FIFO put in the name's place since it was checked does not hold the open.
  const int flags =
      access | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (create ? O_CREAT | O_EXCL : 0);
  const int descriptor = system_.Open(path, flags, 0666);
  if (descriptor < 0) {
    const int error = errno;
    Fail(FailureFromOpenErrno(error, name), error, name);
  }
  return descriptor;
}

struct stat ChannelTable::CheckOutputFile(std::string_view name) {
  if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault, 0, name);
  struct stat info {};
  // The new file of this name, however spelt, that is being written on a channel.
  if (system_.LinkStatus(NewFileNameFor(name), info) == 0) CheckNotOpen(info);
  if (system_.LinkStatus(std::string(name), info) != 0) {
    if (errno != ENOENT) Fail(FailureFromOpenErrno(errno, name), errno, name);
    info = {};
    return info;  // st_nlink 0: no such file
  }
  if (!S_ISREG(info.st_mode))
    RefuseOutput(Failure::kPathFileAccessError, name, OutputFault::kNotRegular);
  CheckNotOpen(info);
  return info;
}

void ChannelTable::CheckNotOpen(const struct stat& info) {
  for (Channel channel = kFirstChannel; channel <= highest_open_; ++channel) {
    const std::unique_ptr<OpenFile>& open = files_[static_cast<std::size_t>(channel)];
    if (open != nullptr && open->device == info.st_dev && open->inode == info.st_ino)
      Fail(Failure::kFileAlreadyOpen, 0, open->name);
  }
}

int ChannelTable::OpenReplacement(std::string_view name, int access, bool copy) {
  const std::string& new_name = pending_.Replace(name, copy);
  // A new file of that name left by a run that was killed is not this run's to keep.
  if (system_.Unlink(new_name) != 0 && errno != ENOENT) Fail(FailureFromErrno(errno), errno, name);
  const int descriptor = OpenOutput(new_name, name, access, true);
  if (copy) CopyInto(name, descriptor);
  return descriptor;
}

void ChannelTable::CopyInto(std::string_view name, int descriptor) {
  const std::string path(name);
  const int source = system_.Open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (source < 0) Fail(FailureFromOpenErrno(errno, path), errno, path);
  std::string piece(kCopyPiece, '\0');
  off_t offset = 0;
  for (;;) {
    if (PendingSignal() != 0) {
      system_.Close(source);
      NoticeSignal();
    }
    const ssize_t got = system_.ReadAt(source, piece.data(), piece.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    int error = got < 0 ? errno : 0;
    if (got > 0) {
      error = system_.WriteAll(
          descriptor, std::string_view(piece.data(), static_cast<std::size_t>(got)), keyboard_);
      offset += got;
    }
    if (got == 0 || error != 0) {
      system_.Close(source);
      if (error != 0) FailWithErrno(error, path);
      return;
    }
  }
}

void ChannelTable::RefuseOutput(Failure failure, std::string_view name, OutputFault fault,
                                std::string_view other) {
  FailureCause cause{0, std::string(name)};
  cause.output = fault;
  cause.other_file = other;
  Stop(failure, std::move(cause));
}

}  // namespace recipesort
