// The calls that the file layer makes of the system for its files, behind one interface, so that
// a whole run can also be held in memory (the whole-run fuzz targets do, to spend their time on
// the program instead of on the kernel's files). Each call answers as its POSIX namesake does:
// -1 with errno set when it fails. Waiting on a FIFO or a device goes to the system itself: only
// the system's files are anything but regular.
#pragma once

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/signals.h"

namespace recipesort {

struct DirectoryEntry {
  std::string name;
  bool is_directory = false;  // a link to a directory counts as one
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  virtual int Open(const std::string& path, int flags, mode_t mode) = 0;
  virtual int Close(int descriptor) = 0;
  // stat, lstat and fstat.
  virtual int Status(const std::string& path, struct stat& info) = 0;
  virtual int LinkStatus(const std::string& path, struct stat& info) = 0;
  virtual int DescriptorStatus(int descriptor, struct stat& info) = 0;
  // read and pread.
  virtual ssize_t Read(int descriptor, char* bytes, std::size_t size) = 0;
  virtual ssize_t ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) = 0;
  // Writes all of `bytes` as WriteAll does (platform/write_all.h), watching `keyboard` (or none)
  // while it waits: 0 or the errno.
  virtual int WriteAll(int descriptor, std::string_view bytes, KeyboardWatch* keyboard) = 0;
  // Copies up to `size` bytes of `from` at `from_offset` (advanced by what was copied) to `to`
  // at its file offset, as copy_file_range does: the count, 0 at the end of `from`, or -1 with
  // errno set. The system's files copy inside the kernel; the default reads and writes.
  virtual ssize_t CopyRange(int from, off_t& from_offset, int to, std::size_t size);
  // Whether other threads may use these files at the same time as the main thread: the
  // system's may, a test's in memory may not.
  virtual bool ServesThreads() const { return false; }
  // ftruncate and lseek.
  virtual int Truncate(int descriptor, off_t length) = 0;
  virtual off_t Seek(int descriptor, off_t offset, int whence) = 0;
  virtual int Unlink(const std::string& path) = 0;
  // rename: `to` replaced by `from` in one step.
  virtual int Rename(const std::string& from, const std::string& to) = 0;
  // fsync of an open file, and of the directory `directory` (its entries made durable).
  virtual int Sync(int descriptor) = 0;
  virtual int SyncDirectory(const std::string& directory) = 0;
  // The entries of `directory`, "." and ".." among them, in the order the system gives; or none
  // with errno set when it cannot be listed.
  virtual std::optional<std::vector<DirectoryEntry>> Entries(const std::string& directory) = 0;
  // getcwd: the current directory's absolute path, or none with errno set.
  virtual std::optional<std::string> CurrentDirectory() = 0;
  // statvfs.
  virtual int FileSystemStatus(const std::string& path, struct statvfs& info) = 0;
};

// Files that pass every call on to `inner`: a file system that serves some files itself, or
// looks at some calls, derives from it and overrides only those. Whether threads may share it
// is not passed on: a wrapper with state of its own says so itself.
class ForwardingFiles : public FileSystem {
 public:
  explicit ForwardingFiles(FileSystem& inner) : inner_(inner) {}

  int Open(const std::string& path, int flags, mode_t mode) override {
    return inner_.Open(path, flags, mode);
  }
  int Close(int descriptor) override { return inner_.Close(descriptor); }
  int Status(const std::string& path, struct stat& info) override {
    return inner_.Status(path, info);
  }
  int LinkStatus(const std::string& path, struct stat& info) override {
    return inner_.LinkStatus(path, info);
  }
  int DescriptorStatus(int descriptor, struct stat& info) override {
    return inner_.DescriptorStatus(descriptor, info);
  }
  ssize_t Read(int descriptor, char* bytes, std::size_t size) override {
    return inner_.Read(descriptor, bytes, size);
  }
  ssize_t ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) override {
    return inner_.ReadAt(descriptor, bytes, size, offset);
  }
  int WriteAll(int descriptor, std::string_view bytes, KeyboardWatch* keyboard) override {
    return inner_.WriteAll(descriptor, bytes, keyboard);
  }
  ssize_t CopyRange(int from, off_t& from_offset, int to, std::size_t size) override {
    return inner_.CopyRange(from, from_offset, to, size);
  }
  int Truncate(int descriptor, off_t length) override {
    return inner_.Truncate(descriptor, length);
  }
  off_t Seek(int descriptor, off_t offset, int whence) override {
    return inner_.Seek(descriptor, offset, whence);
  }
  int Unlink(const std::string& path) override { return inner_.Unlink(path); }
  int Rename(const std::string& from, const std::string& to) override {
    return inner_.Rename(from, to);
  }
  int Sync(int descriptor) override { return inner_.Sync(descriptor); }
  int SyncDirectory(const std::string& directory) override {
    return inner_.SyncDirectory(directory);
  }
  std::optional<std::vector<DirectoryEntry>> Entries(const std::string& directory) override {
    return inner_.Entries(directory);
  }
  std::optional<std::string> CurrentDirectory() override { return inner_.CurrentDirectory(); }
  int FileSystemStatus(const std::string& path, struct statvfs& info) override {
    return inner_.FileSystemStatus(path, info);
  }

 protected:
  FileSystem& Inner() const { return inner_; }

 private:
  FileSystem& inner_;
};

// The system's own files.
FileSystem& SystemFiles();

}  // namespace recipesort
