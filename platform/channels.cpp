// The table of numbered text files over POSIX descriptors. Input is read through a buffer that
// is scanned once, many bytes at a time, for the bytes that end or change a line (CR, LF, NUL,
// SUB); output is gathered in a buffer that is written out when full and when the channel is
// closed. A regular file's full buffer is written by the background writer while a spare one
// fills; a device or FIFO is written at once.
#include "platform/channels.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>

#include "platform/background_writer.h"
#include "platform/failure.h"

namespace recipesort {
namespace {

using line_scan::FindSpecialByte;
using line_scan::kCr;
using line_scan::kLf;
using line_scan::kNul;
using line_scan::kScanPadding;
using line_scan::kSub;
constexpr char kBlank = ' ';
constexpr char kTab = '\t';
constexpr char kComma = ',';

// Appending looks for the end-of-content byte SUB among this many last bytes of the file.
constexpr off_t kAppendLookBack = 128;

enum class Mode { kReading, kWriting, kAppending };

char SmallLetter(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// True when the names are equal once capitals "A" to "Z" and small letters are not told apart.
bool SameLetters(std::string_view one, std::string_view other) {
  return std::equal(one.begin(), one.end(), other.begin(), other.end(),
                    [](char a, char b) { return SmallLetter(a) == SmallLetter(b); });
}

// Reads `size` bytes at `offset`; 0 or the errno of the failure (EIO when the file is shorter).
int ReadAllAt(int descriptor, char* bytes, std::size_t size, off_t offset) {
  while (size > 0) {
    const ssize_t got = ::pread(descriptor, bytes, size, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return EIO;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return 0;
}

// The failure of a name that cannot reach the system at all: empty, or holding a byte 0.
std::optional<Failure> NameFault(std::string_view name) {
  if (name.empty()) return Failure::kBadFileNameOrNumber;
  if (name.find(kNul) != std::string_view::npos) return Failure::kBadFileName;
  return std::nullopt;
}

// The item's number: blanks, tabs and LFs passed over, an optional sign, the decimal digits that
// follow; nothing else counts. Clamped to 16 bits; no digits give 0.
std::int16_t ItemValue(std::string_view item) {
  constexpr std::int32_t kLargest = std::numeric_limits<std::int16_t>::max();
  constexpr std::int32_t kSmallest = std::numeric_limits<std::int16_t>::min();
  std::size_t index = 0;
  while (index < item.size() &&
         (item[index] == kBlank || item[index] == kTab || item[index] == kLf))
    ++index;
  bool negative = false;
  if (index < item.size() && (item[index] == '+' || item[index] == '-')) {
    negative = item[index] == '-';
    ++index;
  }
  std::int32_t magnitude = 0;
  for (; index < item.size() && item[index] >= '0' && item[index] <= '9'; ++index) {
    magnitude = std::min(magnitude * 10 + (item[index] - '0'), kLargest + 1);
  }
  const std::int32_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int16_t>(std::clamp(value, kSmallest, kLargest));
}

}  // namespace

struct ChannelTable::OpenFile : ChannelTable::ReadWindow {
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    BackgroundWriter::Finish(in_flight);  // the buffer being written must outlive the write
    if (descriptor >= 0) ::close(descriptor);
  }

  // Writes `bytes` out now, after the buffer in flight (cutting the file first if still due);
  // 0 or the errno of the first failure.
  int WriteOut(std::string_view bytes) {
    if (const int error = BackgroundWriter::Finish(in_flight); error != 0) return error;
    return CarryOut(NextJob(bytes));
  }
  // Sends the buffered output on its way: a regular file's buffer goes to the background
  // writer and the spare buffer takes its place (a failure of the write before it is reported
  // here); any other file is written at once. 0 or the errno.
  int Flush() {
    if (output_size == 0) return 0;
    const std::string_view bytes(output.get(), output_size);
    output_size = 0;
    if (writer == nullptr) return WriteOut(bytes);
    if (const int error = BackgroundWriter::Finish(in_flight); error != 0) return error;
    writer->Hand(NextJob(bytes), in_flight);
    std::swap(output, spare);
    return 0;
  }
  // The write of `bytes` that comes next, with the cut still due (which it then takes along).
  WriteJob NextJob(std::string_view bytes) {
    const WriteJob job{descriptor, bytes, cut_pending, cut_length};
    cut_pending = false;
    return job;
  }
  // Writes out what is buffered and closes the descriptor; 0 or the errno of the first failure.
  // The last buffer is written here, after the one in flight: the close waits for it anyway.
  int Close() {
    int error = 0;
    if (mode != Mode::kReading) {
      const std::string_view rest(output.get(), output_size);
      output_size = 0;
      error = rest.empty() ? BackgroundWriter::Finish(in_flight) : WriteOut(rest);
      if (error == 0 && cut_pending && cut_at_close && ::ftruncate(descriptor, cut_length) != 0)
        error = errno;
    }
    const int closed = ::close(descriptor);
    descriptor = -1;
    if (error == 0 && closed != 0 && mode != Mode::kReading) error = errno;
    return error;
  }

  Mode mode = Mode::kReading;
  int descriptor = -1;
  dev_t device = 0;
  ino_t inode = 0;
  bool regular = false;
  off_t size = 0;  // at open

  // A line that ReadLineView could not hand out from the buffer, gathered in pieces.
  std::string pieced_line;
  void NoteTaken(char byte) {
    met_cr = met_cr || byte == kCr;
    met_lf = met_lf || byte == kLf;
  }

  // Writing: output[0, output_size) holds bytes not yet written out. There is room for the
  // buffer size and one line end more, so that a line end always fits after a flush.
  std::unique_ptr<char[]> output;
  std::size_t output_size = 0;
  // A regular file is written by the background writer: `spare` is the buffer that is being
  // written (or was last), `in_flight` its job.
  BackgroundWriter* writer = nullptr;
  std::unique_ptr<char[]> spare;
  BackgroundWriter::Ticket in_flight;
  // The file is cut to cut_length before its first output reaches it: an existing file opened
  // for writing is emptied, a file appended to loses everything from its SUB on. cut_at_close
  // makes the cut happen at close too when nothing was written (writing, not appending).
  bool cut_pending = false;
  bool cut_at_close = false;
  off_t cut_length = 0;
};

ChannelTable::ChannelTable(Ending& ending, std::size_t read_buffer_size,
                           std::size_t write_buffer_size)
    : ending_(ending),
      read_buffer_size_(std::max<std::size_t>(read_buffer_size, 1)),
      write_buffer_size_(std::max<std::size_t>(write_buffer_size, 1)),
      writer_(std::make_unique<BackgroundWriter>()),
      files_(std::make_unique<std::unique_ptr<OpenFile>[]>(kLastChannel + 1)) {}

ChannelTable::~ChannelTable() {
  CloseAllQuietly();
}

void ChannelTable::OpenForReading(Channel channel, std::string_view name) {
  CheckChannelFree(channel);
  const std::string path = ExistingName(name);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) Fail(FailureFromOpenErrno(errno, path));
  // Directories and devices are refused before they are opened: opening some devices acts.
  if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) Fail(Failure::kPathFileAccessError);
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) Fail(FailureFromOpenErrno(errno, path));
  std::unique_ptr<OpenFile> file = Describe(descriptor, true);
  file->mode = Mode::kReading;
  CheckNotOpenElsewhere(*file);
  // The scan reads the padding after the NUL that ends the bytes read: it is zeroed here for
  // the empty buffer and after every refill, and the rest of the buffer is left as it comes.
  file->input = std::make_unique_for_overwrite<char[]>(read_buffer_size_ + kScanPadding);
  std::memset(file->input.get(), 0, kScanPadding);
  SetSlot(channel, std::move(file));
}

