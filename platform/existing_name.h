// Finding an existing file by its name as a person gives it: the exact name first, then the one
// entry of the same directory whose name differs from it only in the case of ASCII letters.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace recipesort {

struct FoundName {
  std::string name;  // the name under which the file opens; empty when none was found
  // 0 when found; else the errno: ENOENT when neither the exact name nor exactly one entry in
  // another letter case exists (or the directory cannot be listed), EMFILE or ENFILE when no
  // descriptor was left to list it, or the errno of the exact name's status (ENOTDIR, EACCES).
  int error = 0;
};

// Looks `name` up in `system`. An empty name, or one that ends in "/", is not found (ENOENT).
FoundName FindExistingName(FileSystem& system, std::string_view name);

}  // namespace recipesort
