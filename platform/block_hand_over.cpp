// The hand-over of output blocks between threads: one lock for the pool and every stream, as
// they change once per block of a quarter of a megabyte, and a thread is woken only when it waits
// for what changed (waking every reader at every block took 3.5% of the sorting thread's time on
// a 50 MB archive, about 10 us a wake-up).
#include "platform/block_hand_over.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "platform/signals.h"

namespace recipesort {
namespace {

// How often a writer waiting for a buffer looks for a termination signal.
constexpr std::chrono::milliseconds kSignalLook{50};

}  // namespace

BlockHandOver::BlockHandOver(std::size_t buffer_size, std::size_t blocks_on_the_way)
    : buffer_size_(buffer_size), most_on_the_way_(std::max<std::size_t>(blocks_on_the_way, 1)) {}

bool BlockHandOver::WaitForRoom(std::unique_lock<std::mutex>& lock, const Stream& stream) {
  for (;;) {
    if (stopped_ || stream.failed || stream.ended || PendingSignal() != 0) return false;
    if (on_the_way_ < most_on_the_way_) return true;
    writer_waiting_ = true;
    room_.wait_for(lock, kSignalLook);
    writer_waiting_ = false;
  }
}

BlockHandOver::Block BlockHandOver::EmptyBuffer(std::size_t size) {
  if (size <= buffer_size_ && !free_.empty()) {
    Block block = std::move(free_.back());
    free_.pop_back();
    return block;
  }
  Block block;
  block.capacity = std::max(size, buffer_size_);
  block.bytes = std::make_unique_for_overwrite<char[]>(block.capacity);
  return block;
}

void BlockHandOver::GiveBack(Block block) {
  --on_the_way_;
  // Buffers of another size (a piece larger than the pool's) are not kept.
  if (block.capacity == buffer_size_ && free_.size() < most_on_the_way_) {
    block.size = 0;
    free_.push_back(std::move(block));
  }
  if (writer_waiting_) room_.notify_all();
}

void BlockHandOver::WakeReader(Stream& stream) {
  if (stream.reader_waiting) stream.ready.notify_all();
}

bool BlockHandOver::Hand(std::size_t stream, std::string_view bytes) {
  std::unique_lock lock(mutex_);
  Stream& to = streams_[stream];
  if (!WaitForRoom(lock, to)) return false;
  Block block = EmptyBuffer(bytes.size());
  // The copy is made outside the lock, so that readers of other streams go on meanwhile; the
  // buffer counts as on the way already.
  ++on_the_way_;
  lock.unlock();
  std::memcpy(block.bytes.get(), bytes.data(), bytes.size());
  block.size = bytes.size();
  lock.lock();
  if (stopped_ || to.failed) {
    GiveBack(std::move(block));
    return false;
  }
  try {
    to.blocks.push_back(std::move(block));  // leaves `block` as it was if it throws
  } catch (...) {
    GiveBack(std::move(block));
    throw;
  }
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

ssize_t BlockHandOver::Read(std::size_t stream, char* bytes, std::size_t size) {
  std::unique_lock lock(mutex_);
  Stream& from = streams_[stream];
  for (;;) {
    if (stopped_ || from.failed) return -1;
    if (!from.blocks.empty()) break;
    if (from.ended) return 0;
    from.reader_waiting = true;
    from.ready.wait(lock);
    from.reader_waiting = false;
  }
  const Block& front = from.blocks.front();
  const std::size_t got = std::min(size, front.size - from.taken);
  std::memcpy(bytes, front.bytes.get() + from.taken, got);
  from.taken += got;
  if (from.taken == front.size) {
    from.taken = 0;
    Block done = std::move(from.blocks.front());
    from.blocks.pop_front();
    GiveBack(std::move(done));
  }
  return static_cast<ssize_t>(got);
}

void BlockHandOver::Drop(std::size_t stream) {
  const std::lock_guard lock(mutex_);
  Stream& dropped = streams_[stream];
  dropped.failed = true;
  while (!dropped.blocks.empty()) {
    Block block = std::move(dropped.blocks.front());
    dropped.blocks.pop_front();
    GiveBack(std::move(block));
  }
  dropped.taken = 0;
}

void BlockHandOver::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  room_.notify_all();
  for (Stream& stream : streams_) stream.ready.notify_all();
}

}  // namespace recipesort
