// The line editor: one typed line on the screen model, edited key by key.
#include "screen/line_editor.h"

#include <algorithm>
#include <cstdint>

namespace recipesort {

namespace {

// A UTF-8 continuation byte (10xxxxxx): part of the character before it.
bool IsContinuationByte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U;
}

// The text as shown: control bytes as blanks.
std::string Echo(std::string_view text) {
  std::string echo(text);
  for (char& character : echo) {
    if (static_cast<unsigned char>(character) < 32) character = ' ';
  }
  return echo;
}

}  // namespace

LineEditor::LineEditor(Screen& screen) : screen_(screen) {
  // Typing in the pending state would begin on the next row: begin there.
  if (screen_.CursorColumn() > kScreenColumns) screen_.LineEnd();
  start_row_ = screen_.CursorRow();
  start_column_ = screen_.CursorColumn();
}

bool LineEditor::Apply(const Key& key) {
  switch (key.name) {
    case KeyName::kCharacter:
      if (text_.size() + key.text.size() > kLongestLine) return false;
      text_.insert(position_, key.text);
      position_ += key.text.size();
      break;
    case KeyName::kBackspace:
      if (position_ == 0) return false;
      {
        const std::size_t previous = PreviousCharacter();
        text_.erase(previous, position_ - previous);
        position_ = previous;
      }
      break;
    case KeyName::kDelete:
      if (position_ == text_.size()) return false;
      text_.erase(position_, NextCharacter() - position_);
      break;
    case KeyName::kLeft:
      position_ = PreviousCharacter();
      break;
    case KeyName::kRight:
      position_ = NextCharacter();
      break;
    case KeyName::kHome:
      position_ = 0;
      break;
    case KeyName::kEnd:
      position_ = text_.size();
      break;
    case KeyName::kEscape:
      if (text_.empty()) {
        text_ = kLeaveLine;  // not shown: the question is left
        position_ = text_.size();
        return true;
      }
      text_.clear();
      position_ = 0;
      break;
    case KeyName::kDeleteToStart:
      text_.erase(0, position_);
      position_ = 0;
      break;
    case KeyName::kDeleteToEnd:
      text_.erase(position_);
      break;
    case KeyName::kDeleteWordBack: {
      const std::size_t word_start = WordStartBefore();
      text_.erase(word_start, position_ - word_start);
      position_ = word_start;
      break;
    }
    case KeyName::kEnter:
      position_ = text_.size();
      Show();
      return true;
    default:
      return false;  // other keys do nothing while a line is typed
  }
  Show();
  return false;
}

void LineEditor::Type(std::string_view bytes) {
  const std::size_t room = kLongestLine - text_.size();
  text_.insert(position_, bytes.substr(0, room));
  position_ += std::min(bytes.size(), room);
  Show();
}

void LineEditor::Show() {
  const std::uint64_t scrolls_before = screen_.Scrolls();
  screen_.MoveCursor(start_row_, start_column_);
  screen_.WriteCharacters(Echo(text_));
  const int end_row = screen_.CursorRow();
  const int end_column = screen_.CursorColumn();
  // Blanks over what is left of a longer text shown before; they never scroll, as those cells
  // were on the screen already.
  if (shown_length_ > text_.size()) {
    screen_.WriteCharacters(std::string(shown_length_ - text_.size(), ' '));
  }
  shown_length_ = text_.size();
  // Text that ran past row 24 scrolled the screen: its start moved up with it.
  start_row_ -= static_cast<int>(screen_.Scrolls() - scrolls_before);
  if (position_ == text_.size()) {
    screen_.MoveCursor(end_row, end_column);
    return;
  }
  const int offset = start_column_ - 1 + static_cast<int>(position_);
  screen_.MoveCursor(start_row_ + offset / kScreenColumns, offset % kScreenColumns + 1);
}

std::size_t LineEditor::WordStartBefore() const {
  std::size_t start = position_;
  while (start > 0 && text_[start - 1] == ' ') --start;
  while (start > 0 && text_[start - 1] != ' ') --start;
  return start;
}

std::size_t LineEditor::PreviousCharacter() const {
  std::size_t previous = position_;
  while (previous > 0) {
    --previous;
    if (!IsContinuationByte(text_[previous])) break;
  }
  return previous;
}

std::size_t LineEditor::NextCharacter() const {
  std::size_t next = position_;
  if (next < text_.size()) ++next;
  while (next < text_.size() && IsContinuationByte(text_[next])) ++next;
  return next;
}

}  // namespace recipesort
