// Reading a collection's captures ahead: while the sorting pass reads one capture, helper threads
// open and read the next ones of the list into memory, so that opening and reading a small
// capture costs the pass no system call. It sits in front of another FileSystem and answers the
// opens of the captures it read ahead; every other call goes straight through.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/capture_list.h"
#include "platform/file_system.h"

namespace recipesort {

// The bounds of reading ahead, in bytes and captures; tests set small ones. A larger room wakes
// the sleeping threads less often (512 KiB and 128 captures made a folder of 10,000 captures of
// 5 KB 2-3 ms faster) but raised the run's peak memory by 0.4-0.5 MiB.
struct ReadAheadLimits {
  std::size_t bytes_held = std::size_t{128} * 1024;   // read ahead and not yet closed, about
  std::size_t largest_file = std::size_t{64} * 1024;  // a larger one is only opened ahead
  std::size_t captures_ahead = 32;
  std::size_t threads = 2;
};

class ReadAheadFiles final : public ForwardingFiles {
 public:
  // Reads ahead the captures of `captures` that a directory walk found (the others are opened
  // by the usual look-up), in order, from `system`, which must answer calls from several
  // threads at once. `captures` must outlive this object.
  ReadAheadFiles(FileSystem& system, const Captures& captures, const ReadAheadLimits& limits = {});
  ~ReadAheadFiles() override;  // stops the threads and closes what they left open
  ReadAheadFiles(const ReadAheadFiles&) = delete;
  ReadAheadFiles& operator=(const ReadAheadFiles&) = delete;

  // An open of the next walked capture of the list, by its name and with kCaptureOpenFlags, is
  // answered from what was read ahead: the same status and bytes an open of it at the time it
  // was read ahead would have given, under a descriptor number of its own. A capture that could
  // not be read ahead whole (it failed to open or read, is not a regular file, or is larger than
  // the limit), and one the threads had not reached, is opened here as usual, so that the caller
  // meets any failure itself.
  int Open(const std::string& path, int flags, mode_t mode) override;
  int Close(int descriptor) override;
  int DescriptorStatus(int descriptor, struct stat& info) override;
  ssize_t Read(int descriptor, char* bytes, std::size_t size) override;
  ssize_t ReadAt(int descriptor, char* bytes, std::size_t size, off_t offset) override;

 private:
  // One capture as a helper thread left it: claimed while it is read, then whole in memory or to
  // be opened by the caller.
  struct Slot {
    enum class State { kFree, kClaimed, kWhole, kOpenHere };
    State state = State::kFree;
    struct stat info {};
    std::unique_ptr<char[]> bytes;  // kWhole: the file's bytes, `size` of them
    std::size_t size = 0;
    std::size_t held = 0;  // bytes counted against the limit
  };
  // A capture handed out whole, until it is closed.
  struct Served {
    int descriptor = -1;
    Slot slot;
    std::size_t position = 0;  // where the next Read starts
  };

  void Work();
  bool CanClaim() const;
  // Wakes a waiting thread once half the room is free again, so that they read ahead in runs
  // instead of waking for every capture taken; that thread wakes the next, so that the caller
  // pays for one wake-up, not one per thread.
  void WakeThreadsForRoom();
  // Reads the capture `index` ahead, outside the lock.
  Slot ReadAhead(std::size_t index) const;
  // Waits for the next capture to be read ahead and takes it; none when a termination signal
  // is pending.
  std::optional<Slot> TakeNext();
  bool TakeReady(std::unique_lock<std::mutex>& lock);
  static bool IsReady(const Slot& slot);
  // Counts the bytes the caller has closed as no longer held; under the lock.
  void ReleaseHeld();
  // The first walked capture from `index` on; captures_.size() when there is none.
  std::size_t NextWalked(std::size_t index) const;
  Slot& SlotOf(std::size_t index) { return slots_[index % slots_.size()]; }
  Served* ServedOf(int descriptor);

  const Captures& captures_;
  ReadAheadLimits limits_;

  std::mutex mutex_;
  // The threads wait on `room_` for room to read ahead and the caller on `ready_` for its next
  // capture; each side wakes the other only when it waits.
  std::condition_variable room_;
  std::condition_variable ready_;
  std::size_t threads_waiting_ = 0;
  bool caller_waiting_ = false;
  std::vector<Slot> slots_;     // capture i in slots_[i % size] from its claim to its open
  std::size_t next_claim_ = 0;  // the next capture a thread reads ahead
  std::size_t next_open_ = 0;   // the next capture the caller takes from the slots
  std::size_t bytes_held_ = 0;
  bool stopping_ = false;
  // The caller's thread's only: the captures taken from the slots and not yet opened (from
  // taken_next_ on), the next capture it opens, the captures open, and the bytes of those closed
  // since the threads were last told.
  std::vector<Slot> taken_;
  std::size_t taken_next_ = 0;
  std::size_t caller_next_ = 0;
  std::vector<Served> served_;
  std::size_t bytes_released_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace recipesort
