// Files held in memory, for the fuzz targets that need no kernel (the line reader and the whole
// runs): one flat directory of regular files, named exactly as they are opened ("." lists them),
// with descriptors of their own. The calls answer as the system's do for regular files,
// including errno; there are no links, FIFOs or devices, and the disk is never full.
#pragma once

#include <optional>
#include <string>
#include <string_view>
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
  std::size_t OpenDescriptors() const { return open_descriptors_; }

  int Open(const std::string& path, int flags, mode_t mode) override;
  int Close(int descriptor) override;
  int Status(const std::string& path, struct stat& info) override;
  int LinkStatus(const std::string& path, struct stat& info) override;
  int DescriptorStatus(int descriptor, struct stat& info) override;
  ssize_t Read(int descriptor, char* bytes, std::size_t size) override;
  ssize_t ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) override;
  // Nothing waits, so the keyboard is never looked at.
  int WriteAll(int descriptor, std::string_view bytes, KeyboardWatch* keyboard) override;
  int Truncate(int descriptor, off_t length) override;
  off_t Seek(int descriptor, off_t offset, int whence) override;
  int Unlink(const std::string& path) override;
  int Rename(const std::string& from, const std::string& to) override;
  // Files in memory are durable as soon as they are written.
  int Sync(int descriptor) override;
  int SyncDirectory(const std::string& directory) override;
  std::optional<std::vector<DirectoryEntry>> Entries(const std::string& directory) override;
  // The one directory is the root, and its space is ample: the listing has lines to show.
  std::optional<std::string> CurrentDirectory() override;
  int FileSystemStatus(const std::string& path, struct statvfs& info) override;

 private:
  // Files and descriptors are kept in vectors whose room outlives a run, and a file's bytes
  // keep theirs: once the first runs have grown them, a run allocates nothing for its files.
  struct File {
    std::string name;           // empty: the slot holds no file
    std::size_t name_hash = 0;  // so that a name is looked for without comparing bytes
    std::string bytes;
    ino_t inode = 0;
  };
  struct Description {
    std::size_t file = 0;  // the index in files_; an unlinked file's slot waits for its close
    off_t offset = 0;
    bool readable = false;
    bool writable = false;
    bool open = false;
  };
  // The slot of the file named `name`, or none.
  std::optional<std::size_t> Slot(std::string_view name) const;
  // The open description of `descriptor`, or none with errno EBADF.
  Description* Find(int descriptor);
  // read and pread of an open description: the bytes from `offset` on, as many as there are.
  ssize_t CopyOut(const Description& description, char* bytes, std::size_t size,
                  off_t offset) const;
  void Describe(const File& file, struct stat& info) const;

  std::vector<File> files_;
  std::vector<Description> descriptors_;  // by descriptor less kFirstDescriptor
  std::size_t open_descriptors_ = 0;
  ino_t next_inode_ = 1;
};

}  // namespace recipesort::fuzz
