// The one loop through which every writer of the program (files, terminal, transcript) hands
// bytes to the system.
#pragma once

#include <string_view>

#include "platform/signals.h"

namespace recipesort {

// Writes all of `bytes`: one write() call, continued only after a short or interrupted one. A
// descriptor that would block is waited on; once a termination signal has been recorded, that
// wait ends the writing with EINTR, so that a reader who stopped reading cannot hold the program.
// A Ctrl-C typed on `keyboard` during that wait counts as a termination signal. 0, or the errno
// of the failure (EIO for a write that takes nothing).
int WriteAll(int descriptor, std::string_view bytes, KeyboardWatch* keyboard = nullptr);

}  // namespace recipesort
