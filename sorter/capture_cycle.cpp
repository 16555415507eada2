// The capture cycle's steps outside its line loop: the first line, the 201st line, the end of
// the input, the faults, and the closing that writes and marks a recipe.
#include "sorter/capture_cycle.h"

#include "common/text.h"

namespace recipesort {
namespace {

constexpr std::string_view kBlankLine = " ";

}  // namespace

void RecipeBuffer::WriteTo(ChannelTable& files, Channel channel) {
  files.WriteLines(channel, lines_.Text());
  lines_.Clear();
}

CaptureCycle::CaptureCycle(Console& console, InputLines& input, SortingProgress& progress,
                           bool keep_going, SortedRecipeLog* log)
    : console_(console), input_(input), progress_(progress), keep_going_(keep_going), log_(log) {}

void CaptureCycle::BeginWith(const HeaderMatch& match, std::string_view line) {
  const bool begins_with_line = BeginsWithTestedLine(match, line);
  line_.assign(match.line);
  input_.TakeRestOfHeaderLine(line_, begins_with_line);
  line_.append(match.continued);
}

// The 201st line: the recipe has 200 lines and the one just read is not its terminator. The
// screen names the header's line; with --keep-going the recipe is set aside.
std::optional<RecipeFault> CaptureCycle::TooLong(std::int64_t header_line_no) {
  const RecipeFault fault =
      StopAtFault(console_, keep_going_, *KindInfo(kind_).error_screen, header_line_no,
                  {kind_, FaultCause::kTooLong, input_.LineNo()}, input_.CaptureToName());
  recipe_.Clear();
  return fault;
}

// The input ended inside the recipe: it is dropped, and with --keep-going set aside.
std::optional<RecipeFault> CaptureCycle::EndOfInput() {
  recipe_.Clear();
  if (!keep_going_) return std::nullopt;
  return RecipeFault{kind_, FaultCause::kUnfinished, input_.LineNo()};
}

LineVerdict CaptureCycle::FaultAtLine(const ErrorScreen& screen, FaultCause cause) {
  fault_ = StopAtFault(console_, keep_going_, screen, input_.LineNo(),
                       {kind_, cause, input_.LineNo()}, input_.CaptureToName());
  return LineVerdict::kFault;
}

LineVerdict CaptureCycle::SetAsideAtLine(FaultCause cause) {
  fault_ = RecipeFault{kind_, cause, input_.LineNo()};
  return LineVerdict::kFault;
}

// The line above the terminator is one blank. A blank line there (empty, or blanks alone)
// becomes it; a line with text, or the header when the terminator follows it at once, is kept
// and the blank line is put after it, so that no text of the recipe and no begin line is lost.
void CaptureCycle::PutBlankAboveTerminator() {
  const bool header_last = recipe_.Count() == 1;
  if (!header_last && TrimLeadingBlanks(recipe_.LastLine()).empty()) {
    recipe_.ReplaceLast(kBlankLine);
  } else {
    recipe_.Store(kBlankLine);
  }
}

void CaptureCycle::Close(const CaptureKind& kind, std::string_view terminator,
                         std::int64_t header_line_no) {
  if (kind.colour_time == ColourTime::kAtClose) SetColour(kind.colour);
  switch (kind.end) {
    case RecipeEnd::kBlankAboveTerminator:
      PutBlankAboveTerminator();
      recipe_.Store(terminator);
      if (kind.empty_line_after) recipe_.Store("");
      break;
    case RecipeEnd::kHyphensForTerminator:
      line_.assign(kind.end_line_length, '-');
      recipe_.Store(line_);
      break;
  }
  if (log_ != nullptr)
    log_->NoteSorted(kind.sorted_file, header_line_no, input_.CaptureNumber(), recipe_.Count());
  const Channel channel = BinOf(kind.sorted_file).channel;
  if (hashing_ != nullptr) {
    hashing_->Write(channel, recipe_.Text(), input_.CaptureNumber(), header_line_no_);
    recipe_.Clear();
  } else {
    recipe_.WriteTo(console_.Files(), channel);
  }
  progress_.MarkRecipeSorted(kind.kind, kind.sorted_file);
}

}  // namespace recipesort
