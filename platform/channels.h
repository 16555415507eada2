// Numbered text files: open for reading, writing or appending; line reading with the look-ahead
// end test; number items; line writing; closing all at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/capture_list.h"
#include "platform/ending.h"
#include "platform/file_system.h"
#include "platform/line_ends.h"
#include "platform/output_tap.h"
#include "platform/output_writer.h"
#include "platform/pending_outputs.h"
#include "platform/read_window.h"
#include "platform/signals.h"

namespace recipesort {

// A channel number, 1 to 255.
using Channel = int;
inline constexpr Channel kFirstChannel = 1;
inline constexpr Channel kLastChannel = 255;

// What WriteLine puts after every text.
inline constexpr std::string_view kLineEnd = "\r\n";

inline constexpr std::size_t kDefaultReadBufferSize = std::size_t{128} * 1024;
// An output buffer per open file: a few files are open at a time, and each write() of a
// buffer costs a call and a page-cache update, so larger buffers mean fewer of them.
inline constexpr std::size_t kDefaultWriteBufferSize = std::size_t{256} * 1024;

// A number item as ReadNumberItem takes it, with what it held: enough to tell an empty line from
// a word, and to name the word in a message.
struct NumberItem {
  std::int16_t value = 0;
  bool blank = true;      // nothing but blanks, tabs, LFs and byte order marks: an empty line
  bool number = false;    // its first bytes after those are digits, with an optional sign
  std::string head;       // its first bytes, at most kHeadSize of them
  bool head_cut = false;  // the item holds more than `head`
  static constexpr std::size_t kHeadSize = 24;
};

// The table of open files. Every failure ends the program through Ending::FatalStop after the
// table has closed every channel (buffered output written out).
class ChannelTable {
 public:
  // Files are those of `system`: the system's own unless a test holds them elsewhere. While a
  // file is read or waited for, `keyboard` (when there is one) is handed what was typed.
  explicit ChannelTable(Ending& ending, std::size_t read_buffer_size = kDefaultReadBufferSize,
                        std::size_t write_buffer_size = kDefaultWriteBufferSize,
                        FileSystem& system = SystemFiles(), KeyboardWatch* keyboard = nullptr);
  ~ChannelTable();  // closes every channel without reporting
  ChannelTable(const ChannelTable&) = delete;
  ChannelTable& operator=(const ChannelTable&) = delete;

  // Opens an existing regular file or FIFO at its first byte: the exact name, or else the one
  // entry of the same directory whose name differs only in letter case.
  void OpenForReading(Channel channel, std::string_view name,
                      LineEnds line_ends = LineEnds::kCarriageReturn);
  // OpenForReading for a capture of the run's list. One that a directory walk found is opened by
  // its exact name at once, without the letter-case look-up and the stat before the open (it
  // refuses a symbolic link); when that open fails or finds a file other than the one listed,
  // the usual OpenForReading decides.
  void OpenCaptureForReading(Channel channel, const Capture& capture, LineEnds line_ends);
  // Writes a new file that replaces `name` when the outputs are committed, so that it then holds
  // exactly what is written after this open; until then the file of that name, and every other
  // name of it, keeps what it held.
  void OpenForWriting(Channel channel, std::string_view name);
  // Writes after the present content; a SUB among the last 128 bytes marks where it ends, and
  // everything from there on is replaced as soon as something is written. A regular file with
  // one name is appended to in place, under its journal (append_journal.h), after a CR LF when
  // its last line has none; a missing file, and a file with other names (hard links), are
  // written as a new file (a copy) that replaces it at the commit.
  void OpenForAppending(Channel channel, std::string_view name);
  // Opening a file that is already open on another channel stops with "File already open",
  // unless both channels read it. Files are told apart by device and inode, not by name. An
  // output name that exists and is not a regular file (a symbolic link among them) stops with
  // "Path/File access error", as not a regular file.

  // For a run of many captures, before any of them is open: "File already open"
  // naming the capture whose identity, as it was listed, `name` has.
  void CheckOutputNameAmong(const Captures& captures, std::string_view name);
  // Stops, before anything is opened or emptied, when `names` cannot be the outputs while
  // `input` is read: a name that exists and is not a regular file; a name of the file open on
  // `input` (however spelt) or of the file of another of the names: "File already open".
  void CheckOutputs(Channel input, std::span<const std::string_view> names);

