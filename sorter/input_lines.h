// The read step of the sorting pass: the next input line, counted and shown at row 1, whoever
// reads it (the main loop, a capture, or the setting aside of a recipe). With --keep-going it
// also keeps each line and reads the lines to be read again first (KeptLines).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "common/recipe_files.h"
#include "console/console.h"
#include "sorter/kept_lines.h"
#include "sorter/recipe_origin.h"

namespace recipesort {

class InputLines {
 public:
  InputLines(Console& console, bool keep_going);

  // Starts the capture `name`, just opened on the input channel: its lines count from 1 again.
  // In a run of many captures (`one_of_many`) an empty one gives nothing at its first read, and
  // is passed over; a run of one stops at it with "Input past end of file".
  void StartCapture(std::string_view name, bool one_of_many, std::int64_t number = 0) {
    capture_name_ = name;
    capture_number_ = number;
    one_of_many_ = one_of_many;
    line_no_ = 0;
    ended_ = false;
  }

  // The number of the line read last, in the capture being read; 0 before its first read.
  std::int64_t LineNo() const { return line_no_; }
  // The place of the line `line_no` of the capture being read.
  RecipeOrigin PlaceOf(std::int64_t line_no) const { return {capture_name_, line_no}; }
  std::string_view CaptureName() const { return capture_name_; }
  // Which capture of the run is read, from 0.
  std::int64_t CaptureNumber() const { return capture_number_; }
  // The capture's name for the messages that name it: in a run of many captures only.
  std::string_view CaptureToName() const {
    return one_of_many_ ? capture_name_ : std::string_view();
  }
  // True once a read has found nothing left (until lines are read again).
  bool Ended() const { return ended_; }

  // Reads the next input line, counts it and shows the count at row 1, column 25. The line is a
  // view into the input's buffer, valid until the next read: most lines are only looked at, or
  // stored once, and copying each would cost most of the pass. The first read of the pass reads
  // unconditionally (an empty input stops with "Input past end of file"); every later read first
  // asks whether anything is left and, when nothing is, reads nothing, marks the end and gives
  // nothing. Gives nothing at once after the end. With `head`, a long line may come cut after
  // that many bytes, its rest left for TakeRestOfHeaderLine (see ChannelTable::ReadLineView).
  LineOrEnd Read(std::size_t head = ChannelTable::kWholeLine) { return ReadLine(head, true); }
  // Read, but the line is not kept: for the lines outside a recipe, which are let go unless one
  // starts a recipe (KeepAsRecipeHeader). With --keep-going most lines of a capture of chatter
  // are such: 6.3% fewer instructions in a whole run with the option on the 1M-line mixed
  // capture (callgrind).
  LineOrEnd ReadOutsideRecipe(std::size_t head) { return ReadLine(head, false); }
  // With --keep-going: the line read last, which ReadOutsideRecipe gave, is the first kept, the
  // header of the recipe it starts.
  void KeepAsRecipeHeader(std::string_view line) {
    if (!kept_) return;
    kept_->StartAt(line_no_);
    kept_->Keep(line);
  }

  // Reads the rest of a header line that Read gave only the head of, where the line is kept:
  // appended to `header` when the capture begins with the line itself, and to the kept line with
  // --keep-going, which may set the recipe aside as it was read.
  void TakeRestOfHeaderLine(std::string& header, bool capture_begins_with_it);

  // With --keep-going: the lines kept from the next one read on are a new recipe's.
  void KeepFromNextLine() {
    if (kept_) kept_->StartAt(line_no_ + 1);
  }
  // With --keep-going only: the lines kept.
  KeptLines& Kept() { return *kept_; }
  // With --keep-going: the kept lines from index `from` on are read next, numbered as they were.
  void ReadAgainFrom(std::size_t from);
  // With --keep-going: adds the rest of the line read last, read in part, to the kept line.
  void TakeRestOfKeptLine();

 private:
  LineOrEnd ReadFromFile(std::size_t head) {
    ChannelTable& files = console_.Files();
    const LineOrEnd line = line_no_ > 0 || one_of_many_
                               ? files.ReadLineViewIfAny(kInputChannel, head)
                               : files.ReadLineView(kInputChannel, head);
    if (!line) ended_ = true;
    return line;
  }
  LineOrEnd ReadLine(std::size_t head, bool keep) {
    if (ended_) return {};
    if (kept_ && kept_->LinesAgainWait()) [[unlikely]] {
      return ReadAgain(keep);
    }
    const LineOrEnd line = ReadFromFile(head);
    if (!line) return {};
    CountLine();
    if (kept_ && keep) kept_->Keep(*line);
    return line;
  }
  // Reads and counts the next line waiting to be read again, which must wait, and keeps it when
  // `keep`.
  LineOrEnd ReadAgain(bool keep);
  void CountLine() {
    constexpr int kLineNumberRow = 1;
    constexpr int kLineNumberColumn = 25;
    constexpr std::string_view kLineNumberText = "Input File Line #";
    ++line_no_;
    console_.ShowCountAt(kLineNumberRow, kLineNumberColumn, kLineNumberText, line_no_);
  }

  Console& console_;
  std::string_view capture_name_;
  std::int64_t capture_number_ = 0;
  bool one_of_many_ = false;
  std::int64_t line_no_ = 0;
  bool ended_ = false;
  std::optional<KeptLines> kept_;  // with --keep-going only
  std::string rest_;               // the rest of a kept line read in part
};

}  // namespace recipesort
