// The single-line box of the conversion and error screens, and the falling alert tone.
#pragma once

#include <vector>

#include "console/console.h"

namespace recipesort {

// Draws a box with corners at (top, left), (top, right), (bottom, left), (bottom, right) and
// blanks its inside, in the colours in force. Leaves the cursor after the bottom right corner.
void DrawFrame(Console& console, int top, int bottom, int left, int right);

// The 101 tones of the alert: 2000 Hz down to 1000 Hz in steps of 10 Hz, each 300/f ticks of
// 1/18.2 second.
std::vector<Tone> AlertTones();

// Plays the alert tones with the screen as it stands in view: the error screen is drawn first,
// so that it is seen while they sound. A signal meanwhile ends the run as that signal.
void SoundAlert(Console& console);

}  // namespace recipesort
