// Names of the exported recipes and their folder names.
#include "export/recipe_names.h"

#include <array>
#include <functional>

#include "common/text.h"
#include "export/utf8.h"

namespace recipesort {
namespace {

// The base letters of U+00C0 to U+017F (Latin-1 letters and Latin Extended-A), small, from the
// Unicode decomposition of each; ligatures and letters without a decomposition spelt out; the
// two signs among them (multiplication, division) fold to nothing.
constexpr char32_t kFirstFolded = 0xC0;
// An entry's place is its code point less 0xC0, sixteen to a row: U+00E9 is entry 41, "e". An
// entry added or dropped in the middle shifts every later letter.
constexpr std::array<std::string_view, 0xC0> kFoldedLatin = {
    "a", "a", "a",  "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // U+00C0
    "d", "n", "o",  "o",  "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "ss",  // U+00D0
    "a", "a", "a",  "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i",  "i",   // U+00E0
    "d", "n", "o",  "o",  "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y",   // U+00F0
    "a", "a", "a",  "a",  "a", "a", "c",  "c", "c", "c", "c", "c", "c", "c", "d",  "d",   // U+0100
    "d", "d", "e",  "e",  "e", "e", "e",  "e", "e", "e", "e", "e", "g", "g", "g",  "g",   // U+0110
    "g", "g", "g",  "g",  "h", "h", "h",  "h", "i", "i", "i", "i", "i", "i", "i",  "i",   // U+0120
    "i", "i", "ij", "ij", "j", "j", "k",  "k", "k", "l", "l", "l", "l", "l", "l",  "l",   // U+0130
    "l", "l", "l",  "n",  "n", "n", "n",  "n", "n", "n", "n", "n", "o", "o", "o",  "o",   // U+0140
    "o", "o", "oe", "oe", "r", "r", "r",  "r", "r", "r", "s", "s", "s", "s", "s",  "s",   // U+0150
    "s", "s", "t",  "t",  "t", "t", "t",  "t", "u", "u", "u", "u", "u", "u", "u",  "u",   // U+0160
    "u", "u", "u",  "u",  "w", "w", "y",  "y", "y", "z", "z", "z", "z", "z", "z",  "s",   // U+0170
};

// Below U+00C0, and in the general punctuation block, only letters and digits are kept.
constexpr char32_t kLatinSymbolsEnd = 0xC0;
constexpr char32_t kGeneralPunctuation = 0x2000;
constexpr char32_t kGeneralPunctuationEnd = 0x2070;

// Appends nothing for a character that folds away; `sequence` is the character's own bytes, used
// only when no rule above the last line takes it.
void AppendFolded(char32_t code_point, std::string_view sequence, std::string& folded) {
  if (code_point < 0x80) {
    const char byte = static_cast<char>(code_point);
    if (byte >= 'A' && byte <= 'Z') folded += static_cast<char>(byte - 'A' + 'a');
    if ((byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9')) folded += byte;
    return;
  }
  // This stands before the table lookup because the subtraction there is unsigned: a smaller code
  // point would wrap to a huge number, miss the table and be kept as it is.
  if (code_point < kLatinSymbolsEnd) return;
  if (code_point - kFirstFolded < kFoldedLatin.size()) {
    folded += kFoldedLatin[code_point - kFirstFolded];
    return;
  }
  // A curly apostrophe (U+2019) goes here and the straight one goes with the ASCII signs, so both
  // spellings of "Mom's" fold to "moms".
  if (code_point >= kGeneralPunctuation && code_point < kGeneralPunctuationEnd) return;
  folded += sequence;
}

bool IsLeftOutOfFolder(char32_t code_point) {
  return code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point < 0xA0);
}

std::uint64_t KeyOf(std::string_view folder) {
  return std::hash<std::string>{}(FoldName(folder));
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string folded;
  for (std::size_t at = 0; at < name.size();) {
    // The loop moves on by the length that DecodeCodePoint sets, so it ends only if that is at
    // least 1.
    std::size_t length = 0;
    const char32_t code_point = DecodeCodePoint(name, at, length);
    AppendFolded(code_point, name.substr(at, length), folded);
    at += length;
  }
  return folded;
}

std::string FolderNameOf(std::string_view name, std::size_t max_bytes) {
  std::string folder;
  for (std::size_t at = 0; at < name.size();) {
    std::size_t length = 0;
    const char32_t code_point = DecodeCodePoint(name, at, length);
    if (code_point == '/' || code_point == '\\') {
      folder += '-';
    } else if (!IsLeftOutOfFolder(code_point)) {
      folder += name.substr(at, length);
    }
    at += length;
  }
  // A leading dot would hide the folder, or make it "." or "..".
  for (char& byte : folder) {
    if (byte != '.') break;
    byte = '_';
  }
  // Blanks are trimmed after the cut, since the cut itself can leave one at the end: "Apple Pie"
  // cut to 6 bytes is "Apple ", then "Apple".
  folder = std::string(TrimBlanks(CutAtCharacterEnd(folder, max_bytes)));
  return folder.empty() ? std::string(kUntitled) : folder;
}

// Holds only against later claims, so it must be called before the first Claim.
void RecipeNames::Reserve(std::string_view name) {
  taken_.insert(KeyOf(name));
}

bool RecipeNames::Take(std::string_view folder) {
  // The insertion is test and claim in one: false means the key was there already, and nothing
  // changes.
  return taken_.insert(KeyOf(folder)).second;
}

// "Pie", "PIE!" and "pie" claimed in turn become "Pie", "PIE! (2)" and "pie (3)": all three fold
// to "pie", and the number survives folding, as in "pie2".
RecipeName RecipeNames::Claim(std::string_view title, const RecordOrigin& origin) {
  std::string name(TrimBlanks(title));
  if (name.empty()) {
    name = std::string(kUntitled) + " (" + MendUtf8(origin.capture_name) + ", line " +
           std::to_string(origin.header_line) + ")";
  }
  std::string folder = FolderNameOf(name);
  if (Take(folder)) return {name, folder};
  const std::uint64_t base_key = KeyOf(folder);
  // The first clash starts at 2; later ones go on from the stored number, as the reference lets
  // the loop advance it in the map.
  int& number = next_number_.try_emplace(base_key, 2).first->second;
  for (;;) {
    const std::string suffix = " (" + std::to_string(number++) + ")";
    // The name is cut again to leave room for the suffix: with " (2)", 4 bytes, it gets 196 of the
    // 200. The recipe's name itself is not cut.
    std::string numbered_folder = FolderNameOf(name, kLongestFolderName - suffix.size()) + suffix;
    // A number can be taken too: after a recipe titled "Pie 2", the key of "Pie (2)" is in use and
    // the loop tries 3.
    if (Take(numbered_folder)) return {name + suffix, std::move(numbered_folder)};
  }
}

}  // namespace recipesort
