// The files of the export, all opened relative to one descriptor of DIR: a folder name is one
// component without "/", and no open follows a symbolic link, so nothing is ever written outside
// DIR whatever a recipe's title holds. Move-only descriptors; every short write is an error.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace recipesort {

// What went wrong, for the message: the errno of the failed call and the file it concerns.
struct ExportFailure {
  int error_number = 0;
  std::string file;
};

class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }
  // Closes the descriptor; the errno of a failed close, 0 when it succeeded.
  int Close();

 private:
  int fd_ = -1;
};

// Opens `path` as the export's directory, creating it when missing; fails with ENOTEMPTY when it
// holds anything.
FileDescriptor OpenEmptyDirectory(const std::string& path, ExportFailure& failure);

// Creates the folder `name` in `directory` and opens it.
FileDescriptor MakeFolder(int directory, const std::string& name, ExportFailure& failure);

// Creates the new file `name` in `directory` for writing; it must not exist.
FileDescriptor CreateFile(int directory, const std::string& name, ExportFailure& failure);

// Writes all the bytes; the errno of the failed write, 0 when all went out.
int WriteAll(int fd, std::string_view bytes);

}  // namespace recipesort
