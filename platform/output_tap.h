// A tap on an output channel: whoever attaches one receives every piece of bytes the channel
// writes out, as it goes out, and hears how the output ends.
#pragma once

#include <sys/stat.h>

#include <string_view>

namespace recipesort {

class OutputTap {
 public:
  OutputTap() = default;
  OutputTap(const OutputTap&) = delete;
  OutputTap& operator=(const OutputTap&) = delete;

  // The bytes just written out, valid during the call only; `last`: as the channel closes.
  virtual void Written(std::string_view bytes, bool last) = 0;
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
