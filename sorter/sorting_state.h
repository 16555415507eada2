// The state that the sorting pass owns while it runs: the line count, the current line, the
// seven recipe buffers, the progress counters and the case style; and
// the one read step that every part of the pass uses.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/line_block.h"
#include "common/settings.h"
#include "console/console.h"
#include "sorter/recipe_kinds.h"

namespace recipesort {

// A recipe holds at most 200 lines before its terminator; closing adds up to two more.
inline constexpr std::size_t kMostRecipeLines = 200;
inline constexpr std::size_t kUsualBufferSlots = kMostRecipeLines + 2;
// Room set aside for a recipe's text at the start: the usual slots of a usual line's length.
inline constexpr std::size_t kUsualBufferBytes = kUsualBufferSlots * 64;

inline constexpr std::int64_t kProgressCounterStart = 13;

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

  // Writes slots 1 to Count, in order, as WriteLine would, and empties the buffer.
  void WriteTo(ChannelTable& files, Channel channel);
  void Clear() { lines_.Clear(); }

 private:
  LineBlock lines_;
};

// Why a recipe cannot be sorted: the causes of the error screens, and the end of the input.
enum class FaultCause {
  kTooLong,        // 200 lines without the terminator
  kTearLine,       // a tear line inside a CompuChef recipe
  kShiftedHeader,  // a CompuChef header one column too far right
  kTextInColumns,  // text in columns 1 and 2 of an extracted Meal-Master line
  kUnfinished,     // the input ended inside the recipe (no error screen: set aside only)
  kRunsIntoNext,  // another recipe's header inside an extracted Meal-Master recipe (set aside only)
};

struct RecipeFault {
  RecipeKind kind;
  FaultCause cause;
  std::int64_t line_no;  // the line at fault: the one read last when it was found
};

// The lines of the recipe being gathered, as they were read (before any repair), from its
// header on: with --keep-going a faulty recipe is set aside unchanged. The strings are kept from
// recipe to recipe, so that their room is reused.
struct LinesAsRead {
  std::vector<std::string> lines;
  std::size_t count = 0;
  std::int64_t first_line_no = 0;

  void Start(std::int64_t line_no) {
    count = 0;
    first_line_no = line_no;
  }
  void Add(std::string_view line) {
    if (count == lines.size()) lines.emplace_back();
    lines[count++].assign(line);
  }
  std::string& Last() { return lines[count - 1]; }
};

struct SortingPass {
  explicit SortingPass(Console& pass_console);

  Console& console;
  std::int64_t input_line_no = 0;
  bool input_ended = false;
  std::string line;     // a capture's header, or a line it repaired
  std::string scratch;  // room for building a repaired line without allocating
  std::array<RecipeBuffer, kRecipeKindCount> buffers;
  std::array<std::int64_t, kRecipeKindCount> progress_counters;
  std::array<std::int64_t, kSortBins.size()> recipes_in_bin{};  // in kSortBins' order
  CaseStyle case_style;

  // With --keep-going: a recipe whose fault would end the run with an error screen is set aside
  // in REJECTS instead; `fault` holds the fault until the main loop has done that. Lines of the
  // set-aside recipe from the next header on are read once more, before the rest of the input.
  bool keep_going = false;
  LinesAsRead lines_as_read;
  std::vector<std::string> lines_again;
  std::size_t next_line_again = 0;
  std::optional<RecipeFault> fault;
  std::int64_t recipes_set_aside = 0;
  LineBlock set_aside_piece;   // what goes to REJECTS in one write
  std::string set_aside_rest;  // a piece of a long line after a set-aside recipe

  RecipeBuffer& BufferOf(RecipeKind kind) { return buffers[IndexOf(kind)]; }
};

// The next line of the input file, as ReadInputLineView reads it, not yet counted; at the end
// `input_ended` is set.
inline LineOrEnd ReadFromInputFile(SortingPass& pass, std::size_t head) {
  ChannelTable& files = pass.console.Files();
  const LineOrEnd line = pass.input_line_no > 0 ? files.ReadLineViewIfAny(kInputChannel, head)
                                                : files.ReadLineView(kInputChannel, head);
  if (!line) pass.input_ended = true;
  return line;
}

// Counts the line just read and shows the count at row 1, column 25.
inline void CountInputLine(SortingPass& pass) {
  constexpr int kLineNumberRow = 1;
  constexpr int kLineNumberColumn = 25;
  constexpr std::string_view kLineNumberText = "Input File Line #";
  ++pass.input_line_no;
  pass.console.ShowCountAt(kLineNumberRow, kLineNumberColumn, kLineNumberText, pass.input_line_no);
}

// ReadInputLineView with --keep-going: the lines to be read again come first, and every line is
// kept in `lines_as_read` (as far as it was read).
LineOrEnd ReadInputLineKeepingIt(SortingPass& pass, std::size_t head);

// Writes the buffer's recipe to the sorted file on `channel` and counts it for the report.
void WriteRecipe(SortingPass& pass, RecipeBuffer& buffer, Channel channel);

// Reads the next input line, counts it and shows the count at row 1, column 25. The line is a
// view into the input's buffer, valid until the next read: most lines are only looked at, or
// stored once, and copying each would cost most of the pass. The first read of the pass reads
// unconditionally (an empty input stops with "Input past end of file"); every later read first
// asks whether anything is left and, when nothing is, reads nothing, sets `input_ended` and
// gives nothing. Gives nothing at once after the input has ended. With `head`, a long line may
// come cut after that many bytes, its rest left for TakeRestOfHeaderLine (see
// ChannelTable::ReadLineView).
inline LineOrEnd ReadInputLineView(SortingPass& pass, std::size_t head = ChannelTable::kWholeLine) {
  if (pass.input_ended) return {};
  if (pass.keep_going) return ReadInputLineKeepingIt(pass, head);
  const LineOrEnd line = ReadFromInputFile(pass, head);
  if (line) CountInputLine(pass);
  return line;
}

// Reads the rest of a header line that ReadInputLineView gave only the head of, where the line is
// kept: appended to `pass.line` when the capture begins with the line itself, and to the lines
// as read with --keep-going, which may set the recipe aside as it was read.
void TakeRestOfHeaderLine(SortingPass& pass, bool capture_begins_with_it);

// Sets the colour of `colour` on the blue background of the sorting screen.
inline void SetKindColour(SortingPass& pass, int colour) {
  pass.console.SetColours(colour, kSortingBackground);
}

}  // namespace recipesort
