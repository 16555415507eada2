// The capture's name as a person gives it, typed at the question or on the command line, looked
// up before anything is opened: by the exact name, in another letter case, or as the listing
// shows it; and why it names no file when it does not.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/failure.h"
#include "platform/file_system.h"

namespace recipesort {

struct CaptureLookup {
  // The name to open: as given, or the listing's form of it without its padding blanks.
  std::string name;
  // Why no file was found, with the cause for its message: the empty name ("Bad file name or
  // number"), no such file ("File not found", or "Path not found" for a missing directory),
  // or the current directory removed ("File not found" of "."). None when the name is to be
  // opened: found, or failing for another reason, which the open reports.
  std::optional<Failure> failure;
  FailureCause cause;
};

CaptureLookup FindCapture(FileSystem& system, std::string_view given);

// The row under the question after a name that `lookup` did not find: what was wrong and what
// to do, at most 80 columns (a long name is cut).
std::string NotFoundRow(const CaptureLookup& lookup);

}  // namespace recipesort
