// Setting aside a faulty recipe in REJECTS, and the line that says why.
#include "sorter/set_aside.h"

#include <vector>

#include "common/text.h"
#include "sorter/header_recognition.h"

namespace recipesort {
namespace {

// The rest of a long line after a set-aside recipe goes to REJECTS in pieces of this size.
constexpr std::size_t kSetAsidePiece = std::size_t{64} * 1024;

// The lines of `pass.lines_as_read` from `from` on are read again before anything else,
// numbered as they were the first time.
void ReadAgainFrom(SortingPass& pass, std::size_t from) {
  const LinesAsRead& read = pass.lines_as_read;
  std::vector<std::string> again(read.lines.begin() + static_cast<std::ptrdiff_t>(from),
                                 read.lines.begin() + static_cast<std::ptrdiff_t>(read.count));
  again.insert(again.end(),
               pass.lines_again.begin() + static_cast<std::ptrdiff_t>(pass.next_line_again),
               pass.lines_again.end());
  pass.lines_again.swap(again);
  pass.next_line_again = 0;
  pass.input_ended = false;  // the lines read again come before the end
  pass.input_line_no = read.first_line_no + static_cast<std::int64_t>(from) - 1;
}

// Writes a line after a set-aside recipe to REJECTS: at once when it was read whole, else its
// head and then the rest a piece at a time.
void SetAsideLine(SortingPass& pass, std::string_view line) {
  ChannelTable& files = pass.console.Files();
  if (!files.RestOfLineUnread(kInputChannel)) {
    files.WriteLine(kRejectsChannel, line);
    return;
  }
  files.WriteLines(kRejectsChannel, line);
  std::string& piece = pass.set_aside_rest;
  while (files.RestOfLineUnread(kInputChannel)) {
    piece.clear();
    files.TakeRestOfLine(kInputChannel, piece, kSetAsidePiece);
    files.WriteLines(kRejectsChannel, piece);
  }
  files.WriteLines(kRejectsChannel, kLineEnd);
}

}  // namespace

void StopAtFault(SortingPass& pass, const ErrorScreen& screen, std::int64_t screen_number,
                 const RecipeFault& fault) {
  if (!pass.keep_going) ShowRecipeError(pass.console, screen, screen_number);
  pass.fault = fault;
}

std::string FaultLine(const RecipeFault& fault, std::int64_t first_line_no) {
  std::string line = "> Line " + std::to_string(first_line_no) + ": ";
  line += TrimBlanks(KindInfo(fault.kind).label);
  switch (fault.cause) {
    case FaultCause::kTooLong:
      line += " recipe is longer than 200 lines, or its termination code is missing";
      break;
    case FaultCause::kTearLine:
      line += " recipe holds a tear line '--- ' at line " + std::to_string(fault.line_no);
      break;
    case FaultCause::kShiftedHeader:
      line += " recipe has an extra space in column 1 of each line";
      break;
    case FaultCause::kTextInColumns:
      line += " recipe has text in column 1 & 2 of line " + std::to_string(fault.line_no);
      break;
    case FaultCause::kUnfinished:
      line += " recipe has no termination code before the end of the input";
      break;
    case FaultCause::kRunsIntoNext:
      line += " recipe has no termination code before the next recipe at line " +
              std::to_string(fault.line_no);
      break;
  }
  return line;
}

void SetAsideRecipe(SortingPass& pass) {
  const RecipeFault fault = *pass.fault;
  pass.fault.reset();
  for (RecipeBuffer& buffer : pass.buffers) buffer.Clear();
  ChannelTable& files = pass.console.Files();
  if (pass.recipes_set_aside++ == 0) files.OpenForWriting(kRejectsChannel, kRejectsFile);

  const LinesAsRead& read = pass.lines_as_read;
  std::size_t next_header = 1;
  while (next_header < read.count && !StartsACapture(read.lines[next_header])) ++next_header;
  // The "> " line and the lines gathered go out as one piece, so that no file cut back after a
  // failed write ends between them; lines read on after them are pieces of their own.
  LineBlock& piece = pass.set_aside_piece;
  piece.Clear();
  piece.Store(FaultLine(fault, read.first_line_no));
  for (std::size_t index = 0; index < next_header; ++index) piece.Store(read.lines[index]);
  files.WriteLines(kRejectsChannel, piece.Text());
  if (next_header < read.count) {
    ReadAgainFrom(pass, next_header);
    return;
  }
  // The lines after the recipe are only looked at as far as the header tests look, so that a
  // line of any length there costs no memory of its length; a header is the next recipe's own
  // line, and is taken whole.
  for (;;) {
    pass.lines_as_read.Start(pass.input_line_no + 1);
    const LineOrEnd line = ReadInputLineView(pass, kHeaderTestColumns);
    if (!line) return;
    if (StartsACapture(*line)) {
      files.TakeRestOfLine(kInputChannel, pass.lines_as_read.Last());
      ReadAgainFrom(pass, 0);
      return;
    }
    SetAsideLine(pass, *line);
  }
}

}  // namespace recipesort
