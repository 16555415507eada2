// The run's list of captures: given names checked, directories walked by descriptor.
#include "platform/capture_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "platform/names.h"
#include "platform/readability_helpers.h"

namespace recipesort {
namespace {

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

// A directory open for listing; its descriptor is the base of every name below it.
class OpenDirectory {
 public:
  OpenDirectory() = default;
  // Opens `name` relative to `base` as a directory; not open, with errno set, when it fails.
  // `extra_flags` is O_NOFOLLOW for an entry of a walked directory.
  OpenDirectory(int base, const char* name, int extra_flags) {
    const int descriptor = ::openat(base, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra_flags);
    if (descriptor < 0) return;
    stream_ = ::fdopendir(descriptor);
    if (stream_ != nullptr) return;
    const int error = errno;
    ::close(descriptor);
    errno = error;
  }
  ~OpenDirectory() {
    if (stream_ != nullptr) ::closedir(stream_);
  }
  OpenDirectory(OpenDirectory&& other) noexcept : stream_(std::exchange(other.stream_, nullptr)) {}
  OpenDirectory& operator=(OpenDirectory&& other) noexcept {
    std::swap(stream_, other.stream_);
    return *this;
  }
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;

  bool IsOpen() const { return stream_ != nullptr; }
  int Descriptor() const { return ::dirfd(stream_); }
  DIR* Stream() const { return stream_; }

 private:
  DIR* stream_ = nullptr;
};

// What an entry of a walked directory that the list keeps is: a capture, a directory to walk,
// or an entry that cannot be examined or read.
struct Described {
  enum class Kind : std::uint8_t { kFile, kDirectory, kUnreadable };
  Kind kind = Kind::kFile;
  Identity identity;
  int error = 0;  // for kUnreadable; kNotAsked for a file whose readability is still to ask
};

constexpr int kNotAsked = -1;

// One kept entry: what it is, and where its name lies among its listing's names. 24 bytes: a
// folder of 100,000 files is listed whole before its first file is taken.
struct Entry {
  Identity identity;
  std::uint32_t name_at = 0;
  std::uint8_t name_size = 0;  // an entry's name has at most 255 bytes
  Described::Kind kind = Described::Kind::kFile;
  std::int16_t error = 0;  // as Described's
};

// A directory's kept entries in byte order of their names, and the errno of a listing that
// ended early (0 when it read to the end). The names lie one after another, each ended by a NUL
// to hand to the system.
struct Listing {
  std::string names;
  std::vector<Entry> entries;
  int error = 0;

  void Add(std::string_view name, const Described& described) {
    entries.push_back({described.identity, static_cast<std::uint32_t>(names.size()),
                       static_cast<std::uint8_t>(name.size()), described.kind,
                       static_cast<std::int16_t>(described.error)});
    names.append(name).push_back('\0');
  }
  const char* NameOf(const Entry& entry) const { return names.data() + entry.name_at; }
  std::string_view NameViewOf(const Entry& entry) const { return {NameOf(entry), entry.name_size}; }

  // Sorts the entries in byte order of their names. The first 8 bytes of two names, read as one
  // number each, order all but names that share them, for which std::string_view compares, by
  // unsigned bytes as memcmp does: 0.5 ms for 10,000 names, where comparing whole names took
  // 0.9 ms (perf, 30 listings).
  void SortByName() {
    std::sort(entries.begin(), entries.end(), [this](const Entry& one, const Entry& other) {
      const std::uint64_t one_key = OrderKey(one);
      const std::uint64_t other_key = OrderKey(other);
      if (one_key != other_key) return one_key < other_key;
      return NameViewOf(one) < NameViewOf(other);
    });
  }

