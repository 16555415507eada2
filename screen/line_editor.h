// The line editor: lets the person type one line, such as the input file's name, on the screen
// model, whichever device the keys come from.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "screen/key_decoder.h"
#include "screen/screen.h"

namespace recipesort {

// One typed line on the screen model: the text is drawn from where the cursor stood when typing
// began and drawn again after every change; the cursor follows the editing position. The text is
// kept as the bytes typed (a UTF-8 character stays whole), each byte in one cell; a control byte
// (a tab, say) shows as a blank, as the screen only ever gets printable characters.
class LineEditor {
 public:
  static constexpr std::size_t kLongestLine = 255;
  // The line that Escape on an empty line gives: the person leaves the question. A device that
  // reads lines gives it for a line holding the Escape byte alone.
  static constexpr std::string_view kLeaveLine = "\x1b";

  explicit LineEditor(Screen& screen);

  // Applies one key: characters are inserted at the editing position (up to kLongestLine bytes);
  // Backspace, Delete, Left, Right, Home and End (also Ctrl-A and Ctrl-E) edit and move; Ctrl-U
  // and Ctrl-K delete to the start and to the end, Ctrl-W the word before the position; Escape
  // empties the line, and on an empty line ends it as kLeaveLine. Returns true for Enter, which
  // leaves the cursor after the text, and for that Escape.
  bool Apply(const Key& key);

  // Inserts a whole typed line's bytes at the editing position, as far as kLongestLine allows
  // (a device that reads lines, not keys, types this way).
  void Type(std::string_view bytes);

  const std::string& Text() const { return text_; }

 private:
  void Show();
  std::size_t PreviousCharacter() const;
  std::size_t NextCharacter() const;
  // Where the word before the editing position begins (blanks before the position are passed
  // over first), as Ctrl-W deletes it.
  std::size_t WordStartBefore() const;

  Screen& screen_;
  std::string text_;
  std::size_t position_ = 0;  // byte offset of the editing position in text_
  std::size_t shown_length_ = 0;
  int start_row_ = 1;
  int start_column_ = 1;
};

}  // namespace recipesort
