// The run's list of captures: the names given on the command line, in order, each directory among
// them replaced by the regular files under it, and the names that cannot be read, so that a run
// can refuse before anything changes, or name them and go on.
#pragma once

#include <fcntl.h>
#include <sys/types.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace recipesort {

// How a capture that a directory walk found is opened: by its exact name, never through a
// symbolic link, and without waiting (a FIFO put in its place opens at once).
inline constexpr int kCaptureOpenFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;

// One capture of the list, as a view into it: valid while the list is, unchanged.
struct Capture {
  std::string_view name;  // to open and to name in messages
  dev_t device = 0;       // the file's identity when it was listed
  ino_t inode = 0;
  // Found by a directory walk: `name` is the file's exact name on disk, a regular file when
  // listed, so an open can go straight to it.
  bool walked = false;
};

// The captures of a run, in run order, held compactly: a folder of 100,000 files is listed
// whole before the run starts, and each capture then costs its name's bytes and 16 more (a
// std::string and the identity beside it were 56 and more, and a name past 15 bytes its own
// allocation too).
class Captures {
 public:
  Captures() = default;
  Captures(std::initializer_list<Capture> captures);

  std::size_t size() const { return records_.size(); }
  bool empty() const { return records_.empty(); }
  Capture operator[](std::size_t index) const;
  Capture front() const { return (*this)[0]; }

  void Add(const Capture& capture);
  // Room for `count` more captures, whose names take `name_bytes` bytes.
  void Reserve(std::size_t count, std::size_t name_bytes);
  void ShrinkToFit();

  class Iterator {
   public:
    Iterator(const Captures& captures, std::size_t index) : captures_(&captures), index_(index) {}
    Capture operator*() const { return (*captures_)[index_]; }
    Iterator& operator++() {
      ++index_;
      return *this;
    }
    bool operator==(const Iterator&) const = default;

   private:
    const Captures* captures_;
    std::size_t index_;
  };
  Iterator begin() const { return {*this, 0}; }
  Iterator end() const { return {*this, size()}; }

 private:
  struct Record {
    std::uint64_t inode;
    std::uint32_t name_end;  // the name ends here in names_, and starts where the one before ends
    std::uint32_t device;    // an index into devices_, and kWalked for a walked capture
  };
  static constexpr std::uint32_t kWalked = std::uint32_t{1} << 31;
  std::uint32_t DeviceIndex(dev_t device);

  std::string names_;
  std::vector<Record> records_;
  std::vector<dev_t> devices_;  // each device met, in the order met: a few
};

struct UnreadableName {
  std::string name;
  int error = 0;  // the errno of the failure
};

struct CaptureList {
  Captures captures;                       // in run order
  std::vector<UnreadableName> unreadable;  // in run order too
};

// Lists the captures of `given`, in order.
//
// A name that is not a directory is one capture, kept as given (a symbolic link too, and a FIFO
// or a device: the open decides about those). When the exact name does not exist, the one entry
// of its directory that differs only in the case of ASCII letters stands for it, as when a file
// is opened for reading; the name is still kept as given.
//
// A directory (given by name, or through a symbolic link given by name) stands for every regular
// file under it: entries in byte order of their names at each level, a subdirectory's files at
// its place in that order. Left out are hidden entries (a leading "."), symbolic links (to files
// and to directories alike, so that no loop can trap the walk), FIFOs, sockets and devices, and
// regular files whose entry name equals one of `left_out` when the case of ASCII letters is not
// told apart, at every level: a folder of captures can hold the output files of an earlier run.
// Each file is named by the directory's name as given (or as the case rule found it), "/" and the
// entry names below it. The walk opens each directory relative to its parent's descriptor and
// never resolves a path again; it holds one directory open at a time whatever the depth.
//
// A name given twice, or a file given and also inside a given directory, is listed each time:
// the identities tell the caller when two captures are the same file.
//
// Unreadable, with the errno: a given name that does not exist or cannot be read, a directory
// that cannot be opened or listed, and an entry under it that cannot be examined or read. The
// rest of the walk goes on past each of them.
CaptureList ListCaptures(std::span<const std::string> given,
                         std::span<const std::string_view> left_out);

}  // namespace recipesort
