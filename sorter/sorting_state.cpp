// The recipe buffer and the read step of the sorting pass.
#include "sorter/sorting_state.h"

namespace recipesort {
namespace {

constexpr int kLineNumberRow = 1;
constexpr int kLineNumberColumn = 25;
constexpr std::string_view kLineNumberText = "Input File Line #";

}  // namespace

void RecipeBuffer::WriteTo(ChannelTable& files, Channel channel) {
  files.WriteLines(channel, lines_.Text());
  lines_.Clear();
}

SortingPass::SortingPass(Console& pass_console) : console(pass_console) {
  progress_counters.fill(kProgressCounterStart);
}

std::optional<std::string_view> ReadInputLineView(SortingPass& pass) {
  if (pass.input_ended) return std::nullopt;
  ChannelTable& files = pass.console.Files();
  const std::optional<std::string_view> line = pass.input_line_no > 0
                                                   ? files.ReadLineViewIfAny(kInputChannel)
                                                   : files.ReadLineView(kInputChannel);
  if (!line) {
    pass.input_ended = true;
    return std::nullopt;
  }
  ++pass.input_line_no;
  pass.console.MoveCursor(kLineNumberRow, kLineNumberColumn);
  pass.console.PrintTextAndInteger(kLineNumberText, pass.input_line_no);
  return line;
}

bool ReadInputLine(SortingPass& pass) {
  const std::optional<std::string_view> line = ReadInputLineView(pass);
  if (!line) return false;
  pass.line.assign(*line);
  return true;
}

void SetKindColour(SortingPass& pass, int colour) {
  pass.console.SetColours(colour, kSortingBackground);
}

}  // namespace recipesort
