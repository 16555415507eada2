// The console as the passes see it: the screen operations with their range checks, the key wait,
// the typed item, and the one ending path of the program. Owns the screen model and the channel
// table; the device is passed in.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "console/device.h"
#include "platform/channels.h"
#include "platform/ending.h"
#include "screen/screen.h"

namespace recipesort {

class Console final : public Ending {
 public:
  explicit Console(Device& device);
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;
  ~Console() = default;

  ChannelTable& Files() { return files_; }
  // The screen and the device, with a count that ShowCountAt held back brought to the cells.
  const Screen& ScreenModel() {
    SettleCount();
    return screen_;
  }
  Device& Output() {
    SettleCount();
    return device_;
  }

  // Foreground 0 to 31, background 0 to 15; anything else stops with "Illegal function call".
  void SetColours(int foreground, int background) {
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
      FatalStop(Failure::kIllegalFunctionCall);
    }
    // The colours in force do not change the cells; a held-back count is written in the colours
    // it was shown in, so it goes out before they change.
    if (foreground != screen_.Foreground() || background != screen_.Background()) SettleCount();
    screen_.SetColours(foreground, background);
  }
  void ClearScreen();
  // Row 1 to 25, column 1 to 80.
  void MoveCursor(int row, int column) {
    if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
      FatalStop(Failure::kIllegalFunctionCall);
    }
    SettleCount();
    screen_.MoveCursor(row, column);
  }
  // Scan lines 0 to 31.
  void SetCursorShape(bool visible, int first_line, int last_line);
  // Shows or hides the cursor, keeping its scan lines.
  void SetCursorVisible(bool visible);
  void PrintText(std::string_view text, bool line_end = false);
  void PrintInteger(std::int64_t number, bool line_end = false);
  void PrintCount4(std::int64_t number);
  // PrintText of `text` and then PrintInteger of `number`, neither with a line end, brought to
  // the device as one update.
  void PrintTextAndInteger(std::string_view text, std::int64_t number) {
    SettleCount();
    screen_.PrintTextAndInteger(text, number);
    Refresh();
  }
  // MoveCursor(row, column) and then PrintTextAndInteger(text, number): how the sorting pass
  // shows its line count after every read. A call that repeats the last one with the number one
  // more, when nothing else has reached the screen since and the count stays in its row, only
  // notes the number. The cells get
  // it at every kCountCallsPerUpdate-th call, when the device is given the screen, and before
  // any other operation changes the screen or lets anything look at it; so everything sees the
  // screen as if every call had printed.
  void ShowCountAt(int row, int column, std::string_view text, std::int64_t number) {
    HeldCount& held = held_count_;
    if (held.active && row == held.row && column == held.column && held.number < kLargestCount &&
        number == held.number + 1 && text == held.text) {
      held.number = number;
      if (--held.calls_until_update == 0) UpdateHeldCount();
      return;
    }
    ShowCountNow(row, column, text, number);
  }
  void WaitForKey();
  // Shows the prompt, "?" and a blank; returns the typed item ("Redo from start" on a comma or
  // text after a quoted item, and asks again). A closed input gives an empty item.
  std::string ReadTextItem(std::string_view prompt);

  // Writes the message line at the cursor, closes every channel, waits for a key when
  // interactive, restores the console and ends with status 255.
  [[noreturn]] void FatalStop(Failure failure) override;
  void PollSignals() override;

  // The normal end (status 0) and the end after an error screen (status 1): every channel closed
  // with its output written, the console restored, then ProgramEnd is thrown.
  [[noreturn]] void EndProgram(int status);

  // A count held back by ShowCountAt goes to the device at least this often.
  static constexpr int kCountCallsPerUpdate = 64;

 private:
  static constexpr std::int64_t kLargestCount = std::numeric_limits<std::int64_t>::max();

  // The last ShowCountAt while later ones may be held back: where and what it showed, the
  // number the cells hold and the one the last call gave.
  struct HeldCount {
    bool active = false;
    int row = 0;
    int column = 0;
    std::string text;
    std::int64_t shown = 0;
    std::int64_t number = 0;
    int calls_until_update = 0;
  };

  [[noreturn]] void EndBySignal(int signal_number);
  void Refresh() { device_.Present(screen_, false); }
  // Prints the count, gives the screen to the device, and starts holding back the calls that
  // repeat it.
  void ShowCountNow(int row, int column, std::string_view text, std::int64_t number);
  // Writes the held-back count into the cells and gives the screen to the device; the calls
  // that follow are held back again.
  void UpdateHeldCount();
  // Writes a held-back count into the cells and ends the holding back; first thing in every
  // operation that changes the screen or hands it out.
  void SettleCount() {
    if (held_count_.active) {
      WriteHeldCount();
      held_count_.active = false;
    }
  }
  void WriteHeldCount();

  Device& device_;
  Screen screen_;
  ChannelTable files_;
  bool stopping_ = false;  // the ending path is under way (a failure there must not loop)
  HeldCount held_count_;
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
