// The writer thread of the outputs: a queue of blocks under one lock, written in the order they
// were handed over.
#include "platform/output_writer.h"

#include "platform/signals.h"

namespace recipesort {

OutputWriter::OutputWriter(FileSystem& system) : system_(system) {
  thread_ = StartThreadWithoutSignals([this] { Run(); });
}

OutputWriter::~OutputWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    work_.notify_one();
  }
  thread_.join();
}

void OutputWriter::Hand(WriteJob& job) {
  job.done.store(false, std::memory_order_relaxed);
  job.error = 0;
  job.next = nullptr;
  const std::lock_guard lock(mutex_);
  if (last_ != nullptr) {
    last_->next = &job;
  } else {
    first_ = &job;
  }
  last_ = &job;
  if (writer_waiting_) work_.notify_one();
}

int OutputWriter::Await(WriteJob& job) {
  std::unique_lock lock(mutex_);
  while (!job.done.load(std::memory_order_relaxed)) {
    hander_waiting_ = true;
    done_.wait(lock);
  }
  hander_waiting_ = false;
  return job.error;
}

void OutputWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (first_ != nullptr) {
      WriteJob& job = *first_;
      lock.unlock();
      // A regular file's write does not wait for a reader: no keyboard to watch.
      const int error = system_.WriteAll(job.descriptor, job.bytes, nullptr);
      if (job.task != nullptr) job.task->Run(job.bytes);
      lock.lock();
      first_ = job.next;
      if (first_ == nullptr) last_ = nullptr;
      job.error = error;
      job.done.store(true, std::memory_order_release);
      if (hander_waiting_) done_.notify_all();
    } else if (stopping_) {
      return;
    } else {
      writer_waiting_ = true;
      work_.wait(lock);
      writer_waiting_ = false;
    }
  }
}

}  // namespace recipesort
