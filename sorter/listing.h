// The directory listing shown before the question for the input file's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/file_system.h"

namespace recipesort {

// The 18-column (or wider, for long names) text of one entry: the name before its first dot
// padded to 8, the rest padded to 4, then "<DIR> " or six blanks.
std::string ListingCell(const DirectoryEntry& entry);

// The name that a cell shows as `shown`, typed as it stands there: the blanks that pad the part
// before the dot removed ("SAMPLE  .TXT" is SAMPLE.TXT). A name without such blanks is itself.
std::string NameFromListing(std::string_view shown);

// The current directory's full path; "." when it has none, with `removed` set when that is
// because the directory has been removed.
std::string CurrentDirectory(FileSystem& system, bool& removed);

// Shows the current directory's full path, every entry in 18-column cells, and the free bytes
// available to the user. An empty directory stops with "File not found".
void ListDirectory(Console& console);

}  // namespace recipesort
