// The capture cycle that every kind of recipe runs, as the record cycle does for the converters:
// a header starts it; each kind gives only its line rule (the checks and repairs of each line
// read, and which line is its terminator) and the fixed facts of its closing. The 200-line
// limit, the end of the input, the faults and the setting aside, the kind's colour, the writing
// of the recipe and its progress mark are done here, once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/finished_record.h"
#include "common/line_block.h"
#include "common/recipe_files.h"
#include "console/console.h"
#include "sorter/header_recognition.h"
#include "sorter/input_lines.h"
#include "sorter/progress.h"
#include "sorter/recipe_hashing.h"
#include "sorter/recipe_kinds.h"
#include "sorter/recipe_origin.h"
#include "sorter/set_aside.h"

namespace recipesort {

// A recipe holds at most 200 lines before its terminator; closing adds up to three more (a blank
// line kept apart from the text above it, the terminator and CompuChef's empty line).
inline constexpr std::size_t kMostRecipeLines = 200;
inline constexpr std::size_t kUsualBufferSlots = kMostRecipeLines + 3;
// Room set aside for a recipe's text at the start: the usual slots of a usual line's length.
inline constexpr std::size_t kUsualBufferBytes = kUsualBufferSlots * 64;

// The lines of the recipe being gathered, numbered from 1. Their storage is kept between
// recipes, so that a recipe of the usual size allocates nothing once the buffer has been used.
class RecipeBuffer {
 public:
  RecipeBuffer() : lines_(kUsualBufferBytes) {}

  // The number of the slot filled last; 0 when no recipe is being gathered.
  std::size_t Count() const { return lines_.Count(); }

  // Stores a copy of `line` in the next slot.
  void Store(std::string_view line) { lines_.Store(line); }
  // Replaces the line stored last.
  void ReplaceLast(std::string_view text) { lines_.ReplaceLast(text); }
  // The line stored last; there must be one.
  std::string_view LastLine() const { return lines_.LastLine(); }

  // Every line stored, each followed by CR LF.
  std::string_view Text() const { return lines_.Text(); }

  // Writes slots 1 to Count, in order, as WriteLine would, and empties the buffer.
  void WriteTo(ChannelTable& files, Channel channel);
  void Clear() { lines_.Clear(); }

 private:
  LineBlock lines_;
};

// What a kind's line rule says of the line just read, once it has checked and maybe repaired it.
enum class LineVerdict {
  kStore,           // an ordinary line: it is stored and the next one read
  kTerminator,      // the line ends the recipe, which is closed and written
  kDrop,            // the recipe is dropped, nothing of it written; the main loop reads on
  kEmptyLineFirst,  // an empty line takes the next slot, and the line is judged again for the one
                    // after it
  kFault,           // the rule stopped at a fault (FaultAtLine, SetAsideAtLine); the capture ends
};

// How a kind's recipe is closed at its terminator.
enum class RecipeEnd {
  kBlankAboveTerminator,  // a blank line above the terminator becomes " ", the terminator follows
                          // as read (see CaptureCycle::PutBlankAboveTerminator)
  kHyphensForTerminator,  // a line of hyphens takes the terminator's place
};

// When a kind's colour is set: at its header, so that the line count shows in it while the
// recipe is read, or only when the recipe closes, so that the count keeps the colour before it.
enum class ColourTime { kAtHeader, kAtClose };

// The fixed facts of a kind's capture.
struct CaptureKind {
  RecipeKind kind;  // its progress rows, its error screen and its label in REJECTS
  int colour;
  ColourTime colour_time;
  SortedFile sorted_file;
  RecipeEnd end;
  bool empty_line_after;        // kBlankAboveTerminator: an empty line after the terminator
  std::size_t end_line_length;  // kHyphensForTerminator: the number of hyphens
};

class CaptureCycle {
 public:
  // Every recipe written is noted in `log`, when there is one.
  CaptureCycle(Console& console, InputLines& input, SortingProgress& progress, bool keep_going,
               SortedRecipeLog* log = nullptr);

  // Starts a recipe with the first line that `match` gives for `line`, the line just read (read
  // whole first when the capture begins with it).
  void BeginWith(const HeaderMatch& match, std::string_view line);

