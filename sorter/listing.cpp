// The directory listing shown before the question for the input file's name: the current
// directory's path, every entry in 18-column cells, and the space free for the user.
#include "sorter/listing.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "platform/run_lock.h"

namespace recipesort {

namespace {

// An entry whose parts fit fills exactly one cell, 8 + 4 + 6 = 18, which needs both marks to stay
// six characters long.
constexpr std::size_t kNameWidth = 8;
constexpr std::size_t kExtensionWidth = 4;
constexpr std::size_t kCellWidth = 18;
constexpr std::string_view kDirectoryMark = "<DIR> ";
constexpr std::string_view kFileMark = "      ";
constexpr std::string_view kBytesFree = "Bytes free";

std::int64_t FreeBytes(FileSystem& system) {
  struct statvfs space {};
  if (system.FileSystemStatus(".", space) != 0) return 0;
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  const std::uint64_t blocks = space.f_bavail;
  const std::uint64_t block_size = space.f_frsize;
  if (block_size != 0 && blocks > kLargest / block_size) return static_cast<std::int64_t>(kLargest);
  return static_cast<std::int64_t>(blocks * block_size);
}

void EndLine(Console& console) {
  console.PrintText("", true);
}

void PadTo(std::string& text, std::size_t width) {
  if (text.size() < width) text.append(width - text.size(), ' ');
}

}  // namespace

std::string CurrentDirectory(FileSystem& system, bool& removed) {
  std::optional<std::string> path = system.CurrentDirectory();
  if (path) return std::move(*path);
  removed = errno == ENOENT;
  return ".";
}

std::string NameFromListing(std::string_view shown) {
  const std::size_t dot = shown.find('.');
  if (dot == std::string_view::npos) return std::string(shown);
  std::size_t name_end = dot;
  while (name_end > 0 && shown[name_end - 1] == ' ') --name_end;
  return std::string(shown.substr(0, name_end)).append(shown.substr(dot));
}

std::string ListingCell(const DirectoryEntry& entry) {
  // The first dot divides the name: "a.tar.gz" gives "a" and ".tar.gz", so 8 + 7 + 6 = 21
  // characters, padded to 36. A name that begins with a dot leaves the first 8 columns blank.
  const std::size_t dot = entry.name.find('.');
  std::string cell = entry.name.substr(0, dot);
  PadTo(cell, kNameWidth);
  std::string extension = dot == std::string::npos ? std::string() : entry.name.substr(dot);
  PadTo(extension, kExtensionWidth);
  cell += extension;
  cell += entry.is_directory ? kDirectoryMark : kFileMark;
  // A long name takes as many whole cells as it needs.
  PadTo(cell, (cell.size() + kCellWidth - 1) / kCellWidth * kCellWidth);
  return cell;
}

void ListDirectory(Console& console) {
  bool removed = false;
  console.PrintText(CurrentDirectory(console.Files().System(), removed), true);
  std::optional<std::vector<DirectoryEntry>> listed = console.Files().System().Entries(".");
  if (!listed) {
    const int error_number = errno;
    console.Files().NoteFailureCause(FailureCause{error_number, "."});
    console.FatalStop(FailureFromErrno(error_number));
  }
  std::vector<DirectoryEntry> entries = std::move(*listed);
  // The run's own lock file is no file of the user's.
  std::erase_if(entries, [](const DirectoryEntry& entry) {
    return entry.name == "." || entry.name == ".." || entry.name == kRunLockName;
  });
  // The order the file system gives means nothing to a person: the entries go by name, bytewise.
  // A removed directory lists nothing either; the message tells the two apart.
  if (entries.empty()) {
    console.Files().NoteFailureCause(FailureCause{removed ? ENOENT : 0, "."});
    console.FatalStop(Failure::kFileNotFound);
  }
  std::sort(entries.begin(), entries.end(),
            [](const DirectoryEntry& left, const DirectoryEntry& right) {
              return left.name < right.name;
            });
  for (const DirectoryEntry& entry : entries) {
    console.PrintText(ListingCell(entry));
    const int column = console.ScreenModel().CursorColumn();
    if (column - 1 + static_cast<int>(kCellWidth) >= kScreenColumns) EndLine(console);
  }
  EndLine(console);
  console.PrintInteger(FreeBytes(console.Files().System()));
  console.PrintText(kBytesFree, true);
}

}  // namespace recipesort
