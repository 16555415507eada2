// Files held in memory, for whole runs that need no kernel: one flat directory of regular files,
// named exactly as they are opened ("." lists them), with descriptors of their own. The calls
// answer as the system's do for regular files, including errno; there are no links, FIFOs or
// devices, and the disk is never full.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/file_system.h"

namespace recipesort::fuzz {

class InMemoryFiles final : public FileSystem {
 public:
  // The file's bytes, or none when there is no such file.
  std::optional<std::string_view> Bytes(std::string_view name) const;
  // Creates the file or replaces its bytes.
  void Put(std::string_view name, std::string_view bytes);
  // Removes every file; there must be no open descriptor.
  void Clear();
  // Descriptors not yet closed, for the check that a run closes all it opened.
  std::size_t OpenDescriptors() const { return descriptors_.size(); }

  int Open(const std::string& path, int flags, mode_t mode) override;
  int Close(int descriptor) override;
  int Status(const std::string& path, struct stat& info) override;
  int LinkStatus(const std::string& path, struct stat& info) override;
  int DescriptorStatus(int descriptor, struct stat& info) override;
  ssize_t Read(int descriptor, char* bytes, std::size_t size) override;
  ssize_t ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) override;
  int WriteAll(int descriptor, std::string_view bytes) override;
  int Truncate(int descriptor, off_t length) override;
  off_t Seek(int descriptor, off_t offset, int whence) override;
  int Unlink(const std::string& path) override;
  std::optional<std::vector<DirectoryEntry>> Entries(const std::string& directory) override;

 private:
  struct File {
    std::string bytes;
    ino_t inode = 0;
  };
  struct Description {
    std::shared_ptr<File> file;  // an unlinked file lives on while it is open
    off_t offset = 0;
    bool readable = false;
    bool writable = false;
  };
  // The open description of `descriptor`, or none with errno EBADF.
  Description* Find(int descriptor);
  void Describe(const File& file, struct stat& info) const;

  std::map<std::string, std::shared_ptr<File>, std::less<>> files_;
  std::unordered_map<int, Description> descriptors_;
  int next_descriptor_ = 1000;  // far from the process's own descriptors
  ino_t next_inode_ = 1;
};

}  // namespace recipesort::fuzz
