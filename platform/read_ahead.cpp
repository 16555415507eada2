// Reading a collection's captures ahead on helper threads, bounded in memory, and serving them
// to the caller's opens and reads.
#include "platform/read_ahead.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <new>
#include <system_error>
#include <utility>

#include "platform/signals.h"

namespace recipesort {
namespace {

// A capture served from memory is handed a descriptor number that no open file can have: Linux
// never gives out one at or above its largest limit of open files (fs.nr_open can be at most
// INT_MAX rounded down to 64), so these numbers only ever reach this object.
constexpr int kServedDescriptors = 32;
constexpr int kFirstServedDescriptor = INT_MAX - kServedDescriptors + 1;

// The caller looks for a termination signal this often while it waits for a capture.
constexpr std::chrono::milliseconds kSignalLook{50};

}  // namespace

ReadAheadFiles::ReadAheadFiles(FileSystem& system, const Captures& captures,
                               const ReadAheadLimits& limits)
    : ForwardingFiles(system),
      captures_(captures),
      limits_(limits),
      slots_(std::max<std::size_t>(limits.captures_ahead, 1)),
      next_claim_(NextWalked(0)),
      next_open_(next_claim_),
      caller_next_(next_claim_) {
  if (next_claim_ == captures_.size()) return;
  // Room for every thread first: the vector growing while a thread runs could throw past it.
  threads_.reserve(limits_.threads);
  const SignalsBlocked blocked;
  for (std::size_t started = 0; started < limits_.threads; ++started) {
    try {
      threads_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads, or none: every capture is then opened by the caller
    }
  }
}

ReadAheadFiles::~ReadAheadFiles() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  room_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::size_t ReadAheadFiles::NextWalked(std::size_t index) const {
  while (index < captures_.size() && !captures_[index].walked) ++index;
  return index;
}

bool ReadAheadFiles::CanClaim() const {
  return next_claim_ < captures_.size() && next_claim_ - next_open_ < slots_.size() &&
         bytes_held_ < limits_.bytes_held;
}

void ReadAheadFiles::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!stopping_ && !CanClaim()) {
      ++threads_waiting_;
      room_.wait(lock);
      --threads_waiting_;
    }
    if (stopping_) return;
    const std::size_t index = next_claim_;
    next_claim_ = NextWalked(index + 1);
    SlotOf(index).state = Slot::State::kClaimed;
    // The caller wakes one thread; each woken thread wakes the next while there is room.
    if (threads_waiting_ > 0 && CanClaim()) room_.notify_one();
    lock.unlock();
    Slot read = ReadAhead(index);
    lock.lock();
    bytes_held_ += read.held;
    SlotOf(index) = std::move(read);
    if (caller_waiting_ && index == next_open_) ready_.notify_one();
  }
}

// The same calls as the caller's open, status and reads, to the end of the file: a file that
// grows while it is read is read whole, and one that outgrows the limit is left to the caller.
ReadAheadFiles::Slot ReadAheadFiles::ReadAhead(std::size_t index) const {
  Slot slot;
  slot.state = Slot::State::kOpenHere;
  const int descriptor = Inner().Open(std::string(captures_[index].name), kCaptureOpenFlags, 0);
  if (descriptor < 0) return slot;
  struct stat info {};
  if (Inner().DescriptorStatus(descriptor, info) == 0 && S_ISREG(info.st_mode) &&
      static_cast<std::size_t>(info.st_size) < limits_.largest_file) {
    // One byte more than its size, so that the read that fills it shows the file grew.
    const std::size_t capacity = static_cast<std::size_t>(info.st_size) + 1;
    std::unique_ptr<char[]> bytes(new (std::nothrow) char[capacity]);
    std::size_t size = 0;
    while (bytes != nullptr && size < capacity) {
      const ssize_t got = Inner().Read(descriptor, bytes.get() + size, capacity - size);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) break;
      if (got == 0) {
        slot = Slot{Slot::State::kWhole, info, std::move(bytes), size, capacity};
        break;
      }
      size += static_cast<std::size_t>(got);
    }
  }
  Inner().Close(descriptor);
  return slot;
}

std::optional<ReadAheadFiles::Slot> ReadAheadFiles::TakeNext() {
  if (taken_next_ == taken_.size()) {
    taken_.clear();
    taken_next_ = 0;
    std::unique_lock lock(mutex_);
    ReleaseHeld();
    if (!TakeReady(lock)) return std::nullopt;
    WakeThreadsForRoom();
  }
  caller_next_ = NextWalked(caller_next_ + 1);
  return std::move(taken_[taken_next_++]);
}

