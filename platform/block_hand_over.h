// Blocks of output on their way from the thread that writes them to threads that read them, one
// stream per output, and the bounded pool of buffers they travel in: a writer that finds every
// buffer on the way waits until a reader gives one back, so that the memory held stays the same
// however much is written. The writer's bytes are copied into a buffer of the pool: its own
// buffer stays in its cache, which made whole runs 6 to 8% faster than handing that buffer
// itself over and going on with a pool buffer (paired runs, medians of 31).
#pragma once

#include <sys/types.h>

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace recipesort {

class BlockHandOver {
 public:
  static constexpr std::size_t kStreams = 8;

  // The pool's buffers hold `buffer_size` bytes; at most `blocks_on_the_way` blocks are handed
  // over and not yet given back.
  BlockHandOver(std::size_t buffer_size, std::size_t blocks_on_the_way);
  BlockHandOver(const BlockHandOver&) = delete;
  BlockHandOver& operator=(const BlockHandOver&) = delete;

  // The writer's side: queues a copy of `bytes` on `stream`, in a buffer of the pool when they
  // fit (in one of their own when not). Waits while the pool is used up; false (nothing queued)
  // once the stream was dropped or everything stopped, or when a termination signal is pending.
  bool Hand(std::size_t stream, std::string_view bytes);
  // Nothing more comes on `stream`: its reader reads to the end. Abandon: its reads fail.
  void End(std::size_t stream);
  void Abandon(std::size_t stream);

  // The reader's side: copies up to `size` of the stream's next bytes to `bytes`, waiting for
  // them; 0 at its end, -1 once it was abandoned or everything stopped.
  ssize_t Read(std::size_t stream, char* bytes, std::size_t size);
  // The reader reads no more: its blocks go back to the pool, and blocks handed to it later
  // are refused.
  void Drop(std::size_t stream);

  // Every wait ends, every read fails, every hand is refused from now on.
  void Stop();

 private:
  // A buffer of `capacity` bytes whose first `size` are output.
  struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::size_t capacity = 0;
  };
  struct Stream {
    std::deque<Block> blocks;
    std::size_t taken = 0;  // bytes of the front block already read
    bool ended = false;
    bool failed = false;  // abandoned, or dropped by its reader
    // The reader waits for this stream alone, and is woken only when it waits.
    std::condition_variable ready;
    bool reader_waiting = false;
  };
  // Wakes the reader of `stream` when it waits. The lock is held.
  static void WakeReader(Stream& stream);
  // Waits, with the lock held, until a block may be handed to `stream`; false when it may not.
  bool WaitForRoom(std::unique_lock<std::mutex>& lock, const Stream& stream);
  // An empty buffer for `size` bytes: of the pool's size, from the free ones or new, or one of
  // its own for more. The lock is held.
  Block EmptyBuffer(std::size_t size);
  // Gives a block back to the pool. The lock is held.
  void GiveBack(Block block);

  const std::size_t buffer_size_;
  const std::size_t most_on_the_way_;
  std::mutex mutex_;
  std::condition_variable room_;  // a block was given back, or everything stopped
  bool writer_waiting_ = false;
  std::array<Stream, kStreams> streams_;
  std::vector<Block> free_;
  std::size_t on_the_way_ = 0;
  bool stopped_ = false;
};

}  // namespace recipesort
