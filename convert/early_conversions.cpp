// The early conversions: a tap per sorted file that starts its converter's thread on the file's
// first full block and from then on hands it a copy of every block, the threads themselves, and
// what the conversion pass asks of them.
#include "convert/early_conversions.h"

#include <fcntl.h>

#include <utility>

#include "platform/block_stream_files.h"
#include "platform/ending.h"
#include "platform/pending_outputs.h"
#include "platform/signals.h"

namespace recipesort {
namespace {

// Ends an early conversion: thrown by the ending of a converter thread, caught by the thread.
struct EarlyConversionGivenUp {};

// The ending of a converter thread: a failure or a pending signal gives its conversion up.
class ThreadEnding final : public Ending {
 public:
  [[noreturn]] void FatalStop(Failure /*failure*/) override { throw EarlyConversionGivenUp{}; }
  void PollSignals() override {
    if (PendingSignal() != 0) throw EarlyConversionGivenUp{};
  }
};

ConverterResult (*ConverterOf(SortedFile file))(ConverterHost&) {
  for (const ConverterEntry& entry : kConverterOrder) {
    if (entry.sorted_file == file) return entry.run;
  }
  return nullptr;
}

bool SameIdentity(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino && one.st_size == other.st_size &&
         one.st_mtim.tv_sec == other.st_mtim.tv_sec && one.st_mtim.tv_nsec == other.st_mtim.tv_nsec;
}

}  // namespace

EarlyConversions::EarlyConversions(ChannelTable& files, FileSystem& thread_files)
    : files_(files), thread_files_(thread_files) {
  for (std::size_t index = 0; index < slots_.size(); ++index) {
    slots_[index].owner = this;
    slots_[index].file = kSortBins[index].file;
  }
  files_.SetOutputTaps(this);
}

EarlyConversions::~EarlyConversions() {
  files_.SetOutputTaps(nullptr);
  GiveUpAll();
}

OutputTap* EarlyConversions::TapFor(std::string_view name) {
  if (!accepting_ || given_up_) return nullptr;
  for (Slot& slot : slots_) {
    const SortBin& bin = BinOf(slot.file);
    if (bin.name != name || bin.early_file.empty()) continue;
    // A sorted file opened a second time is converted by the conversion pass alone.
    if (slot.stage != Slot::Stage::kUntapped) {
      slot.StopHanding();
      return nullptr;
    }
    slot.stage = Slot::Stage::kWaiting;
    return &slot;
  }
  return nullptr;
}

bool EarlyConversions::FreeSpace() {
  if (given_up_) return false;
  bool any = false;
  for (const Slot& slot : slots_) any = any || slot.started;
  GiveUpAll();
  return any;
}

std::optional<EarlyConversions::Output> EarlyConversions::Take(SortedFile file,
                                                               const CaseStyle& style,
                                                               const struct stat& sorted) {
  Slot& slot = SlotOf(file);
  Join(slot);
  // The thread read back the very file that the sorting pass wrote and the conversion pass opens.
  if (!slot.result || !slot.written || slot.result->style != style ||
      !SameIdentity(slot.source_info, *slot.written) || !SameFile(*slot.written, sorted)) {
    RemoveFileOf(slot);
    return std::nullopt;
  }
  Output output{std::string(BinOf(file).early_file), slot.result->record_count};
  slot.result.reset();
  return output;
}

void EarlyConversions::Discard(SortedFile file) {
  RemoveFileOf(SlotOf(file));
}

void EarlyConversions::GiveUpAll() noexcept {
  given_up_ = true;
  accepting_ = false;
  hand_over_.Stop();
  for (Slot& slot : slots_) {
    Join(slot);
    RemoveFileOf(slot);
    slot.stage = Slot::Stage::kStopped;
  }
}

void EarlyConversions::Join(Slot& slot) noexcept {
  if (slot.thread.joinable()) slot.thread.join();
  if (slot.source >= 0) thread_files_.Close(std::exchange(slot.source, -1));
}

void EarlyConversions::RemoveFileOf(Slot& slot) noexcept {
  if (!slot.started) return;
  slot.result.reset();
  files_.System().Unlink(std::string(BinOf(slot.file).early_file));
}

void EarlyConversions::Slot::Written(std::string_view bytes, bool last) {
  // A sorted file written out in one go as it closes is converted as fast by the conversion
  // pass as by a thread started for it: only a larger one starts a thread.
  if (stage == Stage::kWaiting) stage = !last && Start() ? Stage::kHanding : Stage::kStopped;
  if (stage != Stage::kHanding) return;
  try {
    if (owner->hand_over_.Hand(static_cast<std::size_t>(file), bytes.size())) return;
  } catch (...) {
    // Memory for the block ran out: only this early conversion is given up.
  }
  StopHanding();
}

void EarlyConversions::Slot::Ended(const struct stat& written_file) {
  written = written_file;
  if (stage == Stage::kHanding) owner->hand_over_.End(static_cast<std::size_t>(file));
}

void EarlyConversions::Slot::Abandoned() {
  written.reset();
  StopHanding();
}

void EarlyConversions::Slot::StopHanding() {
  if (stage == Stage::kHanding) owner->hand_over_.Abandon(static_cast<std::size_t>(file));
  stage = Stage::kStopped;
}

bool EarlyConversions::Slot::Start() {
  if (owner->given_up_) return false;
  FileSystem& system = owner->thread_files_;
  try {
    source = system.Open(NewFileNameFor(BinOf(file).name), O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (source >= 0 && system.DescriptorStatus(source, source_info) == 0)
      thread = StartThreadWithoutSignals([this] { Convert(); });
  } catch (...) {
    // No thread, or no memory for one.
  }
  if (!thread.joinable()) {
    if (source >= 0) system.Close(std::exchange(source, -1));
    return false;
  }
  started = true;
  return true;
}

void EarlyConversions::Slot::Convert() noexcept {
  const auto stream = static_cast<std::size_t>(file);
  try {
    ThreadEnding ending;
    const SortBin& bin = BinOf(file);
    BlockStreamFiles system(owner->hand_over_, stream, std::string(bin.name), source,
                            owner->thread_files_);
    ChannelTable table(ending, kDefaultReadBufferSize, kDefaultWriteBufferSize, system);
    ConverterHost host{table, nullptr, nullptr, nullptr, nullptr, bin.early_file};
    const ConverterResult converted = ConverterOf(file)(host);
    table.CommitOutputs();
    result = converted;
  } catch (...) {
    // A failure, a signal, memory running out: the conversion pass converts this file itself.
  }
  owner->hand_over_.Drop(stream);
}

}  // namespace recipesort
