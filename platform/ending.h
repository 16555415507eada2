// How the program ends: one path for the normal end, error screens, fatal stops and signals.
#pragma once

#include <string_view>

#include "platform/failure.h"

namespace recipesort {

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitRecipeError = 1;
// The person left the question for the capture's name (Escape): the run did not do its work,
// and nothing was changed.
inline constexpr int kExitLeftTheQuestion = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitFatal = 255;

// Thrown by the ending path once every file is closed and the console restored; caught only in
// main (and in tests, which then look at the files and the screen).
struct ProgramEnd {
  int status;
};

// The ending path as the file layer sees it. The console implements it; tests may supply their
// own. Both operations end the program and never return.
class Ending {
 public:
  // Shows the failure's message, closes every channel, waits for a key when the console is
  // interactive, and ends with status 255.
  [[noreturn]] virtual void FatalStop(Failure failure) = 0;

  // Returns when no termination signal is pending; otherwise closes every channel, restores the
  // console and ends with status 128 + signal. The file layer calls it at every read, the
  // console at every key wait.
  virtual void PollSignals() = 0;

 protected:
  Ending() = default;
  ~Ending() = default;
  Ending(const Ending&) = default;
  Ending& operator=(const Ending&) = default;
};

}  // namespace recipesort
