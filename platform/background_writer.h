// Output written out on a thread of its own: while the system copies one buffer of a file into
// its page cache, the program fills the next. Jobs are written in the order they are handed
// over, each only after the file's cut, if it has one.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

namespace recipesort {

// Writes all of `bytes` to the descriptor, retrying short and interrupted writes; 0 or the errno
// of the failure.
int WriteAll(int descriptor, std::string_view bytes);

// One write of a file: the bytes, after cutting the file to `cut_length` when `cut` is set.
struct WriteJob {
  int descriptor = -1;
  std::string_view bytes;
  bool cut = false;
  off_t cut_length = 0;
};

// Does the job now: 0 or the errno of the first failure.
int CarryOut(const WriteJob& job);

class BackgroundWriter {
 public:
  BackgroundWriter() = default;
  BackgroundWriter(const BackgroundWriter&) = delete;
  BackgroundWriter& operator=(const BackgroundWriter&) = delete;
  ~BackgroundWriter();  // writes every job handed over, then ends the thread

  // The handle of a job handed over: its bytes must stay as they are until Finish.
  class Ticket {
   public:
    bool Pending() const { return writer_ != nullptr; }

   private:
    friend class BackgroundWriter;
    BackgroundWriter* writer_ = nullptr;
    WriteJob job_;
    bool done_ = false;
    int error_ = 0;
  };

  // Hands the job over; the ticket must not be pending. When no thread can be started, the
  // job is done at once.
  void Hand(const WriteJob& job, Ticket& ticket);
  // Waits until the ticket's job has been written and gives its result (0 or the errno); a
  // ticket that is not pending gives 0 at once.
  static int Finish(Ticket& ticket);

 private:
  void StartThread();
  void Run();

  std::mutex mutex_;
  std::condition_variable work_;      // a job was handed over, or the writer stops
  std::condition_variable finished_;  // a job was written
  std::deque<Ticket*> queue_;
  bool stopping_ = false;
  bool started_ = false;
  bool unavailable_ = false;  // no thread could be started: jobs are done at once
  std::thread thread_;
};

}  // namespace recipesort
