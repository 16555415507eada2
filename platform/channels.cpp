// The table of numbered text files over POSIX descriptors: the channels' slots, the identity of
// each open file (device and inode), the letter-case fallback of names, closing, and the one
// way out when a file operation fails. Reading is in channel_reading.cpp, writing in
// channel_writing.cpp.
#include "platform/channels.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

#include "platform/existing_name.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/open_file.h"

namespace recipesort {
namespace {}  // namespace

// Both buffer sizes are raised to at least 1, so a size of 0 still gives a buffer that can hold a
// byte. The slot array has kLastChannel + 1 entries, so that a channel number is its own index.
ChannelTable::ChannelTable(Ending& ending, std::size_t read_buffer_size,
                           std::size_t write_buffer_size, FileSystem& system,
                           KeyboardWatch* keyboard)
    : ending_(ending),
      system_(system),
      keyboard_(keyboard),
      read_buffer_size_(std::max<std::size_t>(read_buffer_size, 1)),
      write_buffer_size_(std::max<std::size_t>(write_buffer_size, 1)),
      pending_(system),
      files_(std::make_unique<std::unique_ptr<OpenFile>[]>(kLastChannel + 1)) {}

// Outputs that were not committed by now are given up, not completed: a caller that wants them
// must commit first.
ChannelTable::~ChannelTable() {
  AbandonOutputs();
}

void ChannelTable::CloseAll() {
  // SetSlot lowers highest_open_ while this loop runs. With channels 2 and 5 open, closing 2
  // leaves the bound at 5, and closing 5 drops it below kFirstChannel, which ends the loop.
  for (Channel channel = kFirstChannel; channel <= highest_open_; ++channel) {
    std::unique_ptr<OpenFile>& slot = files_[static_cast<std::size_t>(channel)];
    if (slot == nullptr) continue;
    const int error = slot->Close();
    // The name is moved out and the slot emptied before the error is reported: SetSlot destroys
    // the OpenFile, and the failure path closes whatever is still in a slot.
    const std::string name = std::move(slot->name);
    SetSlot(channel, nullptr);
    if (error != 0) FailWithErrno(error, name);
  }
}

// Close errors are dropped here because Fail itself comes through this method by way of
// AbandonOutputs; reporting one would start a second failure inside the first.
void ChannelTable::CloseAllQuietly() {
  for (Channel channel = kFirstChannel; channel <= highest_open_; ++channel) {
    std::unique_ptr<OpenFile>& slot = files_[static_cast<std::size_t>(channel)];
    if (slot == nullptr) continue;
    slot->Close();
    SetSlot(channel, nullptr);
  }
}

void ChannelTable::RemoveWhenCommitted(std::string_view name) {
  if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault, 0, name);
  pending_.Remove(name);
}

// Closes the writing channels of the named files, then commits those names; other channels stay
// open. The close comes first because it writes out what is still buffered.
void ChannelTable::CommitOutputs(std::span<const std::string_view> names) {
  for (Channel channel = kFirstChannel; channel <= highest_open_; ++channel) {
    std::unique_ptr<OpenFile>& slot = files_[static_cast<std::size_t>(channel)];
    // Names are compared as text, so a channel opened as "./a.txt" is not matched by "a.txt". A
    // channel open for reading is passed over even when its name is listed.
    if (slot == nullptr || slot->mode == Mode::kReading ||
        std::find(names.begin(), names.end(), slot->name) == names.end())
      continue;
    const int error = slot->Close();
    const std::string name = std::move(slot->name);
    SetSlot(channel, nullptr);
    if (error != 0) FailWithErrno(error, name);
  }
  if (const std::optional<CommitFailure> failure = pending_.Commit(names))
    FailWithErrno(failure->error_number, failure->file);
}

void ChannelTable::CommitOutputs() {
  CloseAll();
  if (const std::optional<CommitFailure> failure = pending_.CommitAll())
    FailWithErrno(failure->error_number, failure->file);
}

