// The table of numbered text files over POSIX descriptors. Input is read through a buffer that
// is scanned once, many bytes at a time, for the bytes that end or change a line (CR, LF, NUL,
// SUB); output is gathered in a buffer of whole recipes and records, written out in one write
// when the next one would not fit and when the channel is closed, so that a file only ever grows
// by whole ones. A failed write cuts the file back to the end of the last whole one.
#include "platform/channels.h"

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

#include "platform/existing_name.h"
#include "platform/failure.h"
#include "platform/file_system.h"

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
// The least read buffer a regular file is given, and the size an output buffer starts at.
constexpr std::size_t kSmallestReadBuffer = 4096;
constexpr std::size_t kFirstOutputSize = 4096;

enum class Mode { kReading, kWriting, kAppending };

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

// The failure of a name that cannot reach the system at all: empty, or holding a byte 0.
std::optional<Failure> NameFault(std::string_view name) {
  if (name.empty()) return Failure::kBadFileNameOrNumber;
  if (name.find(kNul) != std::string_view::npos) return Failure::kBadFileName;
  return std::nullopt;
}

// The UTF-8 byte order mark that editors of other systems put at the start of a text file.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The item's number, taken a byte at a time so that an item of any length costs nothing: blanks,
// tabs, LFs and byte order marks passed over, an optional sign, the decimal digits that follow;
// nothing else counts. Clamped to 16 bits; no digits give 0.
class ItemNumber {
 public:
  void Take(char byte) {
    switch (phase_) {
      case Phase::kBefore:
        if (PassesOver(byte)) return;
        if (mark_taken_ != 0) {  // a byte order mark cut short: no number
          phase_ = Phase::kAfter;
          return;
        }
        phase_ = Phase::kDigits;
        if (byte == '+' || byte == '-') {
          negative_ = byte == '-';
          return;
        }
        [[fallthrough]];
      case Phase::kDigits:
        if (byte >= '0' && byte <= '9') {
          magnitude_ = std::min(magnitude_ * 10 + (byte - '0'), kLargest + 1);
          digits_ = true;
        } else {
          phase_ = Phase::kAfter;
        }
        return;
      case Phase::kAfter:
        return;
    }
  }
  std::int16_t Value() const {
    const std::int32_t value = negative_ ? -magnitude_ : magnitude_;
    return static_cast<std::int16_t>(std::clamp(value, kSmallest, kLargest));
  }
  // Nothing but bytes that are passed over so far.
  bool Blank() const { return phase_ == Phase::kBefore && mark_taken_ == 0; }
  bool HasDigits() const { return digits_; }

 private:
  // True for a byte passed over before the number.
  bool PassesOver(char byte) {
    if (byte == kByteOrderMark[mark_taken_]) {
      mark_taken_ = (mark_taken_ + 1) % kByteOrderMark.size();
      return true;
    }
    return mark_taken_ == 0 && (byte == kBlank || byte == kTab || byte == kLf);
  }

  static constexpr std::int32_t kLargest = std::numeric_limits<std::int16_t>::max();
  static constexpr std::int32_t kSmallest = std::numeric_limits<std::int16_t>::min();
  enum class Phase { kBefore, kDigits, kAfter };
  Phase phase_ = Phase::kBefore;
  std::size_t mark_taken_ = 0;  // bytes of a byte order mark met so far
  bool negative_ = false;
  bool digits_ = false;
  std::int32_t magnitude_ = 0;
};

}  // namespace

