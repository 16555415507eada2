// The read step of the sorting pass with --keep-going, and the rest of a header line.
#include "sorter/input_lines.h"

namespace recipesort {

InputLines::InputLines(Console& console, bool keep_going) : console_(console) {
  if (keep_going) kept_.emplace();
}

LineOrEnd InputLines::ReadKeepingIt(std::size_t head) {
  LineOrEnd line = kept_->TakeLineAgain();
  if (!line) {
    line = ReadFromFile(head);
    if (!line) return {};
  }
  CountLine();
  kept_->Keep(*line);
  return line;
}

void InputLines::TakeRestOfHeaderLine(std::string& header, bool capture_begins_with_it) {
  ChannelTable& files = console_.Files();
  if (!kept_) {
    if (capture_begins_with_it) files.TakeRestOfLine(kInputChannel, header);
    return;
  }
  std::string& kept = kept_->Last();
  const std::size_t head = kept.size();
  files.TakeRestOfLine(kInputChannel, kept);
  if (capture_begins_with_it) header.append(kept, head);
}

void InputLines::ReadAgainFrom(std::size_t from) {
  line_no_ = kept_->ReadAgainFrom(from);
  ended_ = false;  // the lines read again come before the end
}

}  // namespace recipesort
