// Scratch files that no name ever reaches: opened in a directory with O_TMPFILE, so that the
// system removes them however the run ends, SIGKILL included.
#pragma once

#include <string_view>

namespace recipesort {

// An unnamed file, open for reading and writing, in `directory`; where the file system cannot
// make one, a named file removed at once. -1 with errno set when neither can be made.
int CreateUnnamedFile(std::string_view directory);

}  // namespace recipesort
