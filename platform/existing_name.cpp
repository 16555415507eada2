// Finding an existing file by its name: the exact name, then the one entry of its directory that
// differs only in letter case, as a capture typed in small letters finds CAPTURE.TXT.
#include "platform/existing_name.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <vector>

#include "platform/names.h"

namespace recipesort {

FoundName FindExistingName(FileSystem& system, std::string_view name) {
  std::string exact(name);
  struct stat info {};
  if (!exact.empty() && system.Status(exact, info) == 0) return {std::move(exact), 0};
  if (!exact.empty() && errno != ENOENT) return {{}, errno};

  const std::string_view entry_name = EntryPart(name);
  if (entry_name.empty()) return {{}, ENOENT};
  const std::string_view directory_part = DirectoryPart(name);
  const std::string directory(directory_part.empty() ? std::string_view(".") : directory_part);
  const std::optional<std::vector<DirectoryEntry>> entries = system.Entries(directory);
  // A directory that cannot be listed holds no match to be found, unless no descriptor was left
  // to list it with.
  if (!entries) return {{}, errno == EMFILE || errno == ENFILE ? errno : ENOENT};
  const std::string* match = nullptr;
  int matches = 0;
  for (const DirectoryEntry& entry : *entries) {
    if (!EqualInAnyCase(entry.name, entry_name)) continue;
    ++matches;
    match = &entry.name;
  }
  if (matches != 1) return {{}, ENOENT};
  return {std::string(name.substr(0, name.size() - entry_name.size())) + *match, 0};
}

}  // namespace recipesort