void ChannelTable::OpenForWriting(Channel channel, std::string_view name) {
  CheckChannelFree(channel);
  if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault);
  const std::string path(name);
  // Not O_TRUNC: the file must not lose a byte before it is known not to be open already.
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor < 0) Fail(FailureFromOpenErrno(errno, path));
  std::unique_ptr<OpenFile> file = Describe(descriptor, false);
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
  if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault);
  const std::string path(name);
  // Read access as well: the last bytes are searched for SUB.
  const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (descriptor < 0) Fail(FailureFromOpenErrno(errno, path));
  std::unique_ptr<OpenFile> file = Describe(descriptor, false);
  file->mode = Mode::kAppending;
  CheckNotOpenElsewhere(*file);
  if (file->regular) {
    const off_t size = file->size;
    const off_t tail_size = std::min(size, kAppendLookBack);
    std::array<char, kAppendLookBack> tail{};
    off_t start = size;
    if (tail_size > 0) {
      const int error =
          ReadAllAt(descriptor, tail.data(), static_cast<std::size_t>(tail_size), size - tail_size);
      if (error != 0) Fail(FailureFromErrno(error));
      const auto* sub = static_cast<const char*>(
          std::memchr(tail.data(), kSub, static_cast<std::size_t>(tail_size)));
      if (sub != nullptr) {
        start = size - tail_size + (sub - tail.data());
        file->cut_pending = true;
        file->cut_length = start;
      }
    }
    if (::lseek(descriptor, start, SEEK_SET) < 0) Fail(FailureFromErrno(errno));
  }
  PrepareOutput(*file);
  SetSlot(channel, std::move(file));
}

