/*
 * Keeps a flat set of files in memory and answers calls modelled on the POSIX ones for them, with
 * "." as the one directory. Names lead to slots in files_, and each open descriptor is an entry of
 * descriptors_ that holds a slot's index, its own offset and its access rights. Because
 * descriptors refer to slots and not names, a file can be renamed or unlinked while it is open. A
 * slot is given to a new file only when it has no name and no open descriptor. Failures set errno
 * and return -1 or no value, except that WriteAll returns the error number itself.
 */
#include "tests/fuzz/in_memory_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

namespace recipesort::fuzz {
namespace {

// The one device number of the files in memory.
constexpr dev_t kDevice = 1;
// Far from the process's own descriptors.
constexpr int kFirstDescriptor = 1000;

}  // namespace

// The view points into the slot's own string, so a later write, truncation, Put or Clear can leave
// it dangling.
std::optional<std::string_view> InMemoryFiles::Bytes(std::string_view name) const {
  const std::optional<std::size_t> slot = Slot(name);
  if (!slot) return std::nullopt;
  return std::string_view(files_[*slot].bytes);
}

// An existing file keeps its slot and inode and only its bytes change, so descriptors open on it
// see the new contents.
void InMemoryFiles::Put(std::string_view name, std::string_view bytes) {
  std::optional<std::size_t> slot = Slot(name);
  if (!slot) {
    // A free slot: no file in it, and no descriptor open on what it held.
    const auto in_use = [this](std::size_t index) {
      return !files_[index].name.empty() ||
             std::any_of(descriptors_.begin(), descriptors_.end(),
                         [index](const Description& d) { return d.open && d.file == index; });
    };
    std::size_t index = 0;
    while (index < files_.size() && in_use(index)) ++index;
    if (index == files_.size()) files_.emplace_back();
    files_[index].name.assign(name);
    files_[index].name_hash = std::hash<std::string_view>{}(name);
    // A reused slot still gets a new inode number, so the new file can't be taken for the one that
    // was there before.
    files_[index].inode = next_inode_++;
    slot = index;
  }
  files_[*slot].bytes.assign(bytes);
}

// The slots themselves stay, because open descriptors hold indexes into files_. Such a descriptor
// remains valid and finds an empty file, whereas after Unlink it would still find the old bytes.
void InMemoryFiles::Clear() {
  for (File& file : files_) {
    file.name.clear();
    file.bytes.clear();
  }
}

int InMemoryFiles::Open(const std::string& path, int flags, mode_t /*mode*/) {
  std::optional<std::size_t> slot = Slot(path);
  if (!slot) {
    if ((flags & O_CREAT) == 0) {
      errno = ENOENT;
      return -1;
    }
    Put(path, {});
    slot = Slot(path);
  } else if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
    errno = EEXIST;
    return -1;
  }
  // The access mode is a value within a mask, not separate bits, so it is compared whole: O_RDWR
  // differs from both O_WRONLY and O_RDONLY and so gives reading and writing.
  const int access = flags & O_ACCMODE;
  const Description description{*slot, 0, access != O_WRONLY, access != O_RDONLY, true};
  if ((flags & O_TRUNC) != 0 && description.writable) files_[*slot].bytes.clear();
  // The lowest free descriptor, as the system gives.
  auto free = std::find_if(descriptors_.begin(), descriptors_.end(),
                           [](const Description& each) { return !each.open; });
  // The insertion may move the vector's storage, so the iterator it returns replaces the old one.
  if (free == descriptors_.end()) free = descriptors_.insert(free, Description{});
  *free = description;
  ++open_descriptors_;
  return kFirstDescriptor + static_cast<int>(free - descriptors_.begin());
}

int InMemoryFiles::Close(int descriptor) {
  Description* description = Find(descriptor);
  if (description == nullptr) return -1;
  // The entry is only marked closed, since erasing it would shift the numbers of the descriptors
  // after it.
  description->open = false;
  --open_descriptors_;
  return 0;
}

int InMemoryFiles::Status(const std::string& path, struct stat& info) {
  const std::optional<std::size_t> slot = Slot(path);
  if (!slot) {
    errno = ENOENT;
    return -1;
  }
  Describe(files_[*slot], info);
  return 0;
}

int InMemoryFiles::LinkStatus(const std::string& path, struct stat& info) {
  return Status(path, info);  // there are no links
}

int InMemoryFiles::DescriptorStatus(int descriptor, struct stat& info) {
  const Description* description = Find(descriptor);
  if (description == nullptr) return -1;
  Describe(files_[description->file], info);
  return 0;
}

ssize_t InMemoryFiles::Read(int descriptor, char* bytes, std::size_t size) {
  Description* description = Find(descriptor);
  if (description == nullptr) return -1;
  const ssize_t got = CopyOut(*description, bytes, size, description->offset);
  // The offset moves only by what was copied, so a failed read or one at the end leaves it in
  // place.
  if (got > 0) description->offset += got;
  return got;
}

ssize_t InMemoryFiles::ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) {
  const Description* description = Find(descriptor);
  if (description == nullptr) return -1;
  return CopyOut(*description, bytes, size, offset);
}

ssize_t InMemoryFiles::CopyOut(const Description& description, char* bytes, std::size_t size,
                               off_t offset) const {
  if (!description.readable) {
    errno = EBADF;
    return -1;
  }
  const std::string& held = files_[description.file].bytes;
  // Clamping makes a read at or past the end return 0. With 10 bytes held, a read of 5 at offset 8
  // copies 2, and one at offset 12 starts at 10 and copies none.
  const auto start = std::min(static_cast<std::size_t>(offset), held.size());
  const std::size_t count = std::min(size, held.size() - start);
  std::memcpy(bytes, held.data() + start, count);
  return static_cast<ssize_t>(count);
}

