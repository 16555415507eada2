// A device for tests: answers key waits and typed lines from a script, records what was
// presented and played, and never sleeps.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "console/device.h"
#include "platform/signals.h"
#include "screen/line_editor.h"

namespace recipesort::testing {

class FakeDevice final : public Device {
 public:
  // Lines answered to ReadTypedLine, in order; once used up the input counts as closed.
  std::deque<std::string> typed_lines;

  // What IsInteractive answers: true makes a fatal stop wait for a key.
  bool interactive = false;

  int key_waits = 0;
  int discards = 0;
  int urgent_presents = 0;
  int presents = 0;
  int restores = 0;
  std::vector<Tone> tones;
  std::string screen_at_tones;  // the screen shown when the tones began
  // A termination signal that arrives while the tones play, or during the key waits from the
  // given one on (counted from 1); 0 for none.
  int signal_during_tones = 0;
  int signal_at_key_wait = 0;
  int signal_during_key_wait = 0;
  std::string last_snapshot;  // the screen at the last urgent present or restore
  // Whether last_snapshot is kept; a caller that never looks at it saves the copies.
  bool keep_screens = true;
  // After each non-urgent present, this many routine presents are passed over, as a device that
  // draws now and then asks (Device::PassOverRoutinePresents).
  std::int64_t routine_presents_to_pass_over = 0;
  // Called at every key wait with its number (from 1) before it is answered, and at every
  // present with the count of presents so far: a test changes files there, or records a signal.
  std::function<void(int)> at_key_wait;
  std::function<void(int)> at_present;

  void Present(const Screen& screen, bool urgent) override {
    ++presents;
    if (at_present) at_present(presents);
    if (urgent) {
      ++urgent_presents;
      Keep(screen);
    } else {
      PassOverRoutinePresents(routine_presents_to_pass_over);
    }
  }
  void WaitForKey(const Screen& screen) override {
    ++key_waits;
    Keep(screen);
    if (at_key_wait) at_key_wait(key_waits);
    if (signal_at_key_wait != 0 && key_waits >= signal_at_key_wait) {
      RecordSignal(signal_during_key_wait);
    }
  }
  bool ReadTypedLine(Screen& screen, std::string& line) override {
    Keep(screen);
    if (typed_lines.empty()) {
      line.clear();
      return false;
    }
    LineEditor editor(screen);
    editor.Type(typed_lines.front());
    typed_lines.pop_front();
    line = editor.Text();
    return true;
  }
  void DiscardTypeAhead() override { ++discards; }
  void PlayTones(const Screen& screen, std::span<const Tone> played) override {
    screen_at_tones = screen.Snapshot();
    tones.insert(tones.end(), played.begin(), played.end());
    if (signal_during_tones != 0) RecordSignal(signal_during_tones);
  }
  bool IsInteractive() const override { return interactive; }
  void Restore(const Screen& screen) override {
    ++restores;
    Keep(screen);
  }

 private:
  void Keep(const Screen& screen) {
    if (keep_screens) last_snapshot = screen.Snapshot();
  }
};

}  // namespace recipesort::testing