// Takes into taken_ every capture read so far in a row from next_open_ on, so that the lock is
// met once in a run of captures, not at every open. When no thread has begun the next capture,
// it and the next ones are taken to be opened here: the caller never waits for threads that are
// behind, which for small captures it often would (10,000 captures of 3 bytes: a sorting pass
// of 75 ms with two threads, against 37 ms without reading ahead). One a thread is reading is
// waited for, first by giving way to the thread, as its read is short, then by a wait that looks
// for signals. False when a termination signal is pending.
bool ReadAheadFiles::TakeReady(std::unique_lock<std::mutex>& lock) {
  constexpr int kTurnsGivenWay = 200;
  Slot& next = SlotOf(next_open_);
  if (next.state == Slot::State::kFree) {
    // Half a window's captures are left to the caller, and the threads go on after them, so
    // that they are ahead again when the caller comes.
    for (std::size_t left = slots_.size() / 2 + 1; left > 0 && next_open_ < captures_.size();
         --left) {
      taken_.emplace_back().state = Slot::State::kOpenHere;
      next_open_ = NextWalked(next_open_ + 1);
    }
    next_claim_ = next_open_;
    return true;
  }
  for (int turns = 0; !IsReady(next); ++turns) {
    if (PendingSignal() != 0) return false;
    if (turns < kTurnsGivenWay) {
      lock.unlock();
      std::this_thread::yield();
      lock.lock();
      continue;
    }
    caller_waiting_ = true;
    ready_.wait_for(lock, kSignalLook);
    caller_waiting_ = false;
  }
  do {
    taken_.push_back(std::exchange(SlotOf(next_open_), Slot{}));
    next_open_ = NextWalked(next_open_ + 1);
  } while (next_open_ < captures_.size() && IsReady(SlotOf(next_open_)));
  return true;
}

bool ReadAheadFiles::IsReady(const Slot& slot) {
  return slot.state == Slot::State::kWhole || slot.state == Slot::State::kOpenHere;
}

void ReadAheadFiles::ReleaseHeld() {
  bytes_held_ -= bytes_released_;
  bytes_released_ = 0;
}

void ReadAheadFiles::WakeThreadsForRoom() {
  if (threads_waiting_ == 0 || !CanClaim()) return;
  if (next_claim_ - next_open_ <= slots_.size() / 2 && bytes_held_ <= limits_.bytes_held / 2) {
    room_.notify_one();
  }
}

int ReadAheadFiles::Open(const std::string& path, int flags, mode_t mode) {
  if (flags != kCaptureOpenFlags || threads_.empty() || caller_next_ == captures_.size() ||
      path != captures_[caller_next_].name) {
    return Inner().Open(path, flags, mode);
  }
  std::optional<Slot> slot = TakeNext();
  if (!slot || slot->state != Slot::State::kWhole) return Inner().Open(path, flags, mode);
  int descriptor = kFirstServedDescriptor;
  while (descriptor < INT_MAX && ServedOf(descriptor) != nullptr) ++descriptor;
  if (ServedOf(descriptor) != nullptr) {  // as many served captures open as numbers for them
    bytes_released_ += slot->held;
    return Inner().Open(path, flags, mode);
  }
  served_.push_back(Served{descriptor, std::move(*slot), 0});
  return descriptor;
}

ReadAheadFiles::Served* ReadAheadFiles::ServedOf(int descriptor) {
  if (descriptor < kFirstServedDescriptor) return nullptr;
  const auto found = std::find_if(served_.begin(), served_.end(), [descriptor](const Served& one) {
    return one.descriptor == descriptor;
  });
  return found == served_.end() ? nullptr : &*found;
}

int ReadAheadFiles::Close(int descriptor) {
  Served* const served = ServedOf(descriptor);
  if (served == nullptr) return Inner().Close(descriptor);
  bytes_released_ += served->slot.held;
  served_.erase(served_.begin() + (served - served_.data()));
  // The threads learn of the room made once a quarter of the limit is free, and only when the
  // lock is free at once: the caller never waits for it here.
  if (bytes_released_ >= limits_.bytes_held / 4) {
    const std::unique_lock lock(mutex_, std::try_to_lock);
    if (lock.owns_lock()) {
      ReleaseHeld();
      WakeThreadsForRoom();
    }
  }
  return 0;
}

int ReadAheadFiles::DescriptorStatus(int descriptor, struct stat& info) {
  const Served* const served = ServedOf(descriptor);
  if (served == nullptr) return Inner().DescriptorStatus(descriptor, info);
  info = served->slot.info;
  return 0;
}

ssize_t ReadAheadFiles::Read(int descriptor, char* bytes, std::size_t size) {
  Served* const served = ServedOf(descriptor);
  if (served == nullptr) return Inner().Read(descriptor, bytes, size);
  const ssize_t got = ReadAt(descriptor, bytes, size, static_cast<off_t>(served->position));
  served->position += static_cast<std::size_t>(got);
  return got;
}

ssize_t ReadAheadFiles::ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) {
  const Served* const served = ServedOf(descriptor);
  if (served == nullptr) return Inner().ReadAt(descriptor, bytes, size, offset);
  const std::size_t from = std::min(static_cast<std::size_t>(offset), served->slot.size);
  const std::size_t count = std::min(size, served->slot.size - from);
  if (count > 0) std::memcpy(bytes, served->slot.bytes.get() + from, count);
  return static_cast<ssize_t>(count);
}

}  // namespace recipesort