 private:
  // The first 8 bytes of the entry's name, the first the highest, and zeros past its end (a
  // name holds no NUL, so a shorter name that starts another comes first, as with memcmp).
  std::uint64_t OrderKey(const Entry& entry) const {
    std::uint64_t key = 0;
    std::memcpy(&key, NameOf(entry), std::min<std::size_t>(entry.name_size, sizeof key));
    if constexpr (std::endian::native == std::endian::little) key = __builtin_bswap64(key);
    return key;
  }
};

bool IsLeftOut(std::string_view name, std::span<const std::string_view> left_out) {
  return std::any_of(left_out.begin(), left_out.end(),
                     [name](std::string_view out) { return EqualInAnyCase(name, out); });
}

// What the entry `name` of the directory `base` is, looked at without following a link; nothing
// for an entry the list leaves out.
std::optional<Described> Examine(int base, const char* name,
                                 std::span<const std::string_view> left_out) {
  struct stat info {};
  if (::fstatat(base, name, &info, AT_SYMLINK_NOFOLLOW) != 0)
    return Described{Described::Kind::kUnreadable, {}, errno};
  const Identity identity{info.st_dev, info.st_ino};
  if (S_ISDIR(info.st_mode)) return Described{Described::Kind::kDirectory, identity, 0};
  if (!S_ISREG(info.st_mode) || IsLeftOut(name, left_out)) return std::nullopt;
  if (::faccessat(base, name, R_OK, AT_EACCESS) != 0)
    return Described{Described::Kind::kUnreadable, identity, errno};
  return Described{Described::Kind::kFile, identity, 0};
}

// Examine for an entry of a directory on `device` as the listing gives it: when the listing says
// what the entry is, its type and inode number stand for the status, which then costs no call
// (of a capture's two calls in the listing, the status was the dearer). A regular file's
// readability is left to AskReadable.
std::optional<Described> ExamineListed(int base, const dirent& found, dev_t device,
                                       std::span<const std::string_view> left_out) {
  const char* const name = found.d_name;
  switch (found.d_type) {
    case DT_UNKNOWN:
      return Examine(base, name, left_out);
    case DT_DIR:
      return Described{Described::Kind::kDirectory, {}, 0};  // its identity comes from its open
    case DT_REG:
      if (IsLeftOut(name, left_out)) return std::nullopt;
      return Described{Described::Kind::kFile, {device, found.d_ino}, kNotAsked};
    default:  // symbolic links, FIFOs, sockets and devices
      return std::nullopt;
  }
}

Listing ListEntries(const OpenDirectory& directory, dev_t device,
                    std::span<const std::string_view> left_out) {
  Listing listing;
  ReadabilityHelpers helpers(directory.Descriptor(), [&listing](std::size_t index, int error) {
    Entry& entry = listing.entries[index];
    entry.error = static_cast<std::int16_t>(error);
    if (error != 0) entry.kind = Described::Kind::kUnreadable;
  });
  std::unique_ptr<ReadabilityBatch> batch = helpers.EmptyBatch();
  for (;;) {
    errno = 0;
    const dirent* found = ::readdir(directory.Stream());
    if (found == nullptr) {
      listing.error = errno;
      break;
    }
    if (found->d_name[0] == '.') continue;  // hidden, and "." and ".."
    const std::optional<Described> described =
        ExamineListed(directory.Descriptor(), *found, device, left_out);
    if (!described) continue;
    if (described->error == kNotAsked) {
      batch->Add(found->d_name, listing.entries.size());
      if (batch->Full()) {
        helpers.Hand(std::move(batch));
        batch = helpers.EmptyBatch();
      }
    }
    listing.Add(found->d_name, *described);
  }
  helpers.Finish(std::move(batch));
  listing.SortByName();
  return listing;
}

std::optional<Identity> IdentityOf(const OpenDirectory& directory) {
  struct stat info {};
  if (::fstat(directory.Descriptor(), &info) != 0) return std::nullopt;
  return Identity{info.st_dev, info.st_ino};
}

std::string Joined(const std::string& directory, std::string_view entry) {
  std::string name = directory;
  if (!name.empty() && name.back() != '/') name += '/';
  name += entry;
  return name;
}

// The walk of one given directory, depth first in name order. Only the directory whose entries
// are being opened is held open: going down opens a subdirectory relative to it, going back up
// opens ".." and checks that it is the directory that was left, so that the descriptors in use
// stay the same however deep the tree is.
class Walk {
 public:
  Walk(CaptureList& list, std::span<const std::string_view> left_out)
      : list_(list), left_out_(left_out) {}

