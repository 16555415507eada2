// The directory listing shown before the question for the input file's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/file_system.h"

namespace recipesort {

// The 18-column (or wider, for long names) text of one entry: the name before its first dot
// padded to 8, the rest padded to 4, then "<DIR> " or six blanks.
std::string ListingCell(const DirectoryEntry& entry);

// Shows the current directory's full path, every entry in 18-column cells, and the free bytes
// available to the user. An empty directory stops with "File not found".
void ListDirectory(Console& console);

}  // namespace recipesort