  // Gathers the recipe begun, from its first line on: stores each line and reads the next with
  // the read step, and calls rule(line) on every line read, which judges it (and may repair it
  // in place, see Repair). Returns when the recipe is written or dropped, or when the input has
  // ended inside it; gives the fault that stops the capture with --keep-going (without it an
  // error screen ends the program instead).
  template <typename LineRule>
  std::optional<RecipeFault> Run(const CaptureKind& kind, LineRule&& rule);

  // In a run of many captures: every recipe is written through `hashing`, which notes it.
  void NoteCopiesThrough(RecipeHashing& hashing) { hashing_ = &hashing; }
  // Where the recipe being gathered (or the one written last) was read: its capture and the line
  // of its header.
  RecipeOrigin Origin() const { return input_.PlaceOf(header_line_no_); }

  // For line rules: the slot that the line being judged is about to take.
  std::size_t NextSlot() const { return recipe_.Count() + 1; }
  bool KeepsGoing() const { return keep_going_; }
  // Makes `line` a copy of itself in the cycle's own room and repairs the copy with `repair`:
  // only the lines that are rewritten are copied, the others are stored straight from the
  // input's buffer.
  template <typename LineRepair>
  void Repair(std::string_view& line, LineRepair repair) {
    line_.assign(line);
    repair(line_);
    line = line_;
  }
  // Room for building a repaired line without allocating.
  std::string& Scratch() { return scratch_; }
  // Stops at a fault of the line being judged: `screen` naming that line ends the program, or
  // with --keep-going the recipe is set aside.
  LineVerdict FaultAtLine(const ErrorScreen& screen, FaultCause cause);
  // With --keep-going only: the recipe is set aside at the line being judged, with no screen.
  LineVerdict SetAsideAtLine(FaultCause cause);

 private:
  std::optional<RecipeFault> TooLong(std::int64_t header_line_no);
  std::optional<RecipeFault> EndOfInput();
  void PutBlankAboveTerminator();
  void Close(const CaptureKind& kind, std::string_view terminator, std::int64_t header_line_no);
  void SetColour(int colour) { console_.SetColours(colour, kSortingBackground); }

  Console& console_;
  InputLines& input_;
  SortingProgress& progress_;
  bool keep_going_;
  RecipeHashing* hashing_ = nullptr;
  std::int64_t header_line_no_ = 0;
  SortedRecipeLog* log_;
  RecipeKind kind_ = RecipeKind::kOther;  // the kind being gathered
  RecipeBuffer recipe_;
  std::string line_;     // the first line of a recipe, or a line repaired
  std::string scratch_;  // see Scratch
  std::optional<RecipeFault> fault_;
};

template <typename LineRule>
std::optional<RecipeFault> CaptureCycle::Run(const CaptureKind& kind, LineRule&& rule) {
  kind_ = kind.kind;
  // Once per recipe: nothing while it is read changes the colours in force.
  if (kind.colour_time == ColourTime::kAtHeader) SetColour(kind.colour);
  const std::int64_t header_line_no = input_.LineNo();
  header_line_no_ = header_line_no;
  std::string_view line = line_;
  // The likely and unlikely marks keep the read step's held line count on the fast path: without
  // them a run on the 50 MB archive takes 3.2% more instructions (callgrind).
  for (;;) {
    if (recipe_.Count() == kMostRecipeLines) [[unlikely]] {
      return TooLong(header_line_no);
    }
    recipe_.Store(line);
    const LineOrEnd next = input_.Read();
    if (!next) [[unlikely]] {
      return EndOfInput();
    }
    line = *next;
    LineVerdict verdict = rule(line);
    while (verdict == LineVerdict::kEmptyLineFirst) {
      recipe_.Store("");
      verdict = rule(line);
    }
    switch (verdict) {
      case LineVerdict::kStore:
        [[likely]];
        break;
      case LineVerdict::kEmptyLineFirst:
        break;
      case LineVerdict::kTerminator:
        Close(kind, line, header_line_no);
        return std::nullopt;
      case LineVerdict::kDrop:
        recipe_.Clear();
        return std::nullopt;
      case LineVerdict::kFault:
        recipe_.Clear();
        return fault_;
    }
  }
}

}  // namespace recipesort