  // Renames into place the new files that replace `names` (closing their channels first, with
  // their output written out), and removes those of them that are to be removed.
  void CommitOutputs(std::span<const std::string_view> names);
  // Closes every channel and commits every output: the new files renamed into place, then the
  // steps joined to them, then the file appended to in place synced and its journal removed.
  void CommitOutputs();
  // Joins `step` to the outputs: committed by CommitOutputs() after the new files, abandoned by
  // AbandonOutputs. A step that goes away first is forgotten.
  void JoinOutputs(OutputStep& step) { pending_.Add(step); }
  void ForgetOutputStep(const OutputStep& step) { pending_.Forget(step); }
  // Closes every channel quietly, removes the new files not yet committed and rolls the file
  // appended to in place back: every output not committed is as the run found it. The ending
  // path's way for a run that stops early.
  void AbandonOutputs();
  // Where the outputs opened for writing from now on find their taps, and where a write that
  // finds no space has some freed (none: no taps, no retry). The taps of the outputs open now
  // hear that they are abandoned; they then write on untapped.
  void SetOutputTaps(OutputTaps* taps);
  // From now on, a file opened for writing or appending hands each full buffer to a writer
  // thread of the table's own and goes on filling a second one: the writes leave the thread
  // that fills the buffers. The thread writes through `thread_files`, which must serve several
  // threads. A write that fails there stops the run as it would have at once, at the channel's
  // next piece, full buffer or close; a tap hears of a block once it is in the file. Files
  // written to at once before, and when no thread can be started. The thread is joined when
  // the outputs are abandoned, and with the table.
  void WriteBehind(FileSystem& thread_files);
  // Written behind: each full buffer of the output open for writing on `channel` goes to the
  // writer thread with a task from `work` (none: no more tasks), which hears when each is done.
  // False, and no tasks, when the output is written at once or none is open there.
  bool GiveBlockWork(Channel channel, BlockWork* work);
  // Waits until the block of `channel` on its way to the writer thread is written, as its next
  // full buffer would: its task is then done.
  void AwaitBlockWritten(Channel channel);
  // The output of `channel` buffered and not yet on its way to the file: the last pieces
  // written, whole, when they went to the buffer.
  std::string_view BufferedOutput(Channel channel);
  // Makes the output on `channel`, which must have nothing buffered, go on after its content
  // with the bytes of the file `path`, which is gone then: a new file that nothing was written
  // to is replaced by it, else its bytes are appended, after the steps of a first write. False
  // when they could not be appended (no space, or a signal came): the output then holds what it
  // held, and `path` is still there.
  bool AdoptOutput(Channel channel, const std::string& path);
  // The fstat of the file open on `channel`, or none. Of an output written behind, the block on
  // its way may not be in it yet.
  std::optional<struct stat> StatusOf(Channel channel) const;

  // Clears up after a run that was killed: removes the new files it left for `names` and rolls
  // back any of them that it was appending to in place. The rolled-back files, with what each
  // roll-back took away.
  struct RolledBackFile {
    std::string name;
    off_t bytes_removed = 0;
  };
  std::vector<RolledBackFile> RecoverOutputs(std::span<const std::string_view> names);
  // Removes the files `names` that a killed run left, when they are regular files: hidden files
  // of the run's own, never an output.
  void RemoveLeftovers(std::span<const std::string_view> names);

