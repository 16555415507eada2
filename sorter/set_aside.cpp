// Setting aside a faulty recipe in REJECTS, and the line that says why.
#include "sorter/set_aside.h"

#include "common/text.h"
#include "sorter/header_recognition.h"

namespace recipesort {
namespace {

// The rest of a long line after a set-aside recipe goes to REJECTS in pieces of this size.
constexpr std::size_t kSetAsidePiece = std::size_t{64} * 1024;

}  // namespace

RecipeFault StopAtFault(Console& console, bool keep_going, const ErrorScreen& screen,
                        std::int64_t screen_number, const RecipeFault& fault) {
  if (!keep_going) ShowRecipeError(console, screen, screen_number);
  return fault;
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

// Writes a line after a set-aside recipe to REJECTS: at once when it was read whole, else its
// head and then the rest a piece at a time.
void Rejects::SetAsideLine(std::string_view line) {
  ChannelTable& files = console_.Files();
  if (!files.RestOfLineUnread(kInputChannel)) {
    files.WriteLine(kRejectsChannel, line);
    return;
  }
  files.WriteLines(kRejectsChannel, line);
  while (files.RestOfLineUnread(kInputChannel)) {
    rest_.clear();
    files.TakeRestOfLine(kInputChannel, rest_, kSetAsidePiece);
    files.WriteLines(kRejectsChannel, rest_);
  }
  files.WriteLines(kRejectsChannel, kLineEnd);
}

void Rejects::SetAside(const RecipeFault& fault, InputLines& input) {
  ChannelTable& files = console_.Files();
  if (recipes_set_aside_++ == 0) files.OpenForWriting(kRejectsChannel, kRejectsFile);

  KeptLines& kept = *input.Kept();
  std::size_t next_header = 1;
  while (next_header < kept.Count() && !StartsACapture(kept.Line(next_header))) ++next_header;
  // The "> " line and the lines gathered go out as one piece, so that no file cut back after a
  // failed write ends between them; lines read on after them are pieces of their own.
  piece_.Clear();
  piece_.Store(FaultLine(fault, kept.FirstLineNo()));
  for (std::size_t index = 0; index < next_header; ++index) piece_.Store(kept.Line(index));
  files.WriteLines(kRejectsChannel, piece_.Text());
  if (next_header < kept.Count()) {
    input.ReadAgainFrom(next_header);
    return;
  }
  // The lines after the recipe are only looked at as far as the header tests look, so that a
  // line of any length there costs no memory of its length; a header is the next recipe's own
  // line, and is taken whole.
  for (;;) {
    input.KeepFromNextLine();
    const LineOrEnd line = input.Read(kHeaderTestColumns);
    if (!line) return;
    if (StartsACapture(*line)) {
      files.TakeRestOfLine(kInputChannel, kept.Last());
      input.ReadAgainFrom(0);
      return;
    }
    SetAsideLine(*line);
  }
}

}  // namespace recipesort
