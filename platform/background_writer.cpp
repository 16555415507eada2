// The background writer: one thread, a queue of tickets, and a condition for each direction.
#include "platform/background_writer.h"

#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <system_error>

namespace recipesort {

int WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

int CarryOut(const WriteJob& job) {
  if (job.cut && ::ftruncate(job.descriptor, job.cut_length) != 0) return errno;
  return WriteAll(job.descriptor, job.bytes);
}

BackgroundWriter::~BackgroundWriter() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void BackgroundWriter::Hand(const WriteJob& job, Ticket& ticket) {
  ticket.job_ = job;
  ticket.done_ = false;
  ticket.error_ = 0;
  ticket.writer_ = this;
  {
    const std::lock_guard lock(mutex_);
    if (!started_) StartThread();
    if (!unavailable_) {
      queue_.push_back(&ticket);
      work_.notify_one();
      return;
    }
  }
  ticket.error_ = CarryOut(job);
  ticket.done_ = true;
}

int BackgroundWriter::Finish(Ticket& ticket) {
  BackgroundWriter* const writer = ticket.writer_;
  if (writer == nullptr) return 0;
  {
    std::unique_lock lock(writer->mutex_);
    writer->finished_.wait(lock, [&ticket] { return ticket.done_; });
  }
  ticket.writer_ = nullptr;
  return ticket.error_;
}

// Called with the mutex held. The thread starts with every signal blocked, so that signals
// reach the main thread, whose reads and waits they must interrupt.
void BackgroundWriter::StartThread() {
  started_ = true;
  sigset_t all{};
  sigset_t previous{};
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  try {
    thread_ = std::thread([this] { Run(); });
  } catch (const std::system_error&) {
    unavailable_ = true;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

void BackgroundWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, with every job written
    Ticket* const ticket = queue_.front();
    queue_.pop_front();
    lock.unlock();
    const int error = CarryOut(ticket->job_);
    lock.lock();
    ticket->error_ = error;
    ticket->done_ = true;
    finished_.notify_all();
  }
}

}  // namespace recipesort
