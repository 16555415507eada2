// The journal of the file appended to in place: its text form, writing it durably, committing,
// and putting the file back from it.
#include "platform/append_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <utility>

#include "platform/names.h"

namespace recipesort {
namespace {

constexpr std::string_view kJournalPrefix = ".recipesort-journal.";
constexpr std::string_view kHeading = "recipesort append journal\n";
constexpr std::string_view kLengthField = "length ";
constexpr std::string_view kFromField = "from ";
constexpr std::string_view kClosing = "\nend\n";
// The most bytes a journal may record as replaced: an append replaces at most its look-back.
constexpr off_t kMostReplaced = 4096;

// The directory that holds `name`, for its sync.
std::string DirectoryOf(std::string_view name) {
  const std::string_view directory = DirectoryPart(name);
  return directory.empty() ? std::string(".") : std::string(directory);
}

// Takes "FIELD number\n" from the front of `text`; none when it is not there.
std::optional<off_t> TakeField(std::string_view& text, std::string_view field) {
  if (!text.starts_with(field)) return std::nullopt;
  text.remove_prefix(field.size());
  off_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data() || end == text.data() + text.size() ||
      *end != '\n' || value < 0)
    return std::nullopt;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
  return value;
}

// Reads the whole of a small file; none when it cannot be read.
std::optional<std::string> ReadSmallFile(FileSystem& system, const std::string& name) {
  const int descriptor = system.Open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (descriptor < 0) return std::nullopt;
  struct stat info {};
  bool read = false;
  std::string text;
  if (system.DescriptorStatus(descriptor, info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size <= kMostReplaced * 2) {
    text.resize(static_cast<std::size_t>(info.st_size));
    read = system.ReadAt(descriptor, text.data(), text.size(), 0) == info.st_size;
  }
  system.Close(descriptor);
  if (!read) return std::nullopt;
  return text;
}

// Puts `name` back to how `start` found it, and syncs it: its bytes from `start.from` on are
// replaced by those the journal kept. A file that is missing, not regular, or shorter than
// `start.from` is not the one the journal was written for and is left alone.
RollBack PutBack(FileSystem& system, const std::string& name, const AppendStart& start) {
  const int descriptor = system.Open(name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (descriptor < 0) return RollBack{false, 0, errno == ENOENT};
  struct stat info {};
  RollBack result;
  if (system.DescriptorStatus(descriptor, info) == 0 && S_ISREG(info.st_mode) &&
      info.st_size >= start.from && system.Truncate(descriptor, start.from) == 0 &&
      system.Seek(descriptor, start.from, SEEK_SET) == start.from &&
      system.WriteAll(descriptor, start.replaced, nullptr) == 0) {
    system.Sync(descriptor);
    result = RollBack{true, std::max<off_t>(0, info.st_size - start.length), true};
  }
  system.Close(descriptor);
  return result;
}

}  // namespace

std::string JournalNameFor(std::string_view name) {
  const std::string_view entry = EntryPart(name);
  std::string journal(name.substr(0, name.size() - entry.size()));
  return journal.append(kJournalPrefix).append(entry);
}

std::string JournalText(const AppendStart& start) {
  std::string text(kHeading);
  text.append(kLengthField).append(std::to_string(start.length)).append("\n");
  text.append(kFromField).append(std::to_string(start.from)).append("\n");
  return text.append(start.replaced).append(kClosing);
}

std::optional<AppendStart> ParseJournal(std::string_view text) {
  if (!text.starts_with(kHeading)) return std::nullopt;
  text.remove_prefix(kHeading.size());
  const std::optional<off_t> length = TakeField(text, kLengthField);
  if (!length) return std::nullopt;
  const std::optional<off_t> from = TakeField(text, kFromField);
  if (!from || *from > *length || *length - *from > kMostReplaced) return std::nullopt;
  const auto replaced = static_cast<std::size_t>(*length - *from);
  if (text.size() != replaced + kClosing.size() || !text.ends_with(kClosing)) return std::nullopt;
  return AppendStart{*length, *from, std::string(text.substr(0, replaced))};
}

AppendJournal::AppendJournal(FileSystem& system, std::string name)
    : system_(system), name_(std::move(name)), journal_name_(JournalNameFor(name_)) {}

int AppendJournal::Begin(const AppendStart& start) {
  start_ = start;
  const int descriptor =
      system_.Open(journal_name_, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (descriptor < 0) return errno;
  int error = system_.WriteAll(descriptor, JournalText(start_), nullptr);
  if (error == 0 && system_.Sync(descriptor) != 0) error = errno;
  if (system_.Close(descriptor) != 0 && error == 0) error = errno;
  if (error == 0 && system_.SyncDirectory(DirectoryOf(name_)) != 0) error = errno;
  if (error != 0) {
    system_.Unlink(journal_name_);
    return error;
  }
  begun_ = true;
  return 0;
}

int AppendJournal::Commit() {
  if (!begun_) return 0;
  const int descriptor = system_.Open(name_, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0);
  if (descriptor < 0) return errno;
  int error = system_.Sync(descriptor) == 0 ? 0 : errno;
  system_.Close(descriptor);
  if (error == 0 && system_.Unlink(journal_name_) != 0) error = errno;
  if (error == 0) begun_ = false;
  return error;
}

void AppendJournal::RollBackNow() {
  if (!begun_) return;
  // Only a file put back may lose its journal: otherwise the next run tries again.
  if (PutBack(system_, name_, start_).journal_done) system_.Unlink(journal_name_);
  begun_ = false;
}

RollBack AppendJournal::RecoverFile(FileSystem& system, std::string_view name) {
  const std::string journal_name = JournalNameFor(name);
  const std::optional<std::string> text = ReadSmallFile(system, journal_name);
  if (!text) return {};
  const std::optional<AppendStart> start = ParseJournal(*text);
  RollBack result;
  if (start) result = PutBack(system, std::string(name), *start);
  if (!start || result.journal_done) system.Unlink(journal_name);
  return result;
}

}  // namespace recipesort