  // Reads the next line into `line` (its old content is replaced; its capacity is reused). A CR
  // ends the line and takes an LF right after it along; an LF stays in the line, and so does a
  // CR right after that LF; bytes 0 are dropped; a SUB or the physical end ends the line and
  // the content. With nothing left: "Input past end of file".
  void ReadLine(Channel channel, std::string& line);
  std::string ReadLine(Channel channel);
  // ReadLine without the copy: the line as a view, valid until the next read of a line or a
  // number item on the same channel, or its close (AtEndOfFile leaves it valid). Usually it
  // points into the read buffer; a line that crosses a refill or holds bytes 0 is gathered in a
  // string of the channel's own.
  //
  // With `head` given, a line longer than that may come cut after its first `head` bytes or
  // more, so that a line read only to be looked at costs no memory of its length: the rest of
  // it stays unread until TakeRestOfLine, or is passed over by the next read of any kind.
  std::string_view ReadLineView(Channel channel, std::size_t head = kWholeLine) {
    if (const LineOrEnd line = TakeUsualLine(QuietWindow(channel))) return *line;
    return ReadLineViewOf(ReadingFile(channel), head);
  }
  // AtEndOfFile and ReadLineView in one step: nothing (and nothing read) when AtEndOfFile would
  // be true, else the next line.
  LineOrEnd ReadLineViewIfAny(Channel channel, std::size_t head = kWholeLine) {
    if (const LineOrEnd line = TakeUsualLine(QuietWindow(channel))) return line;
    return ReadLineViewIfAnyOf(ReadingFile(channel), head);
  }
  // Appends to `line` what a ReadLineView with a head left unread of the line read last;
  // nothing when it was read whole. With `head`, it stops once `line` holds that many bytes or
  // more, and what is left stays unread as before.
  void TakeRestOfLine(Channel channel, std::string& line, std::size_t head = kWholeLine);
  // True while a part of the line read last is left unread.
  bool RestOfLineUnread(Channel channel);
  static constexpr std::size_t kWholeLine = static_cast<std::size_t>(-1);

  // What the last failure concerns (the system's error and the file), for the plain-text
  // message after the screen; a stop for another reason notes its cause here first.
  void NoteFailureCause(FailureCause cause) { failure_cause_ = std::move(cause); }
  const FailureCause& LastFailureCause() const { return failure_cause_; }
  // Notes `cause`, closes every channel quietly and ends through Ending::FatalStop: a stop that a
  // reader of the table decides on itself, such as a settings file that ends inside a group.
  [[noreturn]] void Stop(Failure failure, FailureCause cause);

  // Where the files are.
  FileSystem& System() { return system_; }

  // The name the file open on `channel` was opened by; empty when the channel is closed.
  std::string_view FileName(Channel channel) const;

  // True when nothing is left to read (physical end, or next a SUB that ends the content); reads
  // nothing away.
  bool AtEndOfFile(Channel channel) {
    if (const ReadWindow* window = QuietWindow(channel); window != nullptr && HasByteAhead(*window))
      return false;
    return IsAtEnd(ReadingFile(channel));
  }

  // Whether a CR and an LF were among the bytes read from the file on `channel` so far, inside
  // lines or ending them (a byte only looked at by AtEndOfFile does not count). The channel must
  // be open for reading.
  LineEndBytesMet LineEndBytesRead(Channel channel);
  // For a file opened with LineEnds::kCapture: whether none, some or every one of the line ends
  // read so far was an LF alone (kNone for every other file). The channel must be open for
  // reading.
  LoneLineFeeds LoneLineFeedEnds(Channel channel);
  // For a file opened with LineEnds::kCapture: the SUB bytes passed over so far because more
  // than blanks and line ends came after them. The channel must be open for reading.
  std::int64_t SubsPassedOver(Channel channel);

  // The next number item: blanks skipped, then the bytes up to a comma, blank, CR, LF or the end
  // of the content (a comma or line end after the item's blanks is taken along). Its number is
  // the optional sign and decimal digits at its start, clamped to 16 bits; no digits give 0.
  std::int16_t ReadInteger(Channel channel);
  // ReadInteger's item, with what it held; none, with the blanks before it taken, when nothing
  // else is left.
  std::optional<NumberItem> ReadNumberItem(Channel channel);

  // Output goes out in pieces, one piece per call below: a whole recipe or record. A file
  // receives only whole pieces: the buffer is written out, in one write, when the next piece
  // would not fit; a piece larger than the buffer goes out in a write of its own. A write that
  // fails stops the run, and the ending path abandons the outputs not yet committed.

  // Writes the text's bytes and CR LF, as one piece.
  void WriteLine(Channel channel, std::string_view text);
  // Writes bytes that are whole lines, each already followed by CR LF (a LineBlock's text), as
  // one piece: the same bytes as WriteLine of each line, in one copy.
  void WriteLines(Channel channel, std::string_view lines);

  // Writes out every buffered output and closes every channel. A write that fails closes the
  // remaining channels first and then stops with the failure ("Disk full" for a full disk or a
  // file-size limit).
  void CloseAll();

  // Closes every channel, writing what can be written, and reports nothing.
  void CloseAllQuietly();

  // Closes the file open for reading on `channel` (a capture read to its end), so that the next
  // one can be opened there; nothing is written.
  void CloseReading(Channel channel);

