// The scratch directory of the tests.
#include "tests/support/scratch_directory.h"

#include <stdlib.h>  // mkdtemp
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>

namespace recipesort::testing {

namespace fs = std::filesystem;

// Creates a uniquely named directory under the system's temporary directory, and the other methods
// resolve names against its path, so they work whichever directory is current. A failed creation
// throws, while failed reads, writes and inspections are reported to the running test. The
// destructor undoes the setup in reverse, ignoring errors.
ScratchDirectory::ScratchDirectory(Current current) {
  std::string pattern = (fs::temp_directory_path() / "recipesort-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so afterwards `pattern` holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
  }
  path_ = pattern;
  if (current == Current::kYes) {
    previous_ = fs::current_path().string();
    fs::current_path(path_);
  }
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // An empty `previous_` means the current directory was never changed.
  if (!previous_.empty()) fs::current_path(previous_, ignored);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  // Each directory is unlocked in the loop body before the iterator's next step descends into it,
  // so locked subdirectories are reached too.
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(
           path_, fs::directory_options::skip_permission_denied, ignored)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void ScratchDirectory::WriteFile(std::string_view name, std::string_view bytes) const {
  std::ofstream out(fs::path(path_) / name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffer, so the check below also catches a write that fails only then.
  out.close();
  if (!out) ADD_FAILURE() << "cannot write " << name;
}

std::string ScratchDirectory::ReadFile(std::string_view name) const {
  std::ifstream in(fs::path(path_) / name, std::ios::binary);
  if (!in) {
    ADD_FAILURE() << "cannot read " << name;
    return {};
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool ScratchDirectory::Exists(std::string_view name) const {
  return fs::exists(fs::path(path_) / name);
}

std::string ScratchDirectory::Inventory() const {
  // Directory order is unspecified; the set sorts the lines so that inventories compare equal.
  std::set<std::string> lines;
  for (const fs::directory_entry& entry : fs::directory_iterator(path_)) {
    struct stat info {};
    // lstat describes a symbolic link itself, not its target.
    if (::lstat(entry.path().c_str(), &info) != 0) {
      ADD_FAILURE() << "cannot inspect " << entry.path();
      continue;
    }
    // For example, 2 s and 5 ns give 2000000005.
    const long long modified_ns =
        static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    lines.insert(entry.path().filename().string() + " mode " + std::to_string(info.st_mode) +
                 " size " + std::to_string(info.st_size) + " inode " + std::to_string(info.st_ino) +
                 " modified " + std::to_string(modified_ns) + "\n");
  }
  std::string inventory;
  for (const std::string& line : lines) inventory += line;
  return inventory;
}

}  // namespace recipesort::testing
