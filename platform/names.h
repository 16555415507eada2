// Byte-level helpers for names and texts that every layer shares: the letter case of ASCII
// letters and the parts of a file name.
#pragma once

#include <cstddef>
#include <string_view>

namespace recipesort {

// Only "a" to "z" and "A" to "Z" change; every other byte, also those above 127, stays.
inline char CapitalOf(char byte) {
  return byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
}
inline char SmallOf(char byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
}

// True when the names are equal once capitals "A" to "Z" and small letters are not told apart.
inline bool EqualInAnyCase(std::string_view one, std::string_view other) {
  if (one.size() != other.size()) return false;
  for (std::size_t index = 0; index < one.size(); ++index)
    if (SmallOf(one[index]) != SmallOf(other[index])) return false;
  return true;
}

// What comes before the last "/" of a file name ("/" itself for a name right under the root);
// empty when the name has no directory part.
inline std::string_view DirectoryPart(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  if (slash == std::string_view::npos) return {};
  return slash == 0 ? name.substr(0, 1) : name.substr(0, slash);
}

// What comes after the last "/" of a file name: the entry's own name.
inline std::string_view EntryPart(std::string_view name) {
  const std::size_t slash = name.rfind('/');
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

}  // namespace recipesort
