// The rest of a header line, and the lines read again with --keep-going.
#include "sorter/input_lines.h"

namespace recipesort {

InputLines::InputLines(Console& console, bool keep_going) : console_(console) {
  if (keep_going) kept_.emplace();
}

LineOrEnd InputLines::ReadAgain(bool keep) {
  const std::string_view line = kept_->TakeLineAgain();
  CountLine();
  if (keep) kept_->Keep(line);
  return line;
}

void InputLines::TakeRestOfHeaderLine(std::string& header, bool capture_begins_with_it) {
  ChannelTable& files = console_.Files();
  if (!kept_) {
    if (capture_begins_with_it) files.TakeRestOfLine(kInputChannel, header);
    return;
  }
  if (!capture_begins_with_it) {
    TakeRestOfKeptLine();
    return;
  }
  const std::size_t head = header.size();
  files.TakeRestOfLine(kInputChannel, header);
  kept_->AppendToLast(std::string_view(header).substr(head));
}

void InputLines::TakeRestOfKeptLine() {
  rest_.clear();
  console_.Files().TakeRestOfLine(kInputChannel, rest_);
  kept_->AppendToLast(rest_);
}

void InputLines::ReadAgainFrom(std::size_t from) {
  line_no_ = kept_->ReadAgainFrom(from);
  ended_ = false;  // the lines read again come before the end
}

}  // namespace recipesort
