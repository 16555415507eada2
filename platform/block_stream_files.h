// The files of a thread that reads a stream of handed-over blocks (block_hand_over.h) as if it
// were a regular file: the stream's name opens it, its reads wait for the blocks, read them back
// from the file they were written to and end where the stream ends, so that the channel table reads
// it by the very rules of a file on disk. Every other call goes to the system's files, which must
// be regular: nothing on this thread waits for a FIFO or a device.
#pragma once

#include <cstddef>
#include <string>

#include "platform/block_hand_over.h"
#include "platform/file_system.h"

namespace recipesort {

class BlockStreamFiles final : public ForwardingFiles {
 public:
  // `source`: the stream's file, open for reading on `system`; the caller closes it.
  BlockStreamFiles(BlockHandOver& hand_over, std::size_t stream, std::string name, int source,
                   FileSystem& system = SystemFiles())
      : ForwardingFiles(system),
        hand_over_(hand_over),
        stream_(stream),
        name_(std::move(name)),
        source_(source) {}

  int Open(const std::string& path, int flags, mode_t mode) override;
  int Close(int descriptor) override;
  int Status(const std::string& path, struct stat& info) override;
  int LinkStatus(const std::string& path, struct stat& info) override;
  int DescriptorStatus(int descriptor, struct stat& info) override;
  // A read of the stream that fails (the stream was given up) fails with ECANCELED; one that
  // finds its file shorter than the bytes handed over, with EIO.
  ssize_t Read(int descriptor, char* bytes, std::size_t size) override;
  ssize_t ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) override;

 private:
  // The stream as fstat and stat give it: a regular file, larger than any buffer.
  static void DescribeStream(struct stat& info);

  BlockHandOver& hand_over_;
  const std::size_t stream_;
  const std::string name_;
  const int source_;
  bool open_ = false;
  off_t read_end_ = 0;  // where the stream's next read begins in its file
};

}  // namespace recipesort
