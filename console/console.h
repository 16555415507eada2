// The console as the passes see it: the screen operations with their range checks, the key wait,
// the typed item, and the one ending path of the program. Owns the screen model and the channel
// table; the device is passed in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/device.h"
#include "console/outcome.h"
#include "platform/channels.h"
#include "platform/ending.h"
#include "screen/screen.h"

namespace recipesort {

class Console final : public Ending {
 public:
  // The files are those of `system`: the system's own unless a test holds them elsewhere.
  explicit Console(Device& device, FileSystem& system = SystemFiles());
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console() = default;

  ChannelTable& Files() { return files_; }
  const Screen& ScreenModel() const { return screen_; }
  Device& Output() { return device_; }
  // What the run has to say in plain text once the console is given back.
  RunOutcome& Outcome() { return outcome_; }
  const RunOutcome& Outcome() const { return outcome_; }

  // Foreground 0 to 31, background 0 to 15; anything else stops with "Illegal function call".
  void SetColours(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
      FatalStop(Failure::kIllegalFunctionCall);
    }
    screen_.SetColours(foreground, background);
  }
  void ClearScreen();
  // Row 1 to 25, column 1 to 80.
  void MoveCursor(int row, int column) {
    CheckPlace(row, column);
    screen_.MoveCursor(row, column);
  }
  // Scan lines 0 to 31.
  void SetCursorShape(bool visible, int first_line, int last_line);
  // Shows or hides the cursor, keeping its scan lines.
  void SetCursorVisible(bool visible);
  void PrintText(std::string_view text, bool line_end = false);
  void PrintInteger(std::int64_t number, bool line_end = false);
  void PrintCount4(std::int64_t number);
  // MoveCursor(row, column), PrintText(text) and PrintInteger(number): how the sorting pass shows
  // its line count after every read. The screen holds the calls that only count on; the device
  // decides how often it draws.
  void ShowCountAt(int row, int column, std::string_view text, std::int64_t number) {
    CheckPlace(row, column);
    screen_.ShowCountAt(row, column, text, number);
    Refresh();
  }
  void WaitForKey();
  // The key wait once everything is done: a Ctrl-C (SIGINT) answers it as a key does, since
  // nothing is left that it could stop; the other termination signals end the run as anywhere.
  void WaitForKeyWithNothingLeft();
  // Shows the prompt, "?" and a blank; returns the typed item ("Redo from start" on a comma or
  // text after a quoted item, and asks again). A closed input gives an empty item.
  std::string ReadTextItem(std::string_view prompt);
  // True once the keyboard or standard input has ended: nothing more can be typed.
  bool TypingEnded() const { return typing_ended_; }

  // Writes the message line at the cursor, closes every channel and abandons the outputs not yet
  // committed, waits for a key when interactive, restores the console and ends with status 255.
  [[noreturn]] void FatalStop(Failure failure) override;
  // Also ends the run once the screen could not be written (see OutputFailureOf).
  void PollSignals() override;

  // The normal end (status 0) and the end after an error screen (status 1): every channel closed
  // with its output written and every output committed, the console restored, then ProgramEnd
  // is thrown. A signal ends the run instead, abandoning the outputs not yet committed.
  [[noreturn]] void EndProgram(int status);

 private:
  void CheckPlace(int row, int column) {
    if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
      FatalStop(Failure::kIllegalFunctionCall);
    }
  }
  [[noreturn]] void EndBySignal(int signal_number);
  // Ends a run that has not reached its end: `message` for standard error, every channel closed
  // as at a signal, the console restored, then ProgramEnd{status}.
  [[noreturn]] void EndEarly(std::string_view message, int status);
  void Refresh() { device_.PresentRoutinely(screen_); }

  Device& device_;
  Screen screen_;
  ChannelTable files_;
  bool stopping_ = false;  // the ending path is under way (a failure there must not loop)
  bool typing_ended_ = false;
  RunOutcome outcome_;
};

// Parses a typed line into its item: leading blanks and tabs passed over; a quoted item up to
// its closing quote, or else the text up to the first comma without its trailing blanks.
// `redo` is set when anything but blanks and tabs follows the item (a comma, or text after the
// closing quote): the line must be typed again.
struct TextItem {
  std::string item;
  bool redo = false;
};
TextItem ParseTextItem(std::string_view typed_line);

}  // namespace recipesort
