// The single-line box of the conversion and error screens, and the falling alert tone.
#include "common/frames.h"

#include <string>

namespace recipesort {

namespace {

// Code page 437 glyphs of the single-line box.
constexpr char kTopLeft = '\xDA';
constexpr char kTopRight = '\xBF';
constexpr char kBottomLeft = '\xC0';
constexpr char kBottomRight = '\xD9';
constexpr char kHorizontal = '\xC4';
constexpr char kVertical = '\xB3';

constexpr int kHighestTone = 2000;
constexpr int kLowestTone = 1000;
constexpr int kToneStep = 10;
constexpr double kTicksPerSecond = 18.2;
constexpr double kToneTicksTimesHz = 300.0;  // a tone lasts 300 / f clock ticks

std::string FrameRow(char left, char inside, char right, int inside_width) {
  std::string row(static_cast<std::size_t>(inside_width) + 2, inside);
  row.front() = left;
  row.back() = right;
  return row;
}

}  // namespace

void DrawFrame(Console& console, int top, int bottom, int left, int right) {
  const int inside_width = right - left - 1;
  console.MoveCursor(top, left);
  console.PrintText(FrameRow(kTopLeft, kHorizontal, kTopRight, inside_width));
  const std::string middle = FrameRow(kVertical, ' ', kVertical, inside_width);
  for (int row = top + 1; row < bottom; ++row) {
    console.MoveCursor(row, left);
    console.PrintText(middle);
  }
  console.MoveCursor(bottom, left);
  console.PrintText(FrameRow(kBottomLeft, kHorizontal, kBottomRight, inside_width));
}

std::vector<Tone> AlertTones() {
  std::vector<Tone> tones;
  tones.reserve((kHighestTone - kLowestTone) / kToneStep + 1);
  for (int frequency = kHighestTone; frequency >= kLowestTone; frequency -= kToneStep) {
    tones.push_back(Tone{frequency, kToneTicksTimesHz / frequency / kTicksPerSecond});
  }
  return tones;
}

void SoundAlert(Console& console) {
  const std::vector<Tone> tones = AlertTones();
  console.Output().PlayTones(console.ScreenModel(), tones);
  console.PollSignals();  // a signal during the tone ends the run as that signal
}

}  // namespace recipesort
