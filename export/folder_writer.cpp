// The folder form of the export, written on a thread of its own.
#include "export/folder_writer.h"

#include <pthread.h>
#include <signal.h>

#include <cerrno>

#include "export/export_sink.h"

namespace recipesort {

FolderWriter::FolderWriter(int directory) : directory_(directory) {
  // The thread starts with every signal blocked; this thread's mask is put back at once.
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  // A new thread inherits the mask of the thread that creates it, hence the blocking around this
  // line. It starts in the body, when the mutex, queue and flags that Run uses are all
  // constructed.
  thread_ = std::thread([this] { Run(); });
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// discarding_ makes Run return at its next check even with folders queued; one already being
// written is completed first. After Finish the thread is no longer joinable and nothing is left to
// wait for.
FolderWriter::~FolderWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    discarding_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool FolderWriter::Write(std::string folder, std::string json) {
  std::unique_lock lock(mutex_);
  // Testing failed_ as well keeps the caller from waiting forever: after a failure the thread has
  // ended and a full queue would never drain.
  changed_.wait(lock, [this] { return failed_ || queue_.size() < kMostQueued; });
  if (failed_) return false;
  queue_.push_back(Folder{std::move(folder), std::move(json)});
  lock.unlock();
  changed_.notify_all();
  return true;
}

// Only stopping_ is set, so Run goes on until the queue is empty. failed_ is read without the lock
// because the join has ended the thread that sets it.
bool FolderWriter::Finish() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
  return !failed_;
}

void FolderWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    // An empty queue here means stopping_ woke the thread. With stopping_ set and folders left,
    // the loop carries on.
    if (discarding_ || queue_.empty()) return;
    const Folder folder = std::move(queue_.front());
    queue_.pop_front();
    // The lock is released during the write so that the caller can queue meanwhile. Up to 64
    // folders wait while one more is being written.
    lock.unlock();
    changed_.notify_all();
    ExportFailure failure;
    WriteOne(folder, failure);
    lock.lock();
    if (failure.error_number != 0) {
      failure_ = std::move(failure);
      failed_ = true;
      changed_.notify_all();
      return;
    }
  }
}

void FolderWriter::WriteOne(const Folder& folder, ExportFailure& failure) const {
  const FileDescriptor folder_fd = MakeFolder(directory_, folder.name, failure);
  if (!folder_fd.IsOpen()) return;
  const std::string path = folder.name + "/" + std::string(kRecipeFile);
  FileDescriptor file = CreateFile(folder_fd.Get(), std::string(kRecipeFile), failure);
  // The file's name is the same for every recipe, so the failure gets the path with its folder.
  if (!file.IsOpen()) {
    failure.file = path;
    return;
  }
  if (const int error_number = WriteAll(file.Get(), folder.json)) {
    failure = {error_number, path};
    return;
  }
  if (const int error_number = file.Close()) failure = {error_number, path};
}

}  // namespace recipesort