  // Walks the directory `shown` (reached by that name from the current directory, links
  // followed); `given` is the name that a failure to open it is reported under.
  void Run(const std::string& shown, const std::string& given) {
    OpenDirectory top(AT_FDCWD, shown.c_str(), 0);
    if (!top.IsOpen()) {
      list_.unreadable.push_back({given, errno});
      return;
    }
    open_path_.clear();
    Enter(shown, std::move(top));
    while (!levels_.empty()) Step();
    current_ = OpenDirectory();
  }

 private:
  struct Level {
    std::string shown;  // the directory's name, as its entries are named under it
    Listing listing;
    std::size_t next = 0;
  };

  void Step() {
    Level& level = levels_.back();
    if (level.next == level.listing.entries.size()) {
      levels_.pop_back();
      return;
    }
    const Entry& entry = level.listing.entries[level.next++];
    std::string name = Joined(level.shown, level.listing.NameViewOf(entry));
    switch (entry.kind) {
      case Described::Kind::kFile:
        list_.captures.Add({name, entry.identity.device, entry.identity.inode, true});
        return;
      case Described::Kind::kUnreadable:
        list_.unreadable.push_back({std::move(name), entry.error});
        return;
      case Described::Kind::kDirectory:
        // The entry's name is used before the walk goes down, which moves the levels.
        Descend(levels_.size() - 1, level.listing.NameOf(entry), std::move(name));
        return;
    }
  }

  // Opens the entry `entry` of the directory at `depth` and lists it.
  void Descend(std::size_t depth, const char* entry, std::string shown) {
    if (const int error = ClimbTo(depth); error != 0) {
      // The directory was moved or removed during the walk: what is left of it cannot be
      // reached without resolving a path again.
      list_.unreadable.push_back({levels_[depth].shown, error});
      levels_.clear();
      return;
    }
    OpenDirectory child(current_.Descriptor(), entry, O_NOFOLLOW);
    if (!child.IsOpen()) {
      list_.unreadable.push_back({std::move(shown), errno});
      return;
    }
    Enter(std::move(shown), std::move(child));
  }

  void Enter(std::string shown, OpenDirectory directory) {
    const std::optional<Identity> identity = IdentityOf(directory);
    if (!identity) {
      list_.unreadable.push_back({std::move(shown), errno});
      return;
    }
    Listing listing = ListEntries(directory, identity->device, left_out_);
    MakeRoomForFiles(shown, listing);
    if (listing.error != 0) list_.unreadable.push_back({shown, listing.error});
    current_ = std::move(directory);
    open_path_.push_back(*identity);
    levels_.push_back({std::move(shown), std::move(listing)});
  }

  // Grows the list once for the files of a directory about to be walked: a folder of many
  // files then costs the list its own size, not the old and new storage of a doubling.
  void MakeRoomForFiles(const std::string& shown, const Listing& listing) {
    const std::size_t prefix = Joined(shown, "").size();
    std::size_t files = 0;
    std::size_t name_bytes = 0;
    for (const Entry& entry : listing.entries) {
      if (entry.kind != Described::Kind::kFile) continue;
      ++files;
      name_bytes += prefix + entry.name_size;
    }
    list_.captures.Reserve(files, name_bytes);
  }

  // Makes the directory at `depth` the open one by going up; 0 or the errno.
  int ClimbTo(std::size_t depth) {
    while (open_path_.size() > depth + 1) {
      OpenDirectory parent(current_.Descriptor(), "..", 0);
      if (!parent.IsOpen()) return errno;
      const std::optional<Identity> identity = IdentityOf(parent);
      if (!identity) return errno;
      open_path_.pop_back();
      if (*identity != open_path_.back()) return ENOENT;
      current_ = std::move(parent);
    }
    return 0;
  }

