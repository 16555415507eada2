// The capture's name looked up as a person gives it, before anything is opened, so that a name
// that finds no file can be asked for again (at the question) or refused (on the command line)
// while every file is still as it was.
#include "sorter/capture_name.h"

#include <cerrno>
#include <string>

#include "platform/existing_name.h"
#include "screen/screen.h"
#include "sorter/listing.h"

namespace recipesort {
namespace {

constexpr std::string_view kNothingTyped =
    "No name was typed; type the capture's name, or Escape to leave.";
// "%s" stands for the name as typed, cut to fit the row.
constexpr std::string_view kNoSuchFile = "No file %s here; type another name, or Escape to leave.";
constexpr std::string_view kCutMark = "...";

bool NotFound(int error) {
  return error == ENOENT || error == ENOTDIR;
}

CaptureLookup Missing(FileSystem& system, std::string_view given, int error) {
  bool removed = false;
  CurrentDirectory(system, removed);
  if (removed) return {std::string(given), Failure::kFileNotFound, {ENOENT, "."}};
  return {std::string(given), FailureFromOpenErrno(error, given), {error, std::string(given)}};
}

}  // namespace

CaptureLookup FindCapture(FileSystem& system, std::string_view given) {
  if (given.empty()) return {{}, Failure::kBadFileNameOrNumber, {}};
  const FoundName exact = FindExistingName(system, given);
  if (!NotFound(exact.error)) return {std::string(given), std::nullopt, {}};
  const std::string listed = NameFromListing(given);
  if (listed != given && FindExistingName(system, listed).error == 0) {
    return {listed, std::nullopt, {}};
  }
  return Missing(system, given, exact.error);
}

std::string NotFoundRow(const CaptureLookup& lookup) {
  if (lookup.failure == Failure::kBadFileNameOrNumber) return std::string(kNothingTyped);
  std::string row(kNoSuchFile);
  const std::size_t slot = row.find("%s");
  const std::size_t room = static_cast<std::size_t>(kScreenColumns) - (row.size() - 2);
  std::string name = lookup.name;
  for (char& byte : name) {
    if (static_cast<unsigned char>(byte) < ' ') byte = ' ';
  }
  if (name.size() > room) name = name.substr(0, room - kCutMark.size()).append(kCutMark);
  return row.replace(slot, 2, name);
}

}  // namespace recipesort
