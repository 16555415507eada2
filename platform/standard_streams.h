// The standard descriptors at start-up: a program started with one of them closed (as cron or a
// service manager may do) would hand that number to the first file or pipe it opens, and then
// read from or write to it as if it were the terminal or the transcript.
#pragma once

namespace recipesort {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that a closed standard
// input reads as the end of input and closed output goes nowhere. Call before anything opens a
// descriptor.
void OpenClosedStandardStreams();

}  // namespace recipesort
