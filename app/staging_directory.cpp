// The export's staging directory beside DIR.
#include "app/staging_directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <utility>

namespace recipesort {
namespace {

// Builds a directory under a hidden name beside its final one, so that one rename puts it in
// place. Create clears trees left behind for the same DIR, then makes and locks its own; the held
// lock marks the tree as in use. Commit renames it and lets the lock go, and Remove, also called
// by the destructor, deletes a tree that was not committed.
constexpr std::string_view kStagingMark = ".recipesort-";
constexpr mode_t kDirectoryMode = 0777;

// DIR without the slashes at its end ("/" stays "/").
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The parent of `path` and its last component.
std::pair<std::string, std::string> SplitPath(const std::string& given) {
  const std::string path = WithoutTrailingSlashes(given);
  const std::size_t slash = path.rfind('/');
  // A bare "out" has the parent ".", and "/out" has "/", where the text before the slash would be
  // empty.
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string Join(const std::string& parent, const std::string& name) {
  return parent == "/" ? "/" + name : parent + "/" + name;
}

void RemoveTree(const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

// A staging tree whose lock nobody holds was left by a run that was killed.
bool IsLeftOver(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // O_DIRECTORY and O_NOFOLLOW make a plain file or a symbolic link fail here, so neither counts
  // as left over.
  if (fd < 0) return false;
  // LOCK_NB makes a held lock an immediate no instead of a wait; closing the descriptor gives up a
  // lock won here.
  const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return free;
}

void RemoveLeftOvers(const std::string& directory) {
  const auto [parent, name] = SplitPath(directory);
  const std::string prefix = "." + name + std::string(kStagingMark);
  DIR* const listing = opendir(parent.c_str());
  if (listing == nullptr) return;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view entry_name = entry->d_name;
    const std::string path = Join(parent, std::string(entry_name));
    if (entry_name.starts_with(prefix) && IsLeftOver(path)) RemoveTree(path);
  }
  closedir(listing);
}

}  // namespace

int CheckExportDirectory(const std::string& directory) {
  struct stat info {};
  // A DIR that does not exist yet is fine, as the rename creates it.
  if (stat(directory.c_str(), &info) != 0) return errno == ENOENT ? 0 : errno;
  if (!S_ISDIR(info.st_mode)) return ENOTDIR;
  DIR* const listing = opendir(directory.c_str());
  if (listing == nullptr) return errno;
  int result = 0;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      result = ENOTEMPTY;
      break;
    }
  }
  closedir(listing);
  return result;
}

std::string StagingPrefix(const std::string& directory) {
  const auto [parent, name] = SplitPath(directory);
  return Join(parent, "." + name + std::string(kStagingMark));
}

StagingDirectory::~StagingDirectory() {
  Remove();
}

int StagingDirectory::Create(const std::string& directory) {
  directory_ = WithoutTrailingSlashes(directory);
  RemoveLeftOvers(directory_);
  // mkdtemp overwrites the six X's in place, so path then holds the real name.
  std::string path = StagingPrefix(directory_) + "XXXXXX";
  if (mkdtemp(path.data()) == nullptr) return errno;
  path_ = std::move(path);
  lock_fd_ = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // mkdtemp makes the directory for its owner alone; DIR gets the mode any new folder gets.
  const mode_t mask = umask(0);
  umask(mask);
  if (lock_fd_ < 0 || flock(lock_fd_, LOCK_EX | LOCK_NB) != 0 ||
      fchmod(lock_fd_, kDirectoryMode & ~mask) != 0) {
    // Saved first, because the calls in Remove may change errno.
    const int error_number = errno;
    Remove();
    return error_number;
  }
  return 0;
}

int StagingDirectory::Commit() {
  // rename replaces an empty directory but not a filled one; on failure path_ stays set, so Remove
  // can still delete the tree.
  if (rename(path_.c_str(), directory_.c_str()) != 0) return errno;
  path_.clear();
  if (lock_fd_ >= 0) close(lock_fd_);
  lock_fd_ = -1;
  return 0;
}

void StagingDirectory::Remove() {
  // The tree goes before its lock, so no other run finds it unlocked while it is being deleted.
  // The resets make a second call harmless.
  if (!path_.empty()) RemoveTree(path_);
  path_.clear();
  if (lock_fd_ >= 0) close(lock_fd_);
  lock_fd_ = -1;
}

}  // namespace recipesort