// The order matters. Taps are detached before the files close; the files close while the writer
// thread still exists, since each may hold a plain pointer to it; and the pending changes are
// given up last, when no channel has a descriptor on them.
void ChannelTable::AbandonOutputs() {
  SetOutputTaps(nullptr);
  CloseAllQuietly();
  writer_.reset();  // nothing is handed over now: joined
  pending_.Abandon();
}

// For each name, a leftover new file is removed and then an interrupted append is rolled back.
// Only names that were rolled back are returned. A failure stops the run with the earlier names
// already recovered.
std::vector<ChannelTable::RolledBackFile> ChannelTable::RecoverOutputs(
    std::span<const std::string_view> names) {
  std::vector<RolledBackFile> rolled_back;
  for (const std::string_view name : names) {
    if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault, 0, name);
    const std::string new_name = NewFileNameFor(name);
    struct stat info {};
    // Only a regular file is taken for one the run left; anything else stops the open later.
    if (system_.LinkStatus(new_name, info) == 0 && S_ISREG(info.st_mode) &&
        system_.Unlink(new_name) != 0)
      Fail(FailureFromErrno(errno), errno, new_name);
    if (const RollBack back = AppendJournal::RecoverFile(system_, name); back.rolled_back)
      rolled_back.push_back(RolledBackFile{std::string(name), back.bytes_removed});
  }
  return rolled_back;
}

// Files already open lose their tap and get none from the new set, because only OpenForWriting
// asks for one; they do take the new `space`.
void ChannelTable::SetOutputTaps(OutputTaps* taps) {
  for (Channel channel = kFirstChannel; channel <= highest_open_; ++channel) {
    OpenFile* const file = files_[static_cast<std::size_t>(channel)].get();
    if (file == nullptr) continue;
    // The pointer is cleared before Abandoned is called, so the file no longer refers to the tap
    // during that call.
    if (file->tap != nullptr) std::exchange(file->tap, nullptr)->Abandoned();
    file->space = taps;
  }
  taps_ = taps;
}

// Empty both for a channel that is not open and for a failed status call. On a writing channel,
// st_size does not count bytes still waiting in the output buffer.
std::optional<struct stat> ChannelTable::StatusOf(Channel channel) const {
  if (!IsOpen(channel)) return std::nullopt;
  struct stat info {};
  if (system_.DescriptorStatus(files_[static_cast<std::size_t>(channel)]->descriptor, info) != 0)
    return std::nullopt;
  return info;
}

// Removes at once, unlike RemoveWhenCommitted. Names that are missing or are not regular files are
// passed over.
void ChannelTable::RemoveLeftovers(std::span<const std::string_view> names) {
  for (const std::string_view name : names) {
    const std::string path(name);
    struct stat info {};
    if (system_.LinkStatus(path, info) == 0 && S_ISREG(info.st_mode) && system_.Unlink(path) != 0)
      Fail(FailureFromErrno(errno), errno, path);
  }
}

// The range is tested before the array is indexed, so any channel number may be passed.
bool ChannelTable::IsOpen(Channel channel) const {
  return channel >= kFirstChannel && channel <= kLastChannel &&
         files_[static_cast<std::size_t>(channel)] != nullptr;
}

// Compares device and inode rather than text, so another spelling or a hard link counts as the
// same file. A name whose status cannot be read counts as different.
bool ChannelTable::IsSameFile(Channel channel, std::string_view name) const {
  if (!IsOpen(channel)) return false;
  const OpenFile& file = *files_[static_cast<std::size_t>(channel)];
  struct stat info {};
  if (system_.Status(std::string(name), info) != 0) return false;
  return info.st_dev == file.device && info.st_ino == file.inode;
}

