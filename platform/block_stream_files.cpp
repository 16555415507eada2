// A stream of handed-over blocks read as a regular file, beside the system's files.
#include "platform/block_stream_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace recipesort {
namespace {

// The stream's descriptor: above any that the system gives out.
constexpr int kStreamDescriptor = std::numeric_limits<int>::max();

}  // namespace

void BlockStreamFiles::DescribeStream(struct stat& info) {
  info = {};
  info.st_mode = S_IFREG | 0444;
  info.st_nlink = 1;
  info.st_dev = static_cast<dev_t>(-1);  // no file of the system's has this identity
  info.st_ino = static_cast<ino_t>(-1);
  info.st_size = std::numeric_limits<off_t>::max();
}

int BlockStreamFiles::Open(const std::string& path, int flags, mode_t mode) {
  if (path == name_) {
    if (open_ || (flags & O_ACCMODE) != O_RDONLY) {
      errno = EACCES;
      return -1;
    }
    open_ = true;
    read_end_ = 0;
    return kStreamDescriptor;
  }
  const int descriptor = Inner().Open(path, flags, mode);
  struct stat info {};
  if (descriptor >= 0 &&
      (Inner().DescriptorStatus(descriptor, info) != 0 || !S_ISREG(info.st_mode))) {
    Inner().Close(descriptor);
    errno = EACCES;
    return -1;
  }
  return descriptor;
}

int BlockStreamFiles::Close(int descriptor) {
  if (descriptor != kStreamDescriptor) return Inner().Close(descriptor);
  open_ = false;
  return 0;
}

int BlockStreamFiles::Status(const std::string& path, struct stat& info) {
  if (path != name_) return Inner().Status(path, info);
  DescribeStream(info);
  return 0;
}

int BlockStreamFiles::LinkStatus(const std::string& path, struct stat& info) {
  if (path != name_) return Inner().LinkStatus(path, info);
  DescribeStream(info);
  return 0;
}

int BlockStreamFiles::DescriptorStatus(int descriptor, struct stat& info) {
  if (descriptor != kStreamDescriptor) return Inner().DescriptorStatus(descriptor, info);
  DescribeStream(info);
  return 0;
}

ssize_t BlockStreamFiles::Read(int descriptor, char* bytes, std::size_t size) {
  if (descriptor != kStreamDescriptor) return Inner().Read(descriptor, bytes, size);
  const off_t handed = hand_over_.Await(stream_, read_end_);
  if (handed <= 0) {
    if (handed < 0) errno = ECANCELED;
    return handed < 0 ? -1 : 0;
  }
  const auto wanted = static_cast<std::size_t>(std::min(static_cast<off_t>(size), handed));
  const ssize_t got = Inner().ReadAt(source_, bytes, wanted, read_end_);
  if (got == 0) errno = EIO;
  if (got <= 0) return -1;
  read_end_ += got;
  return got;
}

ssize_t BlockStreamFiles::ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) {
  if (descriptor != kStreamDescriptor) return Inner().ReadAt(descriptor, bytes, size, offset);
  errno = ESPIPE;
  return -1;
}

}  // namespace recipesort