  // Removes the file `name`, when there is one, as the outputs are committed; opening it for
  // writing before then replaces it instead.
  void RemoveWhenCommitted(std::string_view name);

  bool IsOpen(Channel channel) const;

  // True when `name` names an existing file that is the very file open on `channel` (same device
  // and inode), however it is spelt.
  bool IsSameFile(Channel channel, std::string_view name) const;

 private:
  struct OpenFile;

  // The window of `channel` when it is open for reading and no termination signal waits to be
  // noticed; otherwise none, and the read takes the long way, which checks and reports.
  ReadWindow* QuietWindow(Channel channel) const {
    if (channel < kFirstChannel || channel > kLastChannel || PendingSignal() != 0) return nullptr;
    return windows_[static_cast<std::size_t>(channel)];
  }
  // Passes a recorded termination signal to Ending::PollSignals, which ends the program.
  void NoticeSignal();
  // Closes every channel quietly, then ends through Ending::FatalStop.
  [[noreturn]] void Fail(Failure failure);
  // Fails as the errno of a write or close says; EINTR (a write given up for a termination
  // signal) ends by the signal instead.
  [[noreturn]] void FailWithErrno(int error_number, std::string_view file);
  // The same, with the system's error and the file it concerns noted for the message.
  [[noreturn]] void Fail(Failure failure, int error_number, std::string_view file);
  // "Input past end of file" for a read from `file`, noted as kEmpty when nothing was ever
  // taken from it.
  [[noreturn]] void FailPastEnd(const OpenFile& file);
  // AdoptOutput's append, after what `file` holds.
  bool AppendCopyOf(OpenFile& file, const std::string& path);
  // Closes the file on `channel` without writing more, then fails as `error_number` says.
  [[noreturn]] void FailWriting(Channel channel, int error_number);
  // Opens `path`, the file written for the output `name` (`access`: O_WRONLY or O_RDWR): a new
  // file of the run (`create`), made here, or an existing one; a descriptor. A failure names
  // `name`, not the hidden new file.
  int OpenOutput(const std::string& path, std::string_view name, int access, bool create);
  // Stops when the output `name` exists and is not a regular file, or is the file open on a
  // channel; its lstat (st_nlink 0 when there is no such file).
  struct stat CheckOutputFile(std::string_view name);
  // Stops with "File already open" when the file `info` describes is open on a channel.
  void CheckNotOpen(const struct stat& info);
  // The descriptor of a new file of the run that replaces `name`: a copy of it when `copy`.
  int OpenReplacement(std::string_view name, int access, bool copy);
  // Copies the file `name` into the new file open on `descriptor`.
  void CopyInto(std::string_view name, int descriptor);
  // Where an append to `file` (open on an existing file) starts, after the SUB rule, with the
  // journal's record of it and whether a line end must come first.
  void PlaceAppend(OpenFile& file);
  // Stops with the refusal of an output name, before anything changed.
  [[noreturn]] void RefuseOutput(Failure failure, std::string_view name, OutputFault fault,
                                 std::string_view other = {});
  // Writes out the buffer of `file` when `size` more bytes would not fit; false when they are
  // more than the buffer holds, and go out in a write of their own.
  bool MakeRoom(Channel channel, OpenFile& file, std::size_t size);
  // Writing behind: settles the block that `file` handed over once the writer has written it,
  // so that its tap hears of it at the next piece and not a block later.
  void TellTapOfWrittenBlock(Channel channel, OpenFile& file);
  // Moves the buffered output of `file` into a buffer of `capacity` bytes.
  void GrowOutput(OpenFile& file, std::size_t capacity);
  // An output buffer of `capacity` bytes: one that a closed file left, when it is the full
  // size, or else a new one.
  std::unique_ptr<char[]> OutputBuffer(std::size_t capacity);
  // The read buffer's size for `file`: the table's, or less for a smaller regular file.
  std::size_t ReadBufferSizeFor(const OpenFile& file) const;

