// One file open on a channel: what the table knows of it, its reading state and its buffered
// output. Shared by the table (channels.cpp), the reader (channel_reading.cpp) and the writer
// (channel_writing.cpp) of the platform library; nothing else includes it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/append_journal.h"
#include "platform/channels.h"
#include "platform/failure.h"
#include "platform/file_system.h"
#include "platform/line_scan.h"
#include "platform/output_tap.h"
#include "platform/output_writer.h"
#include "platform/read_window.h"
#include "platform/signals.h"

namespace recipesort {

enum class Mode { kReading, kWriting, kAppending };

// The failure of a name that cannot reach the system at all: empty, or holding a byte 0.
inline std::optional<Failure> NameFault(std::string_view name) {
  if (name.empty()) return Failure::kBadFileNameOrNumber;
  if (name.find(line_scan::kNul) != std::string_view::npos) return Failure::kBadFileName;
  return std::nullopt;
}

struct ChannelTable::OpenFile : ReadWindow {
  OpenFile() = default;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (in_flight) writer->Await(handed);  // the descriptor stays open until it is written
    if (tap != nullptr) tap->Abandoned();
    if (descriptor >= 0) system->Close(descriptor);
  }

  // The steps before the first bytes reach a file appended to: the journal on disk, the cut,
  // the line end still due. 0 or the errno of the failure.
  int PrepareFirstWrite() {
    if (journal != nullptr && !journal->Begun()) {
      if (const int error = journal->Begin(append_start); error != 0) return error;
    }
    if (cut_pending) {
      if (system->Truncate(descriptor, cut_length) != 0) return errno;
      cut_pending = false;
    }
    if (line_end_due) {
      if (const int error = system->WriteAll(descriptor, kLineEnd, keyboard); error != 0)
        return error;
      line_end_due = false;
      written_end += static_cast<off_t>(kLineEnd.size());
    }
    return 0;
  }
  // Writes `bytes`, which end at a recipe's or record's end, after the first-write steps. 0 or
  // the errno.
  int WriteToFile(std::string_view bytes) {
    if (const int error = PrepareFirstWrite(); error != 0) return error;
    return SettleWrite(system->WriteAll(descriptor, bytes, keyboard), bytes);
  }
  // What a write of `bytes` from written_end that ended with `error` comes to: one that found
  // no space, while the taps hold files of their own, is tried once more after they have given
  // them up, from where it began. 0 or the errno.
  int SettleWrite(int error, std::string_view bytes) {
    if ((error == ENOSPC || error == EDQUOT) && space != nullptr && space->FreeSpace()) {
      if (system->Truncate(descriptor, written_end) != 0 ||
          system->Seek(descriptor, written_end, SEEK_SET) < 0)
        return error;
      error = system->WriteAll(descriptor, bytes, keyboard);
    }
    if (error == 0) written_end += static_cast<off_t>(bytes.size());
    return error;
  }
  // Writing behind: hands the full buffer to the writer thread and goes on with `spare`, which
  // holds output_capacity bytes, once the block handed over before is written (its failure is
  // this call's). 0 or the errno.
  int HandOver() {
    if (const int error = AwaitHanded(); error != 0) return error;
    if (output_size == 0) return 0;
    if (const int error = PrepareFirstWrite(); error != 0) return error;
    handed.descriptor = descriptor;
    handed.bytes = std::string_view(output.get(), output_size);
    task = work != nullptr ? work->TaskForBlock() : nullptr;
    handed.task = task.get();
    writer->Hand(handed);
    in_flight = true;
    std::swap(output, spare);
    output_size = 0;
    return 0;
  }
  // Waits for the block handed over, if there is one, and settles its write as WriteToFile
  // does; the tap hears of it only now, when its bytes are in the file. 0 or the errno.
  int AwaitHanded() {
    if (!in_flight) return 0;
    in_flight = false;
    const int error = SettleWrite(writer->Await(handed), handed.bytes);
    if (error == 0 && tap != nullptr) tap->Written(handed.bytes, false);
    std::unique_ptr<BlockTask> done = std::move(task);
    if (error == 0 && work != nullptr && done != nullptr) work->BlockDone(std::move(done));
    return error;
  }
  // Writes a piece larger than the buffer; the tap sees it. 0 or the errno.
  int WriteOut(std::string_view bytes) {
    int error = AwaitHanded();
    if (error == 0) error = WriteToFile(bytes);
    if (error == 0 && tap != nullptr) tap->Written(bytes, false);
    return error;
  }
  // Writes out the buffered output (`last`: as the file closes); the tap sees it. 0 or the
  // errno.
  int Flush(bool last = false) {
    const std::string_view bytes(output.get(), output_size);
    output_size = 0;
    if (bytes.empty()) return 0;
    const int error = WriteToFile(bytes);
    if (error == 0 && tap != nullptr) tap->Written(bytes, last);
    return error;
  }
  // Writes out what is buffered and closes the descriptor; 0 or the errno of the first failure.
  // The tap hears the end with the file as written.
  int Close() {
    work = nullptr;  // a task that ends as the file closes is of no use to anyone
    int error = AwaitHanded();
    if (error == 0 && mode != Mode::kReading) error = Flush(true);
    if (tap != nullptr) {
      struct stat written {};
      OutputTap* const ended = std::exchange(tap, nullptr);
      if (error == 0 && system->DescriptorStatus(descriptor, written) == 0) {
        ended->Ended(written);
      } else {
        ended->Abandoned();
      }
    }
    const int closed = system->Close(descriptor);
    descriptor = -1;
    if (error == 0 && closed != 0 && mode != Mode::kReading) error = errno;
    return error;
  }

  FileSystem* system = nullptr;       // where the descriptor belongs
  KeyboardWatch* keyboard = nullptr;  // watched while a write waits, or none
  Mode mode = Mode::kReading;
  int descriptor = -1;
  std::string name;  // as opened, for the message when it fails
  dev_t device = 0;
  ino_t inode = 0;
  bool regular = false;
  off_t size = 0;  // at open
  // Bytes read from the system so far: those before `begin` have been taken.
  std::size_t bytes_read = 0;

  // A line that ReadLineView could not hand out from the buffer, gathered in pieces.
  std::string pieced_line;
  // The line read last was cut after its head: its rest has not been taken yet.
  bool rest_unread = false;
  Channel channel = 0;

  // Writing: output[0, output_size) holds whole recipes or records not yet written out, in a
  // buffer of output_capacity bytes (none before the first piece).
  std::unique_ptr<char[]> output;
  std::size_t output_size = 0;
  std::size_t output_capacity = 0;
  // Appending: the file is cut to cut_length, where its SUB was, before its first output reaches
  // it, and a CR LF goes first when its last line has none.
  bool cut_pending = false;
  off_t cut_length = 0;
  bool line_end_due = false;
  // Appending in place: the journal to have on disk before the file changes, and what it records.
  AppendJournal* journal = nullptr;
  AppendStart append_start;
  // Writing: where the next write goes, the end of what has been written.
  off_t written_end = 0;
  // Writing: the tap that receives what is written out, and where space is freed for a retry.
  OutputTap* tap = nullptr;
  OutputTaps* space = nullptr;
  // Writing behind (ChannelTable::WriteBehind): the writer thread, the block handed to it while
  // `in_flight`, and the second buffer, which holds that block or is the next one to fill; the
  // block's task, given by `work`, which hears when it is done.
  OutputWriter* writer = nullptr;
  BlockWork* work = nullptr;
  std::unique_ptr<BlockTask> task;
  WriteJob handed;
  bool in_flight = false;
  std::unique_ptr<char[]> spare;
};

}  // namespace recipesort
