#include "tests/fuzz/in_memory_files.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace recipesort::fuzz {
namespace {

// The one device number of the files in memory.
constexpr dev_t kDevice = 1;

}  // namespace

std::optional<std::string_view> InMemoryFiles::Bytes(std::string_view name) const {
  const auto found = files_.find(name);
  if (found == files_.end()) return std::nullopt;
  return std::string_view(found->second->bytes);
}

void InMemoryFiles::Put(std::string_view name, std::string_view bytes) {
  auto found = files_.find(name);
  if (found == files_.end()) {
    auto file = std::make_shared<File>();
    file->inode = next_inode_++;
    found = files_.emplace(std::string(name), std::move(file)).first;
  }
  found->second->bytes.assign(bytes);
}

void InMemoryFiles::Clear() {
  files_.clear();
}

int InMemoryFiles::Open(const std::string& path, int flags, mode_t /*mode*/) {
  auto found = files_.find(path);
  if (found == files_.end()) {
    if ((flags & O_CREAT) == 0) {
      errno = ENOENT;
      return -1;
    }
    Put(path, {});
    found = files_.find(path);
  } else if ((flags & O_CREAT) != 0 && (flags & O_EXCL) != 0) {
    errno = EEXIST;
    return -1;
  }
  const int access = flags & O_ACCMODE;
  Description description{found->second, 0, access != O_WRONLY, access != O_RDONLY};
  if ((flags & O_TRUNC) != 0 && description.writable) found->second->bytes.clear();
  const int descriptor = next_descriptor_++;
  descriptors_.emplace(descriptor, std::move(description));
  return descriptor;
}

int InMemoryFiles::Close(int descriptor) {
  if (descriptors_.erase(descriptor) == 0) {
    errno = EBADF;
    return -1;
  }
  return 0;
}

int InMemoryFiles::Status(const std::string& path, struct stat& info) {
  const auto found = files_.find(path);
  if (found == files_.end()) {
    errno = ENOENT;
    return -1;
  }
  Describe(*found->second, info);
  return 0;
}

int InMemoryFiles::LinkStatus(const std::string& path, struct stat& info) {
  return Status(path, info);  // there are no links
}

int InMemoryFiles::DescriptorStatus(int descriptor, struct stat& info) {
  const Description* description = Find(descriptor);
  if (description == nullptr) return -1;
  Describe(*description->file, info);
  return 0;
}

ssize_t InMemoryFiles::Read(int descriptor, char* bytes, std::size_t size) {
  Description* description = Find(descriptor);
  if (description == nullptr) return -1;
  const ssize_t got = ReadAt(descriptor, bytes, size, description->offset);
  if (got > 0) description->offset += got;
  return got;
}

ssize_t InMemoryFiles::ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) {
  const Description* description = Find(descriptor);
  if (description == nullptr) return -1;
  if (!description->readable) {
    errno = EBADF;
    return -1;
  }
  const std::string& held = description->file->bytes;
  const auto start = std::min(static_cast<std::size_t>(offset), held.size());
  const std::size_t count = std::min(size, held.size() - start);
  std::memcpy(bytes, held.data() + start, count);
  return static_cast<ssize_t>(count);
}

int InMemoryFiles::WriteAll(int descriptor, std::string_view bytes) {
  Description* description = Find(descriptor);
  if (description == nullptr) return EBADF;
  if (!description->writable) return EBADF;
  std::string& held = description->file->bytes;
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
  description->file->bytes.resize(static_cast<std::size_t>(length), '\0');
  return 0;
}

off_t InMemoryFiles::Seek(int descriptor, off_t offset, int whence) {
  Description* description = Find(descriptor);
  if (description == nullptr) return -1;
  off_t base = 0;
  if (whence == SEEK_CUR) base = description->offset;
  if (whence == SEEK_END) base = static_cast<off_t>(description->file->bytes.size());
  if ((whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) || base + offset < 0) {
    errno = EINVAL;
    return -1;
  }
  description->offset = base + offset;
  return description->offset;
}

int InMemoryFiles::Unlink(const std::string& path) {
  if (files_.erase(path) == 0) {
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
  for (const auto& [name, file] : files_) entries.push_back(DirectoryEntry{name, false});
  return entries;
}

InMemoryFiles::Description* InMemoryFiles::Find(int descriptor) {
  const auto found = descriptors_.find(descriptor);
  if (found == descriptors_.end()) {
    errno = EBADF;
    return nullptr;
  }
  return &found->second;
}

void InMemoryFiles::Describe(const File& file, struct stat& info) const {
  info = {};
  info.st_dev = kDevice;
  info.st_ino = file.inode;
  info.st_mode = S_IFREG | 0644;
  info.st_nlink = 1;
  info.st_size = static_cast<off_t>(file.bytes.size());
}

}  // namespace recipesort::fuzz