struct ChannelTable::OpenFile : ChannelTable::ReadWindow {
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (descriptor >= 0) system->Close(descriptor);
  }

  // Writes `bytes`, which end at a recipe's or record's end, after the cut still due. A failure
  // cuts the file back to where its last whole write ended. 0 or the errno of the failure.
  int WriteOut(std::string_view bytes) {
    if (cut_pending) {
      if (system->Truncate(descriptor, cut_length) != 0) return errno;
      cut_pending = false;
    }
    if (const int error = system->WriteAll(descriptor, bytes); error != 0) {
      CutBack();
      return error;
    }
    whole_length += static_cast<off_t>(bytes.size());
    return 0;
  }
  // Writes out the buffered output; 0 or the errno.
  int Flush() {
    const std::string_view bytes(output.get(), output_size);
    output_size = 0;
    return bytes.empty() ? 0 : WriteOut(bytes);
  }
  // Takes a regular file back to the end of its last whole write: what a failed write put after
  // it is a piece of a recipe or record. Nothing can be done once this fails too.
  void CutBack() const {
    if (!regular) return;
    if (system->Truncate(descriptor, whole_length) == 0)
      system->Seek(descriptor, whole_length, SEEK_SET);
  }
  // Writes out what is buffered and closes the descriptor; 0 or the errno of the first failure.
  int Close() {
    int error = 0;
    if (mode != Mode::kReading) {
      error = Flush();
      if (error == 0 && cut_pending && cut_at_close &&
          system->Truncate(descriptor, cut_length) != 0)
        error = errno;
    }
    const int closed = system->Close(descriptor);
    descriptor = -1;
    if (error == 0 && closed != 0 && mode != Mode::kReading) error = errno;
    return error;
  }

  FileSystem* system = nullptr;  // where the descriptor belongs
  Mode mode = Mode::kReading;
  int descriptor = -1;
  std::string name;  // as opened, for the message when it fails
  dev_t device = 0;
  ino_t inode = 0;
  bool regular = false;
  off_t size = 0;  // at open
  // Bytes read from the system so far: those before `begin` have been taken.
  std::size_t bytes_read = 0;

  // A line that ReadLineView could not hand out from the buffer, gathered in pieces.
  std::string pieced_line;
  // The line read last was cut after its head: its rest has not been taken yet.
  bool rest_unread = false;
  Channel channel = 0;
  void NoteTaken(char byte) {
    met_cr = met_cr || byte == kCr;
    met_lf = met_lf || byte == kLf;
  }

  // Writing: output[0, output_size) holds whole recipes or records not yet written out, in a
  // buffer of output_capacity bytes (none before the first piece), and
  // whole_length is where the file's last whole write ended (where a failed one cuts it back to).
  std::unique_ptr<char[]> output;
  std::size_t output_size = 0;
  std::size_t output_capacity = 0;
  off_t whole_length = 0;
  // The file is cut to cut_length before its first output reaches it: an existing file opened
  // for writing is emptied, a file appended to loses everything from its SUB on. cut_at_close
  // makes the cut happen at close too when nothing was written (writing, not appending).
  bool cut_pending = false;
  bool cut_at_close = false;
  off_t cut_length = 0;
};

ChannelTable::ChannelTable(Ending& ending, std::size_t read_buffer_size,
                           std::size_t write_buffer_size, FileSystem& system)
    : ending_(ending),
      system_(system),
      read_buffer_size_(std::max<std::size_t>(read_buffer_size, 1)),
      write_buffer_size_(std::max<std::size_t>(write_buffer_size, 1)),
      files_(std::make_unique<std::unique_ptr<OpenFile>[]>(kLastChannel + 1)) {}

ChannelTable::~ChannelTable() {
  CloseAllQuietly();
}

void ChannelTable::OpenForReading(Channel channel, std::string_view name, LineEnds line_ends) {
  CheckChannelFree(channel);
  const std::string path = ExistingName(name);
  struct stat info {};
  if (system_.Status(path, info) != 0) Fail(FailureFromOpenErrno(errno, path), errno, path);
  // Directories and devices are refused before they are opened: opening some devices acts.
  if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    Fail(Failure::kPathFileAccessError, S_ISDIR(info.st_mode) ? EISDIR : 0, path);
  }
  // Not blocking: a FIFO opens at once, and its reads wait for a writer where a signal or a
  // Ctrl-C can end the wait (see Refill).
  const int descriptor = system_.Open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0);
  if (descriptor < 0) Fail(FailureFromOpenErrno(errno, path), errno, path);
  std::unique_ptr<OpenFile> file = Describe(descriptor, true);
  file->name = path;
  file->mode = Mode::kReading;
  file->line_feed_may_end = line_ends == LineEnds::kFirstLineEndDecides;
  CheckNotOpenElsewhere(*file);
  // The scan reads the padding after the NUL that ends the bytes read: it is zeroed here for
  // the empty buffer and after every refill, and the rest of the buffer is left as it comes.
  file->capacity = ReadBufferSizeFor(*file);
  file->input = std::make_unique_for_overwrite<char[]>(file->capacity + kScanPadding);
  std::memset(file->input.get(), 0, kScanPadding);
  SetSlot(channel, std::move(file));
}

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
          std::memchr(tail.data(), kSub, static_cast<std::size_t>(tail_size)));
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

void ChannelTable::ReadLine(Channel channel, std::string& line) {
  line.assign(ReadLineView(channel));
}

std::string_view ChannelTable::ReadLineViewOf(OpenFile& file, std::size_t head) {
  PassOverRestOfLine(file);
  NoticeSignal();
  if (const LineOrEnd line = TakeUsualLine(&file)) return *line;
  ReadLineInPieces(file, file.pieced_line, head);
  return file.pieced_line;
}

LineOrEnd ChannelTable::ReadLineViewIfAnyOf(OpenFile& file, std::size_t head) {
  if (IsAtEnd(file)) return {};
  return ReadLineViewOf(file, head);
}

