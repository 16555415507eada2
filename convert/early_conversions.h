// The early conversions: while the sorting pass writes a sorted file, a thread of its converter
// converts the blocks it writes into a hidden file of its own, reading each block back from the
// sorted file (through a descriptor of its own, opened on the file's first block) as soon as it
// is told that the block is written. The conversion pass then adopts that file in place of
// converting the sorted file again, when the early conversion converted the very file it opens
// with the very settings it reads; in every other case it converts as it always did. Nothing an
// early conversion meets (a failure, a signal, memory running out, a full disk) is more than a
// reason to give it up. Measured on a 50 MB archive: the conversion pass takes 4 ms instead of
// 34 ms, the sorting pass 4 ms more (40 against 36 ms, medians of 12 runs).
#pragma once

#include <sys/stat.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "common/recipe_files.h"
#include "common/settings.h"
#include "convert/converters.h"
#include "platform/block_hand_over.h"
#include "platform/channels.h"
#include "platform/output_tap.h"

namespace recipesort {

class EarlyConversions final : public OutputTaps {
 public:
  // Taps the sorted files that `files` opens for writing from now on. The converter threads
  // reach the files through `thread_files`, which must answer several threads at once.
  EarlyConversions(ChannelTable& files, FileSystem& thread_files);
  // Every thread stopped and joined, every hidden file removed, the taps taken off.
  ~EarlyConversions();
  EarlyConversions(const EarlyConversions&) = delete;
  EarlyConversions& operator=(const EarlyConversions&) = delete;

  // The sorting pass has opened its outputs: nothing opened later is tapped.
  void EndSorting() { accepting_ = false; }

  OutputTap* TapFor(std::string_view name) override;
  // Gives up every early conversion that is not adopted yet.
  bool FreeSpace() override;

  // The early conversion of `file` for the conversion pass, once its thread has ended: its
  // hidden file and record count, when it converted all of `sorted` (the fstat of the sorted
  // file as the conversion pass opened it) with `style`. Otherwise none, and its file is gone.
  struct Output {
    std::string path;
    std::int64_t record_count = 0;
  };
  std::optional<Output> Take(SortedFile file, const CaseStyle& style, const struct stat& sorted);
  // Removes the file of an output that Take gave and that could not be adopted.
  void Discard(SortedFile file);
  // Stops every thread, joins it and removes every hidden file not adopted. Quiet; safe to
  // repeat.
  void GiveUpAll() noexcept;

 private:
  // One sorted file's tap, its converter thread and what the thread found.
  struct Slot final : OutputTap {
    void Written(std::string_view bytes, bool last) override;
    void Ended(const struct stat& written) override;
    void Abandoned() override;
    // Opens the sorted file for reading back and starts the thread; false when either failed.
    bool Start();
    // Nothing more is handed over: the thread's reads fail, and it gives up.
    void StopHanding();
    // The converter, on the thread: its result, or none when it gave up.
    void Convert() noexcept;

    EarlyConversions* owner = nullptr;
    SortedFile file = SortedFile::kPlattero;
    enum class Stage {
      kUntapped,
      kWaiting,  // tapped, and no block has come yet
      kHanding,  // the thread runs and receives the blocks
      kStopped,  // nothing more goes to a thread
    };
    Stage stage = Stage::kUntapped;
    bool started = false;  // a thread ran, and may have left a file
    std::thread thread;
    // The sorted file, open for the thread to read back; -1 when not open.
    int source = -1;
    struct stat source_info {};
    // Written on the thread, read after the join.
    std::optional<ConverterResult> result;
    // The sorted file as the sorting pass closed it.
    std::optional<struct stat> written;
  };
  Slot& SlotOf(SortedFile file) { return slots_[static_cast<std::size_t>(file)]; }
  // Joins the slot's thread and closes the descriptor it read from.
  void Join(Slot& slot) noexcept;
  void RemoveFileOf(Slot& slot) noexcept;

  ChannelTable& files_;
  FileSystem& thread_files_;
  BlockHandOver hand_over_;
  std::array<Slot, kSortBins.size()> slots_;
  bool accepting_ = true;
  bool given_up_ = false;
};

}  // namespace recipesort
