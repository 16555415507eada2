// Reading from the channels: the line reader's long way (a line that crosses a refill, holds
// bytes 0 or a SUB, or is cut after its head), the end test, the look-ahead after a capture's
// SUB, number items, and the refill of the read buffer, which is scanned once, many bytes at a
// time, for the bytes that end or change a line (CR, LF, NUL, SUB). Where a line and the content
// end is LineEndRule's (line_ends.h); the usual line is read inline (read_window.h).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "platform/channels.h"
#include "platform/failure.h"
#include "platform/line_ends.h"
#include "platform/open_file.h"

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

// The least read buffer a regular file is given.
constexpr std::size_t kSmallestReadBuffer = 4096;

// The piece of a regular file that the look-ahead after a SUB reads at a time.
constexpr std::size_t kLookAheadPiece = 4096;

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
  StartReading(channel, Describe(descriptor, true), path, line_ends);
}

// A collection's files are opened one after another, so the two stats and the letter-case
// look-up of the usual open were four of a capture's nine system calls.
void ChannelTable::OpenCaptureForReading(Channel channel, const Capture& capture,
                                         LineEnds line_ends) {
  if (!capture.walked) return OpenForReading(channel, capture.name, line_ends);
  CheckChannelFree(channel);
  std::string name(capture.name);
  const int descriptor = system_.Open(name, kCaptureOpenFlags, 0);
  if (descriptor < 0) return OpenForReading(channel, capture.name, line_ends);
  std::unique_ptr<OpenFile> file = Describe(descriptor, true);
  if (!file->regular || file->device != capture.device || file->inode != capture.inode) {
    file.reset();  // closes it
    return OpenForReading(channel, capture.name, line_ends);
  }
  StartReading(channel, std::move(file), std::move(name), line_ends);
}

void ChannelTable::StartReading(Channel channel, std::unique_ptr<OpenFile> file, std::string path,
                                LineEnds line_ends) {
  file->name = std::move(path);
  file->mode = Mode::kReading;
  file->line_ends = LineEndRule(line_ends);
  CheckNotOpenElsewhere(*file);
  // The scan reads the padding after the NUL that ends the bytes read: it is zeroed here for
  // the empty buffer and after every refill, and the rest of the buffer is left as it comes.
  file->capacity = ReadBufferSizeFor(*file);
  file->input = std::make_unique_for_overwrite<char[]>(file->capacity + kScanPadding);
  std::memset(file->input.get(), 0, kScanPadding);
  SetSlot(channel, std::move(file));
}

