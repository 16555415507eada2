// A device for tests: answers key waits and typed lines from a script, records what was
// presented and played, and never sleeps.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/device.h"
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
  std::string last_snapshot;  // the screen at the last urgent present or restore
  // Whether last_snapshot is kept; a caller that never looks at it saves the copies.
  bool keep_screens = true;

  void Present(const Screen& screen, bool urgent) override {
    ++presents;
    if (urgent) {
      ++urgent_presents;
      Keep(screen);
    }
  }
  void WaitForKey(const Screen& screen) override {
    ++key_waits;
    Keep(screen);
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
  void PlayTones(std::span<const Tone> played) override {
    tones.insert(tones.end(), played.begin(), played.end());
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
