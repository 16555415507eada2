// Small helpers for tests that run the program as a child process over pipes.
#pragma once

#include <string>

namespace recipesort::testing {

// Makes reads from `descriptor` return at once when nothing is waiting.
void SetNonBlocking(int descriptor);

// Appends what can be read from the non-blocking `descriptor` to `into`; false once the other end
// has been closed.
bool DrainAvailable(int descriptor, std::string& into);

// The exit status of a waited-for child, or 128 + the signal that ended it; -1 otherwise.
int ExitStatusOf(int wait_status);

}  // namespace recipesort::testing
