// The folder form of the export (DIR/<folder>/recipe.json) written on a thread of its own. Each
// folder costs a mkdir, two opens, a write and two closes, almost all of it kernel time that
// nothing else of the export waits for, so the thread does them while the caller goes on with the
// next recipe. A short queue keeps memory to a few recipes; the thread blocks every signal, so
// that signals reach the program's own thread, which notices them as it always does.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "export/export_files.h"

namespace recipesort {

class FolderWriter {
 public:
  // Writes folders in the directory open on `directory`, which outlives the writer.
  explicit FolderWriter(int directory);
  FolderWriter(const FolderWriter&) = delete;
  FolderWriter& operator=(const FolderWriter&) = delete;
  // Stops the thread; what is still queued is not written.
  ~FolderWriter();

  // Queues the folder `folder` holding `json` as its recipe file, waiting while the queue is
  // full. False once a write has failed (see Failure).
  bool Write(std::string folder, std::string json);
  // Waits until every folder queued is written and stops the thread; false when one failed.
  bool Finish();
  // The first failure; read it only after Write or Finish gave false.
  const ExportFailure& Failure() const { return failure_; }

 private:
  struct Folder {
    std::string name;
    std::string json;
  };
  static constexpr std::size_t kMostQueued = 64;

  void Run();
  void WriteOne(const Folder& folder, ExportFailure& failure) const;

  int directory_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Folder> queue_;  // guarded by mutex_, as are the three below
  bool stopping_ = false;     // no more folders come
  bool discarding_ = false;   // what is queued is dropped
  bool failed_ = false;
  ExportFailure failure_;  // written by the thread before failed_ is set
  std::thread thread_;
};

}  // namespace recipesort
