// A tap on an output channel: whoever attaches one receives every block of bytes the channel
// writes out, as it goes out, and hears how the output ends. The table hands over its filled
// buffer itself and goes on with the empty one the tap gives back, so that tapping costs the
// writer no copy.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace recipesort {

// A buffer of `capacity` bytes whose first `size` are output.
struct OutputBlock {
  std::unique_ptr<char[]> bytes;
  std::size_t size = 0;
  std::size_t capacity = 0;
};

class OutputTap {
 public:
  OutputTap() = default;
  OutputTap(const OutputTap&) = delete;
  OutputTap& operator=(const OutputTap&) = delete;

  // The bytes of `block` were just written out; `last`: as the channel closes. The tap may keep
  // the buffer: it hands back in `block` an empty buffer (size 0) for the channel to go on with,
  // of any capacity.
  virtual void TakeWritten(OutputBlock& block, bool last) = 0;
  // The bytes of a piece larger than the buffer were just written out on their own.
  virtual void CopyWritten(std::string_view bytes) = 0;
  // The channel was closed with all its output written: `written` is the fstat of the file
  // as it was closed.
  virtual void Ended(const struct stat& written) = 0;
  // The output was abandoned or failed: nothing more comes, and it will not be committed.
  virtual void Abandoned() = 0;

 protected:
  ~OutputTap() = default;
};

// Where the table finds taps for the outputs it opens for writing, and space for a write that
// found the disk full.
class OutputTaps {
 public:
  OutputTaps() = default;
  OutputTaps(const OutputTaps&) = delete;
  OutputTaps& operator=(const OutputTaps&) = delete;

  // The tap for the output `name` just opened for writing, or none.
  virtual OutputTap* TapFor(std::string_view name) = 0;
  // A write found no space (ENOSPC, EDQUOT): frees the space that the taps' own files take.
  // True when there was any, and the write is tried once more.
  virtual bool FreeSpace() = 0;

 protected:
  ~OutputTaps() = default;
};

}  // namespace recipesort