int InMemoryFiles::WriteAll(int descriptor, std::string_view bytes, KeyboardWatch* /*keyboard*/) {
  Description* description = Find(descriptor);
  if (description == nullptr || !description->writable) return EBADF;
  std::string& held = files_[description->file].bytes;
  const auto offset = static_cast<std::size_t>(description->offset);
  // Past the end, the gap reads as bytes 0, as in a file with a hole.
  if (held.size() < offset + bytes.size()) held.resize(offset + bytes.size(), '\0');
  held.replace(offset, bytes.size(), bytes);
  description->offset += static_cast<off_t>(bytes.size());
  return 0;
}

int InMemoryFiles::Truncate(int descriptor, off_t length) {
  Description* description = Find(descriptor);
  if (description == nullptr) return -1;
  if (!description->writable || length < 0) {
    errno = description->writable ? EINVAL : EBADF;
    return -1;
  }
  // The descriptor's offset isn't moved, so after a cut it may lie past the end, and the next
  // write there fills the gap with zeros.
  files_[description->file].bytes.resize(static_cast<std::size_t>(length), '\0');
  return 0;
}

off_t InMemoryFiles::Seek(int descriptor, off_t offset, int whence) {
  Description* description = Find(descriptor);
  if (description == nullptr) return -1;
  off_t base = 0;
  if (whence == SEEK_CUR) base = description->offset;
  if (whence == SEEK_END) base = static_cast<off_t>(files_[description->file].bytes.size());
  // A position past the end is allowed and doesn't grow the file. In a file of 10 bytes, SEEK_END
  // with -3 gives 7, while -11 fails and leaves the offset as it was.
  if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || base + offset < 0) {
    errno = EINVAL;
    return -1;
  }
  description->offset = base + offset;
  return description->offset;
}

int InMemoryFiles::Unlink(const std::string& path) {
  const std::optional<std::size_t> slot = Slot(path);
  if (!slot) {
    errno = ENOENT;
    return -1;
  }
  files_[*slot].name.clear();  // a descriptor still open reads and writes its bytes
  return 0;
}

int InMemoryFiles::Rename(const std::string& from, const std::string& to) {
  const std::optional<std::size_t> source = Slot(from);
  if (!source) {
    errno = ENOENT;
    return -1;
  }
  if (from == to) return 0;
  // The file replaced keeps its bytes for a descriptor still open on it, as Unlink leaves them.
  if (const std::optional<std::size_t> target = Slot(to)) files_[*target].name.clear();
  files_[*source].name.assign(to);
  // Slot compares the hash before the name, so a stale hash would make the renamed file impossible
  // to find.
  files_[*source].name_hash = std::hash<std::string_view>{}(to);
  return 0;
}

int InMemoryFiles::Sync(int descriptor) {
  return Find(descriptor) == nullptr ? -1 : 0;
}

int InMemoryFiles::SyncDirectory(const std::string& directory) {
  if (directory != ".") {
    errno = ENOENT;
    return -1;
  }
  return 0;
}

std::optional<std::vector<DirectoryEntry>> InMemoryFiles::Entries(const std::string& directory) {
  if (directory != ".") {
    errno = ENOENT;
    return std::nullopt;
  }
  std::vector<DirectoryEntry> entries = {{".", true}, {"..", true}};
  // Entries come in slot order, not sorted, and a file in a reused slot can come before older
  // ones.
  for (const File& file : files_) {
    if (!file.name.empty()) entries.push_back(DirectoryEntry{file.name, false});
  }
  return entries;
}

std::optional<std::string> InMemoryFiles::CurrentDirectory() {
  return std::string("/");
}

int InMemoryFiles::FileSystemStatus(const std::string& path, struct statvfs& info) {
  if (path != ".") {
    errno = ENOENT;
    return -1;
  }
  info = {};
  info.f_frsize = 4096;
  info.f_bsize = 4096;
  info.f_bavail = 1 << 20;  // 4 GiB
  info.f_bfree = info.f_bavail;
  return 0;
}

std::optional<std::size_t> InMemoryFiles::Slot(std::string_view name) const {
  // An empty name marks a slot without a file, so it must not match one.
  if (name.empty()) return std::nullopt;
  const std::size_t hash = std::hash<std::string_view>{}(name);
  for (std::size_t index = 0; index < files_.size(); ++index) {
    if (files_[index].name_hash == hash && files_[index].name == name) return index;
  }
  return std::nullopt;
}

InMemoryFiles::Description* InMemoryFiles::Find(int descriptor) {
  const auto index = static_cast<std::size_t>(descriptor - kFirstDescriptor);
  // For a descriptor below 1000 the subtraction is negative and the cast makes it huge, so both
  // bounds are checked before the entry is touched. The pointer returned holds only until Open
  // adds an entry.
  if (descriptor < kFirstDescriptor || index >= descriptors_.size() || !descriptors_[index].open) {
    errno = EBADF;
    return nullptr;
  }
  return &descriptors_[index];
}

void InMemoryFiles::Describe(const File& file, struct stat& info) const {
  info = {};
  info.st_dev = kDevice;
  // All files share one device number, so the inode alone tells them apart, and it stays the same
  // through a rename.
  info.st_ino = file.inode;
  info.st_mode = S_IFREG | 0644;
  info.st_nlink = 1;
  info.st_size = static_cast<off_t>(file.bytes.size());
}

}  // namespace recipesort::fuzz
