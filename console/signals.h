// Termination signals. The handler only records the signal; the program notices it at its next
// read or key wait and leaves through the ending path.
#pragma once

namespace recipesort {

// Installs handlers for SIGINT, SIGTERM and SIGHUP (without SA_RESTART, so a blocked read
// returns) and for SIGWINCH.
void InstallSignalHandlers();

// The termination signal recorded so far, or 0.
int PendingSignal();

// Records a signal as if it had arrived (Ctrl-C typed in raw mode takes this path).
void RecordSignal(int signal_number);

// True once after every SIGWINCH: the terminal should draw the whole screen again.
bool TakeWindowChange();

// Exit status for a termination signal: 128 + its number (130, 143, 129).
int StatusForSignal(int signal_number);

}  // namespace recipesort
