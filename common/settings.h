// The settings file DELP.CFG, the four letter-case transformations, and the case rules of the
// program as one table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/settings_file.h"
#include "platform/channels.h"
#include "platform/names.h"

namespace recipesort {

inline constexpr Channel kSettingsChannel = 10;

// The three numbers of DELP.CFG, in the order the file holds them.
struct CaseStyle {
  std::int16_t first = 0;
  std::int16_t second = 0;
  std::int16_t third = 0;
  friend bool operator==(const CaseStyle&, const CaseStyle&) = default;
};

// Opens DELP.CFG on channel 10 and reads groups of three numbers while anything is left; the
// last group wins. A byte order mark before a number and empty lines at the end are passed
// over. Items that do not fill their last group stop with "Input past end of file", the cause
// noted as the word that is not a number or else as the count of numbers. The channel stays
// open (CloseAll closes it).
CaseStyle ReadSettings(ChannelTable& files);

// Bytes "a" to "z" become capitals; every other byte stays.
std::string UpperCase(std::string_view text);
// Bytes "A" to "Z" become small; every other byte stays.
std::string LowerCase(std::string_view text);
// The first byte made a capital, the rest small.
std::string FirstCapital(std::string_view text);
// Made small, then the first byte and every byte after a blank, "-" or "(" made a capital.
std::string WordCapitals(std::string_view text);
// The text without blanks at either end, made small: how titles and keywords are taken from
// their lines before a case rule is applied.
std::string SmallText(std::string_view text);

// The places where the program chooses a letter case from the CaseStyle.
enum class CaseRule {
  kTitle,             // titles of Plattero-kind recipes and of OTHER, Stevens and Vittles records
  kRecordTitle,       // titles of CompuChef, Meal-Master and MRS records
  kPlatteroKeywords,  // the keywords line of Plattero-kind recipes
  kRecordKeywords,    // keywords of Meal-Master, MRS and Vittles records
  kCategory,          // each CompuChef category
  kOtherKeyword,      // the one keyword of every OTHER record
  kDefaultKeyword,    // the keyword of CompuChef, Stevens and Vittles records that have none
};

enum class LetterCase { kUpper, kLower, kFirst, kWords };

// The letter case that `rule` gives for `style`. For the two keyword rules of records without
// keywords it is the case of "misc".
LetterCase CaseFor(CaseRule rule, const CaseStyle& style);

// The transformation of a LetterCase applied to `text`.
std::string ApplyCase(LetterCase letter_case, std::string_view text);
// The same, made to `text` itself.
void ApplyCaseInPlace(LetterCase letter_case, std::string& text);
// The same, written to `out`, which has room for `text` and is either `text` itself or apart
// from it.
void ApplyCaseTo(LetterCase letter_case, std::string_view text, char* out);

// What CaseOf is given as the byte before the first byte of a text.
inline constexpr int kNoByteBefore = -1;

// The byte of a text in `letter_case`, after the byte `before` (0 to 255, or kNoByteBefore): the
// transformation a byte at a time, for a text that is cased as it is built.
inline char CaseOf(LetterCase letter_case, char byte, int before) {
  const bool first = before == kNoByteBefore;
  switch (letter_case) {
    case LetterCase::kUpper:
      return CapitalOf(byte);
    case LetterCase::kLower:
      return SmallOf(byte);
    case LetterCase::kFirst:
      return first ? CapitalOf(byte) : SmallOf(byte);
    case LetterCase::kWords: {
      // Tested with | and not ||: with no branch between the tests, the compiler can case many
      // bytes at once.
      const bool starts_word = static_cast<int>(first) | static_cast<int>(before == ' ') |
                               static_cast<int>(before == '-') | static_cast<int>(before == '(');
      return starts_word ? CapitalOf(byte) : SmallOf(byte);
    }
  }
  return byte;
}

// ApplyCase(CaseFor(rule, style), text).
std::string ApplyRule(CaseRule rule, const CaseStyle& style, std::string_view text);

// "misc" in the case of kOtherKeyword or kDefaultKeyword: "MISC", "Misc" or "misc".
std::string DefaultKeyword(CaseRule rule, const CaseStyle& style);

}  // namespace recipesort
