// The scratch directory of every test that needs files: a new empty directory under the system's
// temporary directory, removed with everything in it when the object goes out of scope.
#pragma once

#include <string>
#include <string_view>

namespace recipesort::testing {

class ScratchDirectory {
 public:
  // Whether the directory is the current directory while the object lives.
  enum class Current { kNo, kYes };

  explicit ScratchDirectory(Current current = Current::kNo);
  // Gives back the permissions a test took away, so that everything can be removed.
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }

  // Creates or replaces the file `name` with exactly `bytes`; fails the current test when it
  // cannot.
  void WriteFile(std::string_view name, std::string_view bytes) const;
  // The bytes of the file `name`; fails the current test when it cannot be read.
  std::string ReadFile(std::string_view name) const;
  bool Exists(std::string_view name) const;
  // Every entry by name, one line each with its type, size, permissions, inode and modification
  // time in nanoseconds: two inventories differ when anything in the directory was touched.
  std::string Inventory() const;

 private:
  std::string path_;
  std::string previous_;  // the current directory before, when this one became it
};

}  // namespace recipesort::testing
