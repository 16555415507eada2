// The recipe buffer and the read step of the sorting pass.
#include "sorter/sorting_state.h"

namespace recipesort {
namespace {

constexpr int kLineNumberRow = 1;
constexpr int kLineNumberColumn = 25;
constexpr std::string_view kLineNumberText = "Input File Line #";

}  // namespace

RecipeBuffer::RecipeBuffer() {
  slots_.reserve(kUsualBufferSlots);
}

std::string& RecipeBuffer::NextSlot() {
  if (count_ == slots_.size()) slots_.emplace_back();
  return slots_[count_++];
}

void RecipeBuffer::Store(std::string& line) {
  NextSlot().swap(line);
}

void RecipeBuffer::StoreText(std::string_view text) {
  NextSlot().assign(text);
}

void RecipeBuffer::ReplaceLast(std::string_view text) {
  slots_[count_ - 1].assign(text);
}

void RecipeBuffer::WriteTo(ChannelTable& files, Channel channel) {
  for (std::size_t slot = 0; slot < count_; ++slot) files.WriteLine(channel, slots_[slot]);
  count_ = 0;
}

SortingPass::SortingPass(Console& pass_console) : console(pass_console) {
  progress_counters.fill(kProgressCounterStart);
}

bool ReadInputLine(SortingPass& pass) {
  if (pass.input_ended) return false;
  ChannelTable& files = pass.console.Files();
  if (pass.input_line_no > 0 && files.AtEndOfFile(kInputChannel)) {
    pass.input_ended = true;
    return false;
  }
  files.ReadLine(kInputChannel, pass.line);
  ++pass.input_line_no;
  pass.console.MoveCursor(kLineNumberRow, kLineNumberColumn);
  pass.console.PrintTextAndInteger(kLineNumberText, pass.input_line_no);
  return true;
}

void SetKindColour(SortingPass& pass, int colour) {
  pass.console.SetColours(colour, kSortingBackground);
}

}  // namespace recipesort