// Finds clashes before the outputs are opened. If A and B are hard links to one file, A is
// recorded in `seen` and B is then refused, with A given as the other file.
void ChannelTable::CheckOutputs(Channel input, std::span<const std::string_view> names) {
  struct Seen {
    std::string_view name;
    dev_t device;
    ino_t inode;
  };
  std::vector<Seen> seen;
  for (const std::string_view name : names) {
    if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault, 0, name);
    if (IsSameFile(input, name)) Fail(Failure::kFileAlreadyOpen, 0, FileName(input));
    struct stat info {};
    // A name that cannot be looked up has no identity to compare. CheckOutputFile reports errors
    // other than a missing file when the output is opened.
    if (system_.LinkStatus(std::string(name), info) != 0) continue;
    if (!S_ISREG(info.st_mode))
      RefuseOutput(Failure::kPathFileAccessError, name, OutputFault::kNotRegular);
    for (const Seen& other : seen) {
      if (other.device == info.st_dev && other.inode == info.st_ino)
        RefuseOutput(Failure::kFileAlreadyOpen, name, OutputFault::kSameFile, other.name);
    }
    seen.push_back(Seen{name, info.st_dev, info.st_ino});
  }
}

// Two looks are needed: the first follows a symbolic link and so finds a capture behind it, the
// second sees the link itself and refuses it, even when it points nowhere.
void ChannelTable::CheckOutputNameAmong(const Captures& captures, std::string_view name) {
  struct stat info {};
  if (system_.Status(std::string(name), info) == 0) {
    for (const Capture capture : captures) {
      if (capture.device == info.st_dev && capture.inode == info.st_ino)
        Fail(Failure::kFileAlreadyOpen, 0, capture.name);
    }
  }
  if (system_.LinkStatus(std::string(name), info) == 0 && S_ISLNK(info.st_mode))
    Fail(Failure::kPathFileAccessError, 0, name);
}

// The view points into the OpenFile and is good only until the slot is emptied or replaced.
std::string_view ChannelTable::FileName(Channel channel) const {
  return IsOpen(channel) ? std::string_view(files_[static_cast<std::size_t>(channel)]->name)
                         : std::string_view();
}

void ChannelTable::Fail(Failure failure, int error_number, std::string_view file) {
  // The name is copied before the channels are closed, because `file` is often a view of an open
  // file's own name.
  failure_cause_ = FailureCause{error_number, std::string(file)};
  Fail(failure);
}

void ChannelTable::Stop(Failure failure, FailureCause cause) {
  failure_cause_ = std::move(cause);
  Fail(failure);
}

void ChannelTable::FailPastEnd(const OpenFile& file) {
  FailureCause cause{0, file.name};
  // With `begin` equal to `end`, 0 bytes read marks the file as empty, while 120 bytes read does
  // not.
  if (file.bytes_read == file.end - file.begin) cause.content = ContentFault::kEmpty;
  Stop(Failure::kInputPastEndOfFile, std::move(cause));
}

// The table's failures end here. Outputs are abandoned first, as control does not return from
// FatalStop. Callers depend on that: ExistingName has no return after its last Fail.
void ChannelTable::Fail(Failure failure) {
  AbandonOutputs();
  ending_.FatalStop(failure);
  std::abort();  // FatalStop never returns; the compiler cannot see that through the call
}

void ChannelTable::FailWithErrno(int error_number, std::string_view file) {
  // A write that waited for a reader was given up for a termination signal: end by the signal.
  if (error_number == EINTR) NoticeSignal();
  Fail(FailureFromErrno(error_number), error_number, file);
}

void ChannelTable::SetSlot(Channel channel, std::unique_ptr<OpenFile> file) {
  const auto index = static_cast<std::size_t>(channel);
  if (file != nullptr) file->channel = channel;
  // The window is changed before the old file is destroyed, so it does not point at a freed file.
  // Only reading channels have one.
  windows_[index] = file != nullptr && file->mode == Mode::kReading ? file.get() : nullptr;
  if (OpenFile* const old = files_[index].get(); old != nullptr) KeepBlocksOf(*old);
  files_[index] = std::move(file);
  if (files_[index] != nullptr) {
    highest_open_ = std::max(highest_open_, channel);
  } else {
    while (highest_open_ >= kFirstChannel && !IsOpen(highest_open_)) --highest_open_;
  }
}

