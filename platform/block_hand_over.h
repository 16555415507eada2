// Blocks of output on their way from the thread that writes them to threads that read them, one
// stream per output. A block is handed over by where it lies in the file it was written to: the
// reader reads it back from that file, which holds it in the page cache, so the writer copies
// nothing and never waits for a reader. Copying each block into a pool of buffers instead made
// the sorting pass of a 50 MB archive 7% slower (41.8 against 38.9 ms, medians of 12 pairs).
#pragma once

#include <sys/types.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace recipesort {

class BlockHandOver {
 public:
  static constexpr std::size_t kStreams = 8;

  BlockHandOver() = default;
  BlockHandOver(const BlockHandOver&) = delete;
  BlockHandOver& operator=(const BlockHandOver&) = delete;

  // The writer's side: the next `size` bytes of the stream's file are written. False (nothing
  // handed over) once the stream was dropped or everything stopped, or when a termination
  // signal is pending.
  bool Hand(std::size_t stream, std::size_t size);
  // Nothing more comes on `stream`: its reader reads to the end. Abandon: its reads fail.
  void End(std::size_t stream);
  void Abandon(std::size_t stream);

  // The reader's side: waits until the stream's file holds bytes handed over past `offset`, and
  // gives how many; 0 at its end, -1 once it was abandoned or everything stopped.
  off_t Await(std::size_t stream, off_t offset);
  // The reader reads no more: blocks handed to it later are refused.
  void Drop(std::size_t stream);

  // Every wait ends, every read fails, every hand is refused from now on.
  void Stop();

 private:
  struct Stream {
    off_t handed = 0;  // bytes of the file handed over
    bool ended = false;
    bool failed = false;  // abandoned, or dropped by its reader
    // The reader waits for this stream alone, and is woken only when it waits.
    std::condition_variable ready;
    bool reader_waiting = false;
  };
  // Wakes the reader of `stream` when it waits. The lock is held.
  static void WakeReader(Stream& stream);

  std::mutex mutex_;
  std::array<Stream, kStreams> streams_;
  bool stopped_ = false;
};

}  // namespace recipesort
