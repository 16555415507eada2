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
                        std::int64_t screen_number, const RecipeFault& fault,
                        std::string_view capture) {
  if (!keep_going) ShowRecipeError(console, screen, screen_number, capture);
  return fault;
}

std::string FaultLine(const RecipeFault& fault, std::string_view place) {
  std::string line(kFaultLineStart);
  line.append(place).append(": ");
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

std::optional<std::string_view> PlaceInFaultLine(std::string_view line) {
  if (!line.starts_with(kFaultLineStart)) return std::nullopt;
  line.remove_prefix(kFaultLineStart.size());
  // The place ends at the first ": " that follows a line number, the name before it being
  // "Line" or the capture's (which may hold ": " itself).
  for (std::size_t end = line.find(": "); end != std::string_view::npos;
       end = line.find(": ", end + 1)) {
    std::size_t digits = end;
    while (digits > 0 && line[digits - 1] >= '0' && line[digits - 1] <= '9') --digits;
    if (digits == end || digits == 0) continue;
    const char before = line[digits - 1];
    if (before == ':' || (before == ' ' && line.substr(0, digits) == "Line ")) {
      return line.substr(0, end);
    }
  }
  return std::nullopt;
}

void Rejects::NoteFaultLine(std::string_view line, std::int64_t line_no) {
  const std::optional<std::string_view> place = PlaceInFaultLine(line);
  if (!place) return;
  old_place_.assign(*place);
  old_note_line_ = line_no;
}

std::string Rejects::PlaceOfRecipe(const RecipeOrigin& first) const {
  if (old_note_line_ > 0 && old_note_line_ + 1 == first.line_no) return old_place_;
  if (name_captures_) return PlaceText(first);
  return "Line " + std::to_string(first.line_no);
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

  KeptLines& kept = input.Kept();
  std::size_t next_header = 1;
  while (next_header < kept.Count() && !StartsACapture(kept.Line(next_header))) ++next_header;
  // The "> " line and the lines gathered go out as one piece, so that no file cut back after a
  // failed write ends between them; lines read on after them are pieces of their own.
  piece_.Clear();
  piece_.Store(FaultLine(fault, PlaceOfRecipe(input.PlaceOf(kept.FirstLineNo()))));
  // The note of an earlier REJECTS before the next recipe is not carried: that recipe gets a
  // note of its own if it is set aside again. It is read again, to be noted as the main loop
  // drops it.
  std::size_t read_again = next_header;
  if (read_again > 1 && PlaceInFaultLine(kept.Line(read_again - 1))) --read_again;
  for (std::size_t index = 0; index < next_header; ++index) {
    if (index == 0 || !PlaceInFaultLine(kept.Line(index))) piece_.Store(kept.Line(index));
  }
  files.WriteLines(kRejectsChannel, piece_.Text());
  if (next_header < kept.Count()) {
    input.ReadAgainFrom(read_again);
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
      input.TakeRestOfKeptLine();
      input.ReadAgainFrom(0);
      return;
    }
    if (PlaceInFaultLine(*line)) {
      NoteDroppedLine(*line, input.LineNo());
      continue;
    }
    SetAsideLine(*line);
  }
}

}  // namespace recipesort