  // The open file on `channel`, which must be open for reading (or for writing or appending).
  OpenFile& ReadingFile(Channel channel);
  OpenFile& WritingFile(Channel channel);
  // Stops when `channel` is outside 1 to 255 ("Bad file name or number") or already open.
  void CheckChannelFree(Channel channel);
  // Stops with "File already open" when the file conflicts with one open on another channel.
  void CheckNotOpenElsewhere(const OpenFile& file);
  // The name under which an existing file opens: the exact name, or the one entry of its
  // directory that differs only in letter case.
  std::string ExistingName(std::string_view name);
  // A new open file for the descriptor, described by fstat.
  std::unique_ptr<OpenFile> Describe(int descriptor, bool for_reading);
  // Puts `file`, open for reading as `path`, on `channel` with its read buffer.
  void StartReading(Channel channel, std::unique_ptr<OpenFile> file, std::string path,
                    LineEnds line_ends);

  // ReadLineView, ReadLineViewIfAny and AtEndOfFile of an open file, for every case.
  std::string_view ReadLineViewOf(OpenFile& file, std::size_t head);
  LineOrEnd ReadLineViewIfAnyOf(OpenFile& file, std::size_t head);
  bool IsAtEnd(OpenFile& file);
  // Writing behind: keeps the full-size buffers of `file`, which is closing, for later files.
  void KeepBlocksOf(OpenFile& file) noexcept;
  // Puts the file on `channel` (or none) in its slot, and its window where the inline reads
  // find it when it is open for reading.
  void SetSlot(Channel channel, std::unique_ptr<OpenFile> file);
  // ReadLine for every line but the usual one: a piece at a time, refilling the buffer as
  // needed; cut once it holds `head` bytes, with the rest left unread.
  void ReadLineInPieces(OpenFile& file, std::string& line, std::size_t head);
  // Takes the bytes of the line under way up to its end, appending them to `line` until it
  // holds `head` bytes (none when `line` is null); then the rest is left unread, and the inline
  // reads are kept away from the file until it is taken.
  void GatherLine(OpenFile& file, std::string* line, std::size_t head);
  // Takes, without keeping them, the bytes of a cut line that were left unread.
  void PassOverRestOfLine(OpenFile& file);
  // Reading: the next byte without taking it (false when nothing is left), and the refill of
  // the read buffer from the system (false at the physical end).
  bool PeekByte(OpenFile& file, char& byte);
  bool Refill(OpenFile& file);
  // Reads up to `size` bytes of `file` from the system into `bytes`, waiting for a pipe's bytes
  // while signals and the keyboard are watched; 0 at the physical end.
  std::size_t ReadFromSystem(OpenFile& file, char* bytes, std::size_t size);
  // For a capture's SUB whose next byte is input[from]: true when only bytes that may follow a
  // SUB that ends the content (FollowsLastSub) come from there to the end of the file. Looks
  // ahead without taking anything and with no memory of its length, but for a pipe, which cannot
  // be read twice and keeps in `held` what the look-ahead read of it.
  bool SubEndsContent(OpenFile& file, std::size_t from);
  bool FileRestFollowsLastSub(OpenFile& file, std::uint64_t offset);
  bool PipeRestFollowsLastSub(OpenFile& file);
  void SkipBlanks(OpenFile& file);
  bool TakeByteIf(OpenFile& file, char wanted);
  // Takes the companion of a byte just taken (line_ends.h) when it comes next; true when it did.
  bool TakeCompanion(OpenFile& file, const LineBreak& line_break);

  Ending& ending_;
  FileSystem& system_;
  KeyboardWatch* keyboard_;
  FailureCause failure_cause_;
  std::size_t read_buffer_size_;
  std::size_t write_buffer_size_;
  PendingOutputs pending_;
  OutputTaps* taps_ = nullptr;
  std::unique_ptr<OutputWriter> writer_;  // none: written at once
  // Writing behind, every file fills two buffers. Those of closed files are kept for the next
  // ones: a new buffer costs a page fault every 4 KiB when first written, and freeing it a TLB
  // shoot-down on every core that runs a thread of the process. As many as the sorting pass's
  // files hold at once.
  std::array<std::unique_ptr<char[]>, 16> kept_blocks_;
  std::size_t kept_block_count_ = 0;
  std::unique_ptr<std::unique_ptr<OpenFile>[]> files_;  // index 0 to 255; 0 unused
  // No channel above this one is open, so that looking at every open file is a short loop.
  Channel highest_open_ = 0;
  // The windows of the files open for reading, by channel; none for every other channel.
  std::array<ReadWindow*, kLastChannel + 1> windows_{};
};

}  // namespace recipesort