void ChannelTable::ReadLine(Channel channel, std::string& line) {
  line.assign(ReadLineView(channel));
}

std::string_view ChannelTable::ReadLineViewOf(OpenFile& file) {
  NoticeSignal();
  if (const LineOrEnd line = TakeUsualLine(&file)) return *line;
  ReadLineInPieces(file, file.pieced_line);
  return file.pieced_line;
}

LineOrEnd ChannelTable::ReadLineViewIfAnyOf(OpenFile& file) {
  if (IsAtEnd(file)) return {};
  return ReadLineViewOf(file);
}

void ChannelTable::ReadLineInPieces(OpenFile& file, std::string& line) {
  char byte = 0;
  if (!PeekByte(file, byte) || byte == kSub) Fail(Failure::kInputPastEndOfFile);
  line.clear();
  for (;;) {
    if (file.begin == file.end && !Refill(file)) return;  // the physical end ends the line
    // Copy everything up to the next byte that needs a decision in one piece. The NUL after
    // the bytes read stops the scan at the end of the buffer.
    const char* const first = file.input.get() + file.begin;
    const char* const stop = FindSpecialByte(first);
    line.append(first, stop);
    file.begin = static_cast<std::size_t>(stop - file.input.get());
    if (file.begin == file.end) continue;
    const char special = file.input[file.begin++];
    switch (special) {
      case kCr:  // ends the line; an LF right after it belongs to the line end
        file.met_cr = true;
        TakeByteIf(file, kLf);
        return;
      case kSub:  // the end of the content: nothing after it is ever read
        file.exhausted = true;
        return;
      case kLf:  // part of the line, and so is a CR directly after it
        file.met_lf = true;
        line.push_back(kLf);
        if (TakeByteIf(file, kCr)) line.push_back(kCr);
        break;
      default:  // NUL: dropped
        break;
    }
  }
}

std::string ChannelTable::ReadLine(Channel channel) {
  std::string line;
  ReadLine(channel, line);
  return line;
}

bool ChannelTable::IsAtEnd(OpenFile& file) {
  char byte = 0;
  if (!PeekByte(file, byte)) return true;
  if (byte != kSub) return false;
  file.exhausted = true;
  return true;
}

LineEndBytesMet ChannelTable::LineEndBytesRead(Channel channel) {
  const OpenFile& file = ReadingFile(channel);
  return LineEndBytesMet{file.met_cr, file.met_lf};
}

std::int16_t ChannelTable::ReadInteger(Channel channel) {
  NoticeSignal();
  OpenFile& file = ReadingFile(channel);
  SkipBlanks(file);
  char byte = 0;
  if (!PeekByte(file, byte) || byte == kSub) Fail(Failure::kInputPastEndOfFile);
  std::string item;
  while (PeekByte(file, byte)) {
    if (byte == kSub) {
      file.exhausted = true;
      break;
    }
    ++file.begin;
    file.NoteTaken(byte);
    if (byte == kComma || byte == kLf) break;
    if (byte == kCr) {
      TakeByteIf(file, kLf);
      break;
    }
    if (byte == kBlank) {
      // Blanks after the item, and then a comma or a line end, belong to this item.
      SkipBlanks(file);
      if (TakeByteIf(file, kComma) || TakeByteIf(file, kLf)) break;
      if (TakeByteIf(file, kCr)) TakeByteIf(file, kLf);
      break;
    }
    if (byte != kNul) item.push_back(byte);
  }
  return ItemValue(item);
}

