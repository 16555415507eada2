// Readable names for the cases of parameterised tests, so that a test's name and a failure's
// message say which case it is.
#pragma once

#include <string>
#include <string_view>

namespace recipesort::testing {

// A case's description as a test name: its words with capital initials, run together; bytes
// other than letters and digits only part words, and two numbers keep an underscore between
// them ("capitals for 1,1,0" gives "CapitalsFor1_1_0").
inline std::string TestName(std::string_view description) {
  const auto is_letter = [](char byte) {
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
  };
  const auto is_digit = [](char byte) { return byte >= '0' && byte <= '9'; };
  std::string name;
  bool word_start = true;
  for (const char byte : description) {
    if (!is_letter(byte) && !is_digit(byte)) {
      word_start = true;
      continue;
    }
    if (word_start && is_digit(byte) && !name.empty() && is_digit(name.back())) name += '_';
    name += word_start && byte >= 'a' && byte <= 'z' ? static_cast<char>(byte - 'a' + 'A') : byte;
    word_start = false;
  }
  return name.empty() ? "Unnamed" : name;
}

}  // namespace recipesort::testing