void ChannelTable::CloseReading(Channel channel) {
  SetSlot(channel, nullptr);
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
  if (IsAtEnd(file)) FailPastEnd(file);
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
    const LineBreak line_break = file.line_ends.At(special);
    file.line_ends.Take(special);
    switch (line_break.effect) {
      case LineBreak::Effect::kEndsLine:
        TakeCompanion(file, line_break);
        return;
      case LineBreak::Effect::kEndsContent:  // nothing after it is ever read
        file.exhausted = true;
        return;
      case LineBreak::Effect::kEndsContentWhenLast:
        if (SubEndsContent(file, file.begin)) {
          file.exhausted = true;
          return;
        }
        ++file.subs_passed_over;  // left out, and the line goes on
        break;
      case LineBreak::Effect::kStaysInLine:
        if (line != nullptr) line->push_back(special);
        if (TakeCompanion(file, line_break) && line != nullptr)
          line->push_back(static_cast<char>(line_break.companion));
        break;
      case LineBreak::Effect::kDropped:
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
  if (file.line_ends.At(kSub).effect == LineBreak::Effect::kEndsContentWhenLast &&
      !SubEndsContent(file, file.begin + 1)) {
    return false;  // the line read next passes over it
  }
  file.exhausted = true;
  return true;
}

bool ChannelTable::SubEndsContent(OpenFile& file, std::size_t from) {
  // Offsets in the file: input[0] lies at the bytes read less those in the buffer, and the
  // bytes held from a pipe follow the buffer's.
  const std::uint64_t buffer_offset = file.bytes_read - file.end;
  if (file.text_ahead_end > buffer_offset + from) return false;
  const char* const buffer = file.input.get();
  const char* const text = std::find_if_not(buffer + from, buffer + file.end, FollowsLastSub);
  if (text != buffer + file.end) {
    file.text_ahead_end = buffer_offset + static_cast<std::uint64_t>(text - buffer) + 1;
    return false;
  }
  if (!file.regular) return PipeRestFollowsLastSub(file);
  return FileRestFollowsLastSub(file, file.bytes_read);
}

// A regular file is read again from `offset` on, a piece at a time, into a piece of its own:
// the buffer and the file's position stay as they are.
bool ChannelTable::FileRestFollowsLastSub(OpenFile& file, std::uint64_t offset) {
  std::array<char, kLookAheadPiece> piece{};
  for (;;) {
    NoticeSignal();
    const ssize_t got =
        system_.ReadAt(file.descriptor, piece.data(), piece.size(), static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(FailureFromErrno(errno), errno, file.name);
    if (got == 0) return true;
    const char* const first = piece.data();
    const char* const end = first + got;
    const char* const text = std::find_if_not(first, end, FollowsLastSub);
    if (text != end) {
      file.text_ahead_end = offset + static_cast<std::uint64_t>(text - first) + 1;
      return false;
    }
    offset += static_cast<std::uint64_t>(got);
  }
}

bool ChannelTable::PipeRestFollowsLastSub(OpenFile& file) {
  const std::uint64_t held_offset = file.bytes_read;
  std::size_t looked_at = 0;
  for (;;) {
    const auto held_end = file.held.cbegin() + static_cast<std::ptrdiff_t>(file.held.size());
    const auto text = std::find_if_not(file.held.cbegin() + static_cast<std::ptrdiff_t>(looked_at),
                                       held_end, FollowsLastSub);
    if (text != held_end) {
      file.text_ahead_end = held_offset + static_cast<std::uint64_t>(text - file.held.cbegin()) + 1;
      return false;
    }
    looked_at = file.held.size();
    if (file.held_end) return true;
    std::array<char, kLookAheadPiece> piece{};
    const std::size_t got = ReadFromSystem(file, piece.data(), piece.size());
    if (got == 0) file.held_end = true;
    file.held.append(piece.data(), got);
  }
}

LineEndBytesMet ChannelTable::LineEndBytesRead(Channel channel) {
  const OpenFile& file = ReadingFile(channel);
  return file.line_ends.BytesMet();
}

LoneLineFeeds ChannelTable::LoneLineFeedEnds(Channel channel) {
  return ReadingFile(channel).line_ends.LoneLineFeedEnds();
}

std::int64_t ChannelTable::SubsPassedOver(Channel channel) {
  return ReadingFile(channel).subs_passed_over;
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
    file.line_ends.Take(byte);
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

std::size_t ChannelTable::ReadBufferSizeFor(const OpenFile& file) const {
  if (!file.regular) return read_buffer_size_;
  // A file smaller than the buffer fills only its size of it; a file that grows after the open
  // is still read whole, in more reads.
  return std::min(read_buffer_size_,
                  std::max(static_cast<std::size_t>(file.size), kSmallestReadBuffer));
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
  std::size_t got = 0;
  if (!file.held.empty()) {  // what a look-ahead read of a pipe comes first
    got = std::min(file.held.size(), file.capacity);
    std::memcpy(file.input.get(), file.held.data(), got);
    file.held.erase(0, got);
  } else if (!file.held_end) {
    got = ReadFromSystem(file, file.input.get(), file.capacity);
  }
  if (got == 0) {
    file.exhausted = true;
    return false;
  }
  file.begin = 0;
  file.end = got;
  file.bytes_read += file.end;
  // The NUL stops the scan of FindSpecialByte, which reads on to the end of the padding.
  std::memset(file.input.get() + file.end, 0, kScanPadding);
  return true;
}

std::size_t ChannelTable::ReadFromSystem(OpenFile& file, char* bytes, std::size_t size) {
  for (;;) {
    if (file.regular) LookAtKeyboard(keyboard_);
    NoticeSignal();
    if (!file.regular && WaitForFile(file.descriptor, keyboard_) == InputWait::kSignal)
      NoticeSignal();
    const ssize_t got = system_.Read(file.descriptor, bytes, size);
    if (got >= 0) return static_cast<std::size_t>(got);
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
  file.line_ends.Take(byte);
  return true;
}

bool ChannelTable::TakeCompanion(OpenFile& file, const LineBreak& line_break) {
  char byte = 0;
  if (line_break.companion == LineBreak::kNoCompanion || !PeekByte(file, byte) ||
      byte != static_cast<char>(line_break.companion)) {
    return false;
  }
  ++file.begin;
  file.line_ends.TakeCompanion(byte);
  return true;
}

}  // namespace recipesort