void ChannelTable::WriteLine(Channel channel, std::string_view text) {
  OpenFile& file = WritingFile(channel);
  if (file.output_size + text.size() + kLineEnd.size() > write_buffer_size_) {
    if (const int error = file.Flush(); error != 0) FailWriting(channel, error);
    // A line longer than the buffer goes out directly instead of being copied.
    if (text.size() + kLineEnd.size() > write_buffer_size_) {
      if (const int error = file.WriteOut(text); error != 0) FailWriting(channel, error);
      text = {};
    }
  }
  char* const out = std::copy(text.begin(), text.end(), file.output.get() + file.output_size);
  std::copy(kLineEnd.begin(), kLineEnd.end(), out);
  file.output_size += text.size() + kLineEnd.size();
}

void ChannelTable::WriteLines(Channel channel, std::string_view lines) {
  OpenFile& file = WritingFile(channel);
  if (file.output_size + lines.size() > write_buffer_size_) {
    if (const int error = file.Flush(); error != 0) FailWriting(channel, error);
    // More than the buffer holds goes out directly instead of being copied.
    if (lines.size() > write_buffer_size_) {
      if (const int error = file.WriteOut(lines); error != 0) FailWriting(channel, error);
      return;
    }
  }
  std::copy(lines.begin(), lines.end(), file.output.get() + file.output_size);
  file.output_size += lines.size();
}

void ChannelTable::CloseAll() {
  for (Channel channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    std::unique_ptr<OpenFile>& slot = files_[static_cast<std::size_t>(channel)];
    if (slot == nullptr) continue;
    const int error = slot->Close();
    SetSlot(channel, nullptr);
    if (error != 0) Fail(FailureFromErrno(error));
  }
}

void ChannelTable::CloseAllQuietly() {
  for (Channel channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    std::unique_ptr<OpenFile>& slot = files_[static_cast<std::size_t>(channel)];
    if (slot == nullptr) continue;
    slot->Close();
    SetSlot(channel, nullptr);
  }
}

bool ChannelTable::IsOpen(Channel channel) const {
  return channel >= kFirstChannel && channel <= kLastChannel &&
         files_[static_cast<std::size_t>(channel)] != nullptr;
}

bool ChannelTable::IsSameFile(Channel channel, std::string_view name) const {
  if (!IsOpen(channel)) return false;
  const OpenFile& file = *files_[static_cast<std::size_t>(channel)];
  struct stat info {};
  if (::stat(std::string(name).c_str(), &info) != 0) return false;
  return info.st_dev == file.device && info.st_ino == file.inode;
}

void ChannelTable::Fail(Failure failure) {
  CloseAllQuietly();
  ending_.FatalStop(failure);
  std::abort();  // FatalStop never returns; the compiler cannot see that through the call
}

void ChannelTable::FailWriting(Channel channel, int error_number) {
  SetSlot(channel, nullptr);  // closes the descriptor, writes nothing
  Fail(FailureFromErrno(error_number));
}

void ChannelTable::PrepareOutput(OpenFile& file) {
  const std::size_t room = write_buffer_size_ + kLineEnd.size();
  file.output = std::make_unique_for_overwrite<char[]>(room);
  if (!file.regular) return;  // a device or FIFO may block: it is written at once, here
  file.spare = std::make_unique_for_overwrite<char[]>(room);
  file.writer = writer_.get();
}

void ChannelTable::SetSlot(Channel channel, std::unique_ptr<OpenFile> file) {
  const auto index = static_cast<std::size_t>(channel);
  windows_[index] = file != nullptr && file->mode == Mode::kReading ? file.get() : nullptr;
  files_[index] = std::move(file);
}

void ChannelTable::NoticeSignal() {
  if (PendingSignal() != 0) ending_.PollSignals();
}

ChannelTable::OpenFile& ChannelTable::ReadingFile(Channel channel) {
  if (!IsOpen(channel)) Fail(Failure::kBadFileNameOrNumber);
  OpenFile& file = *files_[static_cast<std::size_t>(channel)];
  if (file.mode != Mode::kReading) Fail(Failure::kBadFileNameOrNumber);
  return file;
}

