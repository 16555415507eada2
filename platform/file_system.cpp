/*
 * Carries out the file layer's calls with the matching POSIX calls, so failures come back as -1 or
 * an empty optional with errno left for the caller to read; only WriteAll returns its error number
 * instead. The class holds no data, and SystemFiles hands the same instance to every caller.
 * Copying has two paths: the kernel's own copy first, then the base class's read-and-write loop,
 * which goes back through the virtual ReadAt and WriteAll of the object it runs on.
 */
#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/write_all.h"

namespace recipesort {
namespace {

class SystemFileSystem final : public FileSystem {
 public:
  int Open(const std::string& path, int flags, mode_t mode) override {
    return ::open(path.c_str(), flags, mode);
  }
  int Close(int descriptor) override { return ::close(descriptor); }
  int Status(const std::string& path, struct stat& info) override {
    return ::stat(path.c_str(), &info);
  }
  int LinkStatus(const std::string& path, struct stat& info) override {
    return ::lstat(path.c_str(), &info);
  }
  int DescriptorStatus(int descriptor, struct stat& info) override {
    return ::fstat(descriptor, &info);
  }
  ssize_t Read(int descriptor, char* bytes, std::size_t size) override {
    return ::read(descriptor, bytes, size);
  }
  ssize_t ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) override {
    return ::pread(descriptor, bytes, size, offset);
  }
  int WriteAll(int descriptor, std::string_view bytes, KeyboardWatch* keyboard) override {
    // The qualified name reaches the free function; a bare WriteAll would find this member and
    // call itself without end.
    return recipesort::WriteAll(descriptor, bytes, keyboard);
  }
  ssize_t CopyRange(int from, off_t& from_offset, int to, std::size_t size) override {
    // A failed call leaves from_offset where it was, so the fallback starts at the same byte.
    // EBADF is among its causes because copy_file_range also gives it for an output opened with
    // O_APPEND. The fallback names its class to bypass virtual dispatch, which would lead back
    // here.
    const ssize_t copied = ::copy_file_range(from, &from_offset, to, nullptr, size, 0);
    // A kernel or file system that cannot copy these files for us: read and write.
    if (copied < 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                       errno == EOPNOTSUPP || errno == EBADF))
      return FileSystem::CopyRange(from, from_offset, to, size);
    return copied;
  }
  bool ServesThreads() const override { return true; }
  int Truncate(int descriptor, off_t length) override { return ::ftruncate(descriptor, length); }
  off_t Seek(int descriptor, off_t offset, int whence) override {
    return ::lseek(descriptor, offset, whence);
  }
  int Unlink(const std::string& path) override { return ::unlink(path.c_str()); }
  int Rename(const std::string& from, const std::string& to) override {
    return ::rename(from.c_str(), to.c_str());
  }
  int Sync(int descriptor) override { return ::fsync(descriptor); }
  int SyncDirectory(const std::string& directory) override {
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return -1;
    const int synced = ::fsync(descriptor);
    // Kept because close may overwrite the errno of a failed fsync.
    const int error = errno;
    ::close(descriptor);
    errno = error;
    return synced;
  }
  std::optional<std::vector<DirectoryEntry>> Entries(const std::string& directory) override {
    // Closed on every way out: an entry's copy that runs out of memory throws.
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(directory.c_str()), ::closedir);
    if (listing == nullptr) return std::nullopt;
    std::vector<DirectoryEntry> entries;
    while (const dirent* entry = ::readdir(listing.get())) {
      entries.push_back(DirectoryEntry{entry->d_name, IsDirectory(directory, *entry)});
    }
    return entries;
  }
  std::optional<std::string> CurrentDirectory() override {
    std::string path(4096, '\0');
    // ERANGE means the buffer is too short: a path of 5000 bytes fails at 4096 and fits at 8192.
    // The resize after the loop cuts the unused NULs off.
    while (::getcwd(path.data(), path.size()) == nullptr) {
      if (errno != ERANGE) return std::nullopt;
      path.resize(path.size() * 2);
    }
    path.resize(path.find('\0'));
    return path;
  }
  int FileSystemStatus(const std::string& path, struct statvfs& info) override {
    return ::statvfs(path.c_str(), &info);
  }

 private:
  // The entry's type as the directory gives it, or else as stat finds it through a link.
  static bool IsDirectory(const std::string& directory, const dirent& entry) {
    if (entry.d_type == DT_DIR) return true;
    // Only a link or an unreported type costs a stat. A link whose target is missing counts as no
    // directory.
    if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return false;
    struct stat status {};
    const std::string path = directory + "/" + entry.d_name;
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }
};

constexpr std::size_t kCopyPieceSize = std::size_t{256} * 1024;

}  // namespace

// One call moves at most one piece, so callers repeat it until 0: 600 KiB takes at least three
// calls, of 256, 256 and 88 KiB when reads come back full.
ssize_t FileSystem::CopyRange(int from, off_t& from_offset, int to, std::size_t size) {
  std::string piece(std::min(size, kCopyPieceSize), '\0');
  ssize_t got = -1;
  do {
    got = ReadAt(from, piece.data(), piece.size(), from_offset);
  } while (got < 0 && errno == EINTR);
  if (got <= 0) return got;
  if (const int error =
          WriteAll(to, std::string_view(piece.data(), static_cast<std::size_t>(got)), nullptr);
      error != 0) {
    errno = error;
    return -1;
  }
  // Advanced only once the whole piece is written, so a failed read or write leaves the offset
  // unchanged.
  from_offset += got;
  return got;
}

FileSystem& SystemFiles() {
  static SystemFileSystem files;
  return files;
}

}  // namespace recipesort
