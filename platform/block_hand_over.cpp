// The hand-over of output blocks between threads: one lock for every stream, as they change once
// per block of a quarter of a megabyte, and a reader is woken only when it waits (waking every
// reader at every block took 3.5% of the sorting thread's time on a 50 MB archive, about 10 us
// a wake-up).
#include "platform/block_hand_over.h"

#include "platform/signals.h"

namespace recipesort {

void BlockHandOver::WakeReader(Stream& stream) {
  if (stream.reader_waiting) stream.ready.notify_all();
}

bool BlockHandOver::Hand(std::size_t stream, std::size_t size) {
  const std::lock_guard lock(mutex_);
  Stream& to = streams_[stream];
  if (stopped_ || to.failed || to.ended || PendingSignal() != 0) return false;
  to.handed += static_cast<off_t>(size);
  WakeReader(to);
  return true;
}

void BlockHandOver::End(std::size_t stream) {
  const std::lock_guard lock(mutex_);
  streams_[stream].ended = true;
  WakeReader(streams_[stream]);
}

void BlockHandOver::Abandon(std::size_t stream) {
  const std::lock_guard lock(mutex_);
  streams_[stream].failed = true;
  WakeReader(streams_[stream]);
}

off_t BlockHandOver::Await(std::size_t stream, off_t offset) {
  std::unique_lock lock(mutex_);
  Stream& from = streams_[stream];
  for (;;) {
    if (stopped_ || from.failed) return -1;
    if (from.handed > offset) return from.handed - offset;
    if (from.ended) return 0;
    from.reader_waiting = true;
    from.ready.wait(lock);
    from.reader_waiting = false;
  }
}

void BlockHandOver::Drop(std::size_t stream) {
  const std::lock_guard lock(mutex_);
  streams_[stream].failed = true;
}

void BlockHandOver::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  for (Stream& stream : streams_) stream.ready.notify_all();
}

}  // namespace recipesort
