// The boundary between the screen model and a person: present the screen, wait for a key, read
// a typed line, play tones, restore. Implementations: terminal, transcript, and a test fake.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "platform/signals.h"
#include "screen/painter.h"
#include "screen/screen.h"

namespace recipesort {

struct Tone {
  int frequency_hz;
  double seconds;
};

class Device {
 public:
  virtual ~Device() = default;

  // Brings the screen model to the person. When `urgent` is false the device may skip the update
  // if it drew recently (the terminal draws at most about 30 times a second); urgent updates
  // (before a key wait or a typed line, at the end) always draw.
  virtual void Present(const Screen& screen, bool urgent) = 0;
  // Present(screen, false) for the updates a pass makes after every item it prints, but passed
  // over without a call while the device has said it wants none of them (PassOverRoutinePresents).
  // A call per input line instead costs 2 instructions a line in the sorting pass (callgrind).
  void PresentRoutinely(const Screen& screen) {
    if (routine_presents_to_pass_over_ > 0) {
      --routine_presents_to_pass_over_;
      return;
    }
    Present(screen, false);
  }

  // Waits for one key and takes it. Returns at once when the input is closed.
  virtual void WaitForKey(const Screen& screen) = 0;

  // Lets the person type one line, echoed on `screen` at the cursor as it is typed; Enter ends
  // it (the cursor is left after the text; the caller makes the line end). Returns false when
  // the input is closed before any line (the line is then empty).
  virtual bool ReadTypedLine(Screen& screen, std::string& line) = 0;

  // Before the fatal stop's key wait: pauses briefly, so that keys already on their way arrive,
  // then drops every key typed ahead.
  virtual void DiscardTypeAhead() {}

  // Shows `screen` as it stands (an error screen, which must be seen while the alert sounds),
  // then plays the tones one after another; returns when the last one has started.
  virtual void PlayTones(const Screen& screen, std::span<const Tone> tones) = 0;

  // True when both input and output are the console, so that a fatal stop waits for a key.
  virtual bool IsInteractive() const = 0;

  // The keyboard that the file layer hands what was typed while it reads or waits, so that a
  // Ctrl-C typed meanwhile still ends the run; none when keys are no concern of the files.
  virtual KeyboardWatch* Keyboard() { return nullptr; }

  // The errno of the first write of the screen that failed (a full disk, a closed pipe), after
  // which the device writes no more and reads no more keys; 0 while every write has succeeded.
  // A write given up for a termination signal is no failure: the signal ends the run.
  virtual int OutputError() const { return 0; }

  // The program ends: a last present, then the console given back as it was at start (its
  // modes, cursor shape and attributes; a terminal's own screen and scrollback). Safe to call
  // more than once.
  virtual void Restore(const Screen& screen) = 0;

 protected:
  // For a device whose non-urgent Present does nothing for a while: the next `count` calls of
  // PresentRoutinely are passed over. kEveryRoutinePresent for one that never wants them.
  void PassOverRoutinePresents(std::int64_t count) { routine_presents_to_pass_over_ = count; }
  static constexpr std::int64_t kEveryRoutinePresent = std::numeric_limits<std::int64_t>::max();

 private:
  std::int64_t routine_presents_to_pass_over_ = 0;
};

// The terminal device when standard input and output are both terminals and TERM can address
// the cursor (NO_COLOR and the locale's codeset choose its style), the transcript otherwise.
std::unique_ptr<Device> MakeDeviceForStandardStreams();

// The transcript: snapshots of the screen as text on `output`, typed lines and keys as lines and
// bytes of `input`. The descriptors stay open; the device does not own them.
std::unique_ptr<Device> MakeTranscriptDevice(int input, int output);

// The terminal device on a terminal (`input` must be one: its modes are changed and put back);
// nullptr when `input` is no terminal.
std::unique_ptr<Device> MakeTerminalDevice(int input, int output, PaintStyle style = {});

}  // namespace recipesort