// Saves full-size buffers for OutputBuffer to hand out again. While a block is in flight the
// writer thread may still be using it, so neither is kept.
void ChannelTable::KeepBlocksOf(OpenFile& file) noexcept {
  if (file.writer == nullptr || file.in_flight) return;
  for (std::unique_ptr<char[]>* const block : {&file.output, &file.spare}) {
    // The spare is allocated at full size, but `output` may still be the small first buffer, which
    // OutputBuffer must not hand out as a full one.
    const bool full_size = block == &file.spare || file.output_capacity == write_buffer_size_;
    if (*block != nullptr && full_size && kept_block_count_ < kept_blocks_.size())
      kept_blocks_[kept_block_count_++] = std::move(*block);
  }
}

void ChannelTable::NoticeSignal() {
  if (PendingSignal() != 0) ending_.PollSignals();
}

ChannelTable::OpenFile& ChannelTable::ReadingFile(Channel channel) {
  if (!IsOpen(channel)) Fail(Failure::kBadFileNameOrNumber);
  OpenFile& file = *files_[static_cast<std::size_t>(channel)];
  if (file.mode != Mode::kReading) Fail(Failure::kBadFileNameOrNumber);
  return file;
}

// Accepts writing and appending alike, since only kReading is refused. The reference lasts until
// the slot changes.
ChannelTable::OpenFile& ChannelTable::WritingFile(Channel channel) {
  if (!IsOpen(channel)) Fail(Failure::kBadFileNameOrNumber);
  OpenFile& file = *files_[static_cast<std::size_t>(channel)];
  if (file.mode == Mode::kReading) Fail(Failure::kBadFileNameOrNumber);
  return file;
}

void ChannelTable::CheckChannelFree(Channel channel) {
  // The range needs its own test, because IsOpen also answers false for a number outside it.
  if (channel < kFirstChannel || channel > kLastChannel) Fail(Failure::kBadFileNameOrNumber);
  if (IsOpen(channel)) Fail(Failure::kFileAlreadyOpen);
}

// Two readers may share a file; any other pairing fails. Call it before the file is put in its
// slot, or a writing file would match itself.
void ChannelTable::CheckNotOpenElsewhere(const OpenFile& file) {
  for (Channel channel = kFirstChannel; channel <= highest_open_; ++channel) {
    const std::unique_ptr<OpenFile>& other = files_[static_cast<std::size_t>(channel)];
    if (other == nullptr || other->device != file.device || other->inode != file.inode) continue;
    if (file.mode != Mode::kReading || other->mode != Mode::kReading)
      Fail(Failure::kFileAlreadyOpen, 0, other->mode == Mode::kReading ? other->name : file.name);
  }
}

std::string ChannelTable::ExistingName(std::string_view name) {
  if (const std::optional<Failure> fault = NameFault(name)) Fail(*fault, 0, name);
  FoundName found = FindExistingName(system_, name);
  if (found.error == 0) return std::move(found.name);
  // Running out of descriptors, in the process (EMFILE) or the whole system (ENFILE), says nothing
  // about the name, so it is reported separately.
  if (found.error == EMFILE || found.error == ENFILE)
    Fail(Failure::kTooManyFiles, found.error, name);
  Fail(FailureFromOpenErrno(found.error, name), found.error, name);
}

// Identity and size come from the descriptor, not the name, so they belong to the file really
// opened. The caller must set `mode` before SetSlot, which reads it.
std::unique_ptr<ChannelTable::OpenFile> ChannelTable::Describe(int descriptor, bool for_reading) {
  auto file = std::make_unique<OpenFile>();
  file->system = &system_;
  file->keyboard = keyboard_;
  file->space = taps_;
  file->descriptor = descriptor;
  struct stat info {};
  if (system_.DescriptorStatus(descriptor, info) != 0) Fail(FailureFromErrno(errno));
  if (for_reading && !S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode))
    Fail(Failure::kPathFileAccessError);
  file->device = info.st_dev;
  file->inode = info.st_ino;
  file->regular = S_ISREG(info.st_mode);
  file->size = info.st_size;
  return file;
}

}  // namespace recipesort