  CaptureList& list_;
  std::span<const std::string_view> left_out_;
  std::vector<Level> levels_;        // from the given directory down to the one being listed
  OpenDirectory current_;            // the last directory of open_path_
  std::vector<Identity> open_path_;  // from the given directory down to current_
};

// The one entry of the name's directory that differs from it only in the case of ASCII letters,
// named with the name's directory part; nothing when there is none or more than one.
std::optional<std::string> SameLettersName(const std::string& name) {
  const std::string_view entry = EntryPart(name);
  if (entry.empty()) return std::nullopt;
  const std::string_view directory_part = DirectoryPart(name);
  const std::string directory(directory_part.empty() ? std::string_view(".") : directory_part);
  const OpenDirectory listing(AT_FDCWD, directory.c_str(), 0);
  if (!listing.IsOpen()) return std::nullopt;
  std::optional<std::string> match;
  int matches = 0;
  while (const dirent* found = ::readdir(listing.Stream())) {
    if (!EqualInAnyCase(found->d_name, entry)) continue;
    ++matches;
    match = name.substr(0, name.size() - entry.size()) + found->d_name;
  }
  return matches == 1 ? match : std::nullopt;
}

}  // namespace

Captures::Captures(std::initializer_list<Capture> captures) {
  for (const Capture& capture : captures) Add(capture);
}

Capture Captures::operator[](std::size_t index) const {
  const Record& record = records_[index];
  const std::size_t name_begin = index == 0 ? 0 : records_[index - 1].name_end;
  return Capture{std::string_view(names_).substr(name_begin, record.name_end - name_begin),
                 devices_[record.device & ~kWalked], static_cast<ino_t>(record.inode),
                 (record.device & kWalked) != 0};
}

void Captures::Add(const Capture& capture) {
  // Past 4 GiB of names, or 2^31 devices, the run cannot hold its list anyway.
  if (names_.size() + capture.name.size() > UINT32_MAX) throw std::bad_alloc();
  names_.append(capture.name);
  records_.push_back({static_cast<std::uint64_t>(capture.inode),
                      static_cast<std::uint32_t>(names_.size()),
                      DeviceIndex(capture.device) | (capture.walked ? kWalked : 0)});
}

std::uint32_t Captures::DeviceIndex(dev_t device) {
  if (!records_.empty() && devices_[records_.back().device & ~kWalked] == device)
    return records_.back().device & ~kWalked;
  const auto found = std::find(devices_.begin(), devices_.end(), device);
  if (found != devices_.end()) return static_cast<std::uint32_t>(found - devices_.begin());
  if (devices_.size() == kWalked) throw std::bad_alloc();
  devices_.push_back(device);
  return static_cast<std::uint32_t>(devices_.size() - 1);
}

// Grows by half at least, so that many small folders do not grow the list at every one.
void Captures::Reserve(std::size_t count, std::size_t name_bytes) {
  if (records_.size() + count > records_.capacity())
    records_.reserve(std::max(records_.size() + count, records_.capacity() * 3 / 2));
  if (names_.size() + name_bytes > names_.capacity())
    names_.reserve(std::max(names_.size() + name_bytes, names_.capacity() * 3 / 2));
}

void Captures::ShrinkToFit() {
  records_.shrink_to_fit();
  names_.shrink_to_fit();
}

CaptureList ListCaptures(std::span<const std::string> given,
                         std::span<const std::string_view> left_out) {
  CaptureList list;
  Walk walk(list, left_out);
  for (const std::string& name : given) {
    std::string found = name;
    struct stat info {};
    if (::stat(name.c_str(), &info) != 0) {
      const int error = errno;
      std::optional<std::string> other = error == ENOENT ? SameLettersName(name) : std::nullopt;
      if (!other || ::stat(other->c_str(), &info) != 0) {
        list.unreadable.push_back({name, error});
        continue;
      }
      found = std::move(*other);
    }
    if (S_ISDIR(info.st_mode)) {
      walk.Run(found, name);
    } else if (::faccessat(AT_FDCWD, found.c_str(), R_OK, AT_EACCESS) != 0) {
      list.unreadable.push_back({name, errno});
    } else {
      list.captures.Add({name, info.st_dev, info.st_ino, false});
    }
  }
  list.captures.ShrinkToFit();
  return list;
}

}  // namespace recipesort
