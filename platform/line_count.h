// Counting the lines of a file that begin with a given text, by scanning its bytes in large
// reads rather than reading it line by line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/signals.h"

namespace recipesort {

// The number of lines of the regular file `name` that begin with `mark` (not empty), with lines
// ended as the channels end them (NUL and SUB bytes aside, which a converted file never holds);
// 0 when there is no such file, and -1 when it is not a regular file or cannot be read, or when
// a termination signal is recorded meanwhile (also by a Ctrl-C on `keyboard`, when given): the
// caller then ends as the signal says.
std::int64_t CountLinesBeginningWith(FileSystem& system, const std::string& name,
                                     std::string_view mark, KeyboardWatch* keyboard = nullptr);

}  // namespace recipesort
