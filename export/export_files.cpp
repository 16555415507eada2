// The files of the export, opened relative to one descriptor of DIR.
#include "export/export_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace recipesort {
namespace {

// Makes the export's directory, folders and files and writes bytes to them. The directory is
// opened once by path, and later names are resolved against a descriptor the caller passes in.
// Functions that open something return a FileDescriptor, which closes itself when destroyed; on
// failure they return an empty one and put the error number and name in ExportFailure. Close and
// WriteAll return the error number instead, 0 meaning success.
constexpr mode_t kFolderMode = 0777;  // less the umask, as for any new folder
// The umask applies here too: 022 leaves 0644.
constexpr mode_t kFileMode = 0666;

// A directory that can't be listed counts as holding something, so OpenEmptyDirectory refuses it.
bool HoldsAnything(int directory) {
  // A second descriptor is opened because fdopendir takes over the one it is given and closedir
  // closes it; the caller's must stay open.
  const int listing_fd = openat(directory, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) return true;
  DIR* const listing = fdopendir(listing_fd);
  if (listing == nullptr) {
    // A failed fdopendir leaves the descriptor with this function.
    close(listing_fd);
    return true;
  }
  bool holds = false;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      holds = true;
      break;
    }
  }
  closedir(listing);
  return holds;
}

FileDescriptor Failed(ExportFailure& failure, std::string_view file, int error_number) {
  failure = {error_number, std::string(file)};
  return FileDescriptor{};
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  // Without this test, a self-move would close the descriptor and lose it.
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    // Otherwise both objects would close the same descriptor.
    other.fd_ = -1;
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  Close();
}

// The destructor discards this result, so a caller that must know whether closing failed has to
// call Close itself. A second call does nothing and returns 0.
int FileDescriptor::Close() {
  if (fd_ < 0) return 0;
  const int result = close(fd_);
  // Forgotten even when close fails, since the number may already belong to another open file.
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

FileDescriptor OpenEmptyDirectory(const std::string& path, ExportFailure& failure) {
  // An existing directory is accepted if empty; an existing plain file passes here but fails at
  // the open below, because of O_DIRECTORY.
  if (mkdir(path.c_str(), kFolderMode) != 0 && errno != EEXIST) {
    return Failed(failure, path, errno);
  }
  FileDescriptor directory(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!directory.IsOpen()) return Failed(failure, path, errno);
  if (HoldsAnything(directory.Get())) return Failed(failure, path, ENOTEMPTY);
  return directory;
}

FileDescriptor MakeFolder(int directory, const std::string& name, ExportFailure& failure) {
  // Here an existing name is a failure, unlike in OpenEmptyDirectory.
  if (mkdirat(directory, name.c_str(), kFolderMode) != 0) return Failed(failure, name, errno);
  FileDescriptor folder(
      openat(directory, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.IsOpen()) return Failed(failure, name, errno);
  return folder;
}

FileDescriptor CreateFile(int directory, const std::string& name, ExportFailure& failure) {
  // O_EXCL makes an existing name fail with EEXIST, so no earlier file is overwritten.
  FileDescriptor file(openat(directory, name.c_str(),
                             O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode));
  if (!file.IsOpen()) return Failed(failure, name, errno);
  return file;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // write may take fewer bytes than offered: if 4 of 10 are taken, the loop goes on with the
    // remaining 6.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace recipesort
