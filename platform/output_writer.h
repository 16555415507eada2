// A thread that writes the outputs' full buffers, so that the thread that fills them goes on with
// the next one meanwhile; it waits for a block only when it needs the buffer back or the file
// closes, and only then hears how the write went. The write of a sorted file (page allocation
// in the kernel) was 17-29% of the sorting thread's time; written behind, a whole run takes
// 0.89-0.91 of the time on a 50 MB archive, 0.94-0.95 on a 1M-line capture and a folder of
// 10,000 captures (medians of 100 pairs). Blocks of 512 KiB made the 1M-line capture slower
// (0.98) and its peak 15 MB, so the blocks are the channels' 256 KiB buffers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/file_system.h"

namespace recipesort {

// Work on a block's bytes that the writer thread does once it has written them, so that it
// leaves the thread that filled the block without a copy of the bytes. It reaches nothing but
// its own data: it may be run after whoever made it has gone.
class BlockTask {
 public:
  BlockTask() = default;
  BlockTask(const BlockTask&) = delete;
  BlockTask& operator=(const BlockTask&) = delete;
  virtual ~BlockTask() = default;
  // On the writer thread, whether or not the write succeeded.
  virtual void Run(std::string_view bytes) noexcept = 0;
};

// Whoever gives the blocks of one output their tasks, on the thread that fills the blocks.
class BlockWork {
 public:
  BlockWork() = default;
  BlockWork(const BlockWork&) = delete;
  BlockWork& operator=(const BlockWork&) = delete;
  // The output's buffer is about to go to the writer thread: the task for its bytes, or none.
  virtual std::unique_ptr<BlockTask> TaskForBlock() = 0;
  // A block's write is settled and written, and its task run there.
  virtual void BlockDone(std::unique_ptr<BlockTask> task) = 0;

 protected:
  ~BlockWork() = default;
};

// One block on its way to its file. The hander keeps the block's bytes, the job and its task
// alive until it has waited for it.
struct WriteJob {
  int descriptor = -1;
  std::string_view bytes;
  BlockTask* task = nullptr;  // run after the write, or none
  // Set by the writer: 0 or the errno of the write; `done` once it is over (read without the
  // lock by Written, under it by Await).
  int error = 0;
  std::atomic<bool> done = false;
  WriteJob* next = nullptr;  // the queue's order
};

class OutputWriter {
 public:
  // Starts the thread (every signal blocked), which writes through `system`, files that serve
  // several threads. Throws as std::thread does when no
  // thread can be started.
  explicit OutputWriter(FileSystem& system);
  // Writes what is still handed over, then joins the thread.
  ~OutputWriter();
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Queues `job`: its bytes are written at the descriptor's file offset, after every job handed
  // over before it.
  void Hand(WriteJob& job);
  // Waits until `job` is written; 0 or the errno of its write.
  int Await(WriteJob& job);
  // True once `job` is written: Await then returns at once. Cheap enough to ask at every piece.
  static bool Written(const WriteJob& job) { return job.done.load(std::memory_order_acquire); }

 private:
  void Run();

  FileSystem& system_;
  std::mutex mutex_;
  std::condition_variable work_;  // the writer waits for a job
  std::condition_variable done_;  // a hander waits for its job
  WriteJob* first_ = nullptr;
  WriteJob* last_ = nullptr;
  // Only a side that waits is woken: a wake-up costs about 10 us.
  bool writer_waiting_ = false;
  bool hander_waiting_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace recipesort