void ChannelTable::TakeRestOfLine(Channel channel, std::string& line, std::size_t head) {
  OpenFile& file = ReadingFile(channel);
  if (!file.rest_unread) return;
  file.rest_unread = false;
  windows_[static_cast<std::size_t>(channel)] = &file;
  GatherLine(file, &line, head);
}

bool ChannelTable::RestOfLineUnread(Channel channel) {
  return ReadingFile(channel).rest_unread;
}

void ChannelTable::PassOverRestOfLine(OpenFile& file) {
  if (!file.rest_unread) return;
  file.rest_unread = false;
  windows_[static_cast<std::size_t>(file.channel)] = &file;
  GatherLine(file, nullptr, kWholeLine);
}

void ChannelTable::ReadLineInPieces(OpenFile& file, std::string& line, std::size_t head) {
  char byte = 0;
  if (!PeekByte(file, byte) || byte == kSub) FailPastEnd(file);
  line.clear();
  GatherLine(file, &line, head);
}

void ChannelTable::GatherLine(OpenFile& file, std::string* line, std::size_t head) {
  for (;;) {
    if (line != nullptr && line->size() >= head) {
      file.rest_unread = true;
      windows_[static_cast<std::size_t>(file.channel)] = nullptr;
      return;
    }
    if (file.begin == file.end && !Refill(file)) return;  // the physical end ends the line
    // Copy everything up to the next byte that needs a decision in one piece. The NUL after
    // the bytes read stops the scan at the end of the buffer.
    const char* const first = file.input.get() + file.begin;
    const char* const stop = FindSpecialByte(first);
    if (line != nullptr) line->append(first, stop);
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
      case kLf:  // part of the line, and so is a CR directly after it; or else a line end
        // A CR takes the LF right after it along, so this LF follows no CR.
        if (file.line_feed_may_end && !file.met_cr && !file.met_lf) file.line_feed_ends = true;
        file.met_lf = true;
        if (file.line_feed_ends) return;
        if (line != nullptr) line->push_back(kLf);
        if (TakeByteIf(file, kCr) && line != nullptr) line->push_back(kCr);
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
  PassOverRestOfLine(file);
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

bool ChannelTable::ReadsLineFeedEnds(Channel channel) {
  return ReadingFile(channel).line_feed_ends;
}

std::int16_t ChannelTable::ReadInteger(Channel channel) {
  const std::optional<NumberItem> item = ReadNumberItem(channel);
  if (!item) FailPastEnd(ReadingFile(channel));
  return item->value;
}

std::optional<NumberItem> ChannelTable::ReadNumberItem(Channel channel) {
  NoticeSignal();
  OpenFile& file = ReadingFile(channel);
  PassOverRestOfLine(file);
  SkipBlanks(file);
  char byte = 0;
  if (!PeekByte(file, byte) || byte == kSub) return std::nullopt;
  ItemNumber number;
  NumberItem item;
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
    if (byte == kNul) continue;
    number.Take(byte);
    if (item.head.size() < NumberItem::kHeadSize) {
      item.head.push_back(byte);
    } else {
      item.head_cut = true;
    }
  }
  item.value = number.Value();
  item.blank = number.Blank();
  item.number = number.HasDigits();
  return item;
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

std::size_t ChannelTable::ReadBufferSizeFor(const OpenFile& file) const {
  if (!file.regular) return read_buffer_size_;
  // A file smaller than the buffer fills only its size of it; a file that grows after the open
  // is still read whole, in more reads.
  return std::min(read_buffer_size_,
                  std::max(static_cast<std::size_t>(file.size), kSmallestReadBuffer));
}

void ChannelTable::CloseAll() {
  for (Channel channel = kFirstChannel; channel <= highest_open_; ++channel) {
    std::unique_ptr<OpenFile>& slot = files_[static_cast<std::size_t>(channel)];
    if (slot == nullptr) continue;
    const int error = slot->Close();
    const std::string name = std::move(slot->name);
    SetSlot(channel, nullptr);
    if (error != 0) FailWithErrno(error, name);
  }
}

void ChannelTable::CloseAllQuietly() {
  for (Channel channel = kFirstChannel; channel <= highest_open_; ++channel) {
    std::unique_ptr<OpenFile>& slot = files_[static_cast<std::size_t>(channel)];
    if (slot == nullptr) continue;
    slot->Close();
    SetSlot(channel, nullptr);
  }
}

void ChannelTable::RemoveFile(std::string_view name) {
  if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault, 0, name);
  if (system_.Unlink(std::string(name)) != 0 && errno != ENOENT) {
    const int error = errno;
    Fail(FailureFromErrno(error), error, name);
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
  if (system_.Status(std::string(name), info) != 0) return false;
  return info.st_dev == file.device && info.st_ino == file.inode;
}

void ChannelTable::CheckOutputName(Channel input, std::string_view name) {
  if (IsSameFile(input, name)) Fail(Failure::kFileAlreadyOpen, 0, FileName(input));
  struct stat info {};
  if (system_.LinkStatus(std::string(name), info) == 0 && S_ISLNK(info.st_mode))
    Fail(Failure::kPathFileAccessError, 0, name);
}

std::string_view ChannelTable::FileName(Channel channel) const {
  return IsOpen(channel) ? std::string_view(files_[static_cast<std::size_t>(channel)]->name)
                         : std::string_view();
}

void ChannelTable::Fail(Failure failure, int error_number, std::string_view file) {
  failure_cause_ = FailureCause{error_number, std::string(file)};
  Fail(failure);
}

void ChannelTable::Stop(Failure failure, FailureCause cause) {
  failure_cause_ = std::move(cause);
  Fail(failure);
}

void ChannelTable::FailPastEnd(const OpenFile& file) {
  FailureCause cause{0, file.name};
  if (file.bytes_read == file.end - file.begin) cause.content = ContentFault::kEmpty;
  Stop(Failure::kInputPastEndOfFile, std::move(cause));
}

void ChannelTable::Fail(Failure failure) {
  CloseAllQuietly();
  ending_.FatalStop(failure);
  std::abort();  // FatalStop never returns; the compiler cannot see that through the call
}

void ChannelTable::FailWithErrno(int error_number, std::string_view file) {
  // A write that waited for a reader was given up for a termination signal: end by the signal.
  if (error_number == EINTR) NoticeSignal();
  Fail(FailureFromErrno(error_number), error_number, file);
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

void ChannelTable::SetSlot(Channel channel, std::unique_ptr<OpenFile> file) {
  const auto index = static_cast<std::size_t>(channel);
  if (file != nullptr) file->channel = channel;
  windows_[index] = file != nullptr && file->mode == Mode::kReading ? file.get() : nullptr;
  files_[index] = std::move(file);
  if (files_[index] != nullptr) {
    highest_open_ = std::max(highest_open_, channel);
  } else {
    while (highest_open_ >= kFirstChannel && !IsOpen(highest_open_)) --highest_open_;
  }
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
  for (Channel channel = kFirstChannel; channel <= highest_open_; ++channel) {
    const std::unique_ptr<OpenFile>& other = files_[static_cast<std::size_t>(channel)];
    if (other == nullptr || other->device != file.device || other->inode != file.inode) continue;
    if (file.mode != Mode::kReading || other->mode != Mode::kReading)
      Fail(Failure::kFileAlreadyOpen, 0, other->mode == Mode::kReading ? other->name : file.name);
  }
}

std::string ChannelTable::ExistingName(std::string_view name) {
  if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault, 0, name);
  FoundName found = FindExistingName(system_, name);
  if (found.error == 0) return std::move(found.name);
  if (found.error == EMFILE || found.error == ENFILE)
    Fail(Failure::kTooManyFiles, found.error, name);
  Fail(FailureFromOpenErrno(found.error, name), found.error, name);
}

std::unique_ptr<ChannelTable::OpenFile> ChannelTable::Describe(int descriptor, bool for_reading) {
  auto file = std::make_unique<OpenFile>();
  file->system = &system_;
  file->descriptor = descriptor;
  struct stat info {};
  if (system_.DescriptorStatus(descriptor, info) != 0) Fail(FailureFromErrno(errno));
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

// Every refill looks for a signal and at the keyboard, so that a line of any length is read
// with both noticed within one buffer's read. A FIFO is read only once it has bytes or has
// reached its end (before its first writer it has neither): the wait watches for signals too.
bool ChannelTable::Refill(OpenFile& file) {
  if (file.exhausted) return false;
  for (;;) {
    if (file.regular) LookAtKeyboard();
    NoticeSignal();
    if (!file.regular && WaitForFile(file.descriptor) == InputWait::kSignal) NoticeSignal();
    const ssize_t got = system_.Read(file.descriptor, file.input.get(), file.capacity);
    if (got > 0) {
      file.begin = 0;
      file.end = static_cast<std::size_t>(got);
      file.bytes_read += file.end;
      // The NUL stops the scan of FindSpecialByte, which reads on to the end of the padding.
      std::memset(file.input.get() + file.end, 0, kScanPadding);
      return true;
    }
    if (got == 0) {
      file.exhausted = true;
      return false;
    }
    // EINTR: a signal, noticed above; EAGAIN: another reader of the FIFO took the bytes.
    if (errno != EINTR && errno != EAGAIN) Fail(FailureFromErrno(errno), errno, file.name);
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