ChannelTable::OpenFile& ChannelTable::WritingFile(Channel channel) {
  if (!IsOpen(channel)) Fail(Failure::kBadFileNameOrNumber);
  OpenFile& file = *files_[static_cast<std::size_t>(channel)];
  if (file.mode == Mode::kReading) Fail(Failure::kBadFileNameOrNumber);
  return file;
}

void ChannelTable::CheckChannelFree(Channel channel) {
  if (channel < kFirstChannel || channel > kLastChannel) Fail(Failure::kBadFileNameOrNumber);
  if (IsOpen(channel)) Fail(Failure::kFileAlreadyOpen);
}

void ChannelTable::CheckNotOpenElsewhere(const OpenFile& file) {
  for (Channel channel = kFirstChannel; channel <= kLastChannel; ++channel) {
    const std::unique_ptr<OpenFile>& other = files_[static_cast<std::size_t>(channel)];
    if (other == nullptr || other->device != file.device || other->inode != file.inode) continue;
    if (file.mode != Mode::kReading || other->mode != Mode::kReading)
      Fail(Failure::kFileAlreadyOpen);
  }
}

std::string ChannelTable::ExistingName(std::string_view name) {
  if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault);
  std::string exact(name);
  struct stat info {};
  if (::stat(exact.c_str(), &info) == 0) return exact;
  const int error = errno;
  if (error != ENOENT) Fail(FailureFromOpenErrno(error, exact));

  // No such entry: look for the one entry of the same directory that differs only in case.
  const std::size_t slash = name.rfind('/');
  const std::string_view entry_name =
      slash == std::string_view::npos ? name : name.substr(slash + 1);
  const std::string directory = slash == std::string_view::npos ? std::string(".")
                                : slash == 0                    ? std::string("/")
                                             : std::string(name.substr(0, slash));
  if (entry_name.empty()) Fail(FailureFromOpenErrno(ENOENT, exact));
  DIR* listing = ::opendir(directory.c_str());
  if (listing == nullptr) {
    const int list_error = errno;
    if (list_error == EMFILE || list_error == ENFILE) Fail(Failure::kTooManyFiles);
    Fail(FailureFromOpenErrno(ENOENT, exact));
  }
  std::string match;
  int matches = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (SameLetters(entry->d_name, entry_name)) {
      ++matches;
      match = entry->d_name;
    }
  }
  ::closedir(listing);
  if (matches != 1) Fail(Failure::kFileNotFound);
  return slash == std::string_view::npos ? match : std::string(name.substr(0, slash + 1)) + match;
}

std::unique_ptr<ChannelTable::OpenFile> ChannelTable::Describe(int descriptor, bool for_reading) {
  auto file = std::make_unique<OpenFile>();
  file->descriptor = descriptor;
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) Fail(FailureFromErrno(errno));
  if (for_reading && !S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))
    Fail(Failure::kPathFileAccessError);
  file->device = info.st_dev;
  file->inode = info.st_ino;
  file->regular = S_ISREG(info.st_mode);
  file->size = info.st_size;
  return file;
}

bool ChannelTable::PeekByte(OpenFile& file, char& byte) {
  if (file.exhausted) return false;
  if (file.begin == file.end && !Refill(file)) return false;
  byte = file.input[file.begin];
  return true;
}

bool ChannelTable::Refill(OpenFile& file) {
  if (file.exhausted) return false;
  for (;;) {
    const ssize_t got = ::read(file.descriptor, file.input.get(), read_buffer_size_);
    if (got > 0) {
      file.begin = 0;
      file.end = static_cast<std::size_t>(got);
      // The NUL stops the scan of FindSpecialByte, which reads on to the end of the padding.
      std::memset(file.input.get() + file.end, 0, kScanPadding);
      return true;
    }
    if (got == 0) {
      file.exhausted = true;
      return false;
    }
    if (errno != EINTR) Fail(FailureFromErrno(errno));
    NoticeSignal();  // a termination signal interrupted the read
  }
}

void ChannelTable::SkipBlanks(OpenFile& file) {
  while (TakeByteIf(file, kBlank)) {
  }
}

bool ChannelTable::TakeByteIf(OpenFile& file, char wanted) {
  char byte = 0;
  if (!PeekByte(file, byte) || byte != wanted) return false;
  ++file.begin;
  file.NoteTaken(byte);
  return true;
}

}  // namespace recipesort
