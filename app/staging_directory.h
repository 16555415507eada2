// The export's directory, all or nothing: the run writes into a hidden directory beside DIR (in
// the same parent, so on the same file system), renamed onto DIR with the run's other outputs
// (rename(2) replaces an empty directory) and removed with all it holds on any other end. The
// run holds a lock on its staging directory while it lasts, so that a later run can tell the
// staging tree of a run that was killed, and remove it, from one that is still under way.
#pragma once

#include <string>

namespace recipesort {

// 0 when `directory` is missing or an empty directory, so that an export may go there; else the
// errno that says why not (ENOTEMPTY for a directory that holds anything, ENOTDIR for another
// file, or the errno of looking at it).
int CheckExportDirectory(const std::string& directory);

// The name every staging directory of `directory` begins with: ".NAME.recipesort-" beside it.
std::string StagingPrefix(const std::string& directory);

class StagingDirectory {
 public:
  StagingDirectory() = default;
  StagingDirectory(const StagingDirectory&) = delete;
  StagingDirectory& operator=(const StagingDirectory&) = delete;
  ~StagingDirectory();  // removes the staging tree unless it was renamed onto DIR

  // Removes the staging trees of `directory` that no live run holds, then creates and locks a
  // new one. 0, or the errno of the failure.
  int Create(const std::string& directory);
  const std::string& Path() const { return path_; }
  // Renames the staging tree onto DIR. 0, or the errno of the failure.
  int Commit();
  // Removes the staging tree with everything in it.
  void Remove();

 private:
  std::string directory_;
  std::string path_;  // empty when there is no staging tree
  int lock_fd_ = -1;
};

}  // namespace recipesort
