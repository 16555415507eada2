// The settings file DELP.CFG, the four letter-case transformations, and the case rules of the
// program as one table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/channels.h"

namespace recipesort {

inline constexpr std::string_view kSettingsFileName = "DELP.CFG";
inline constexpr Channel kSettingsChannel = 10;

// The three numbers of DELP.CFG, in the order the file holds them.
struct CaseStyle {
  std::int16_t first = 0;
  std::int16_t second = 0;
  std::int16_t third = 0;
  friend bool operator==(const CaseStyle&, const CaseStyle&) = default;
};

// Opens DELP.CFG on channel 10 and reads groups of three numbers while anything is left; the
// last group wins. The channel stays open (CloseAll closes it).
CaseStyle ReadSettings(ChannelTable& files);

// Bytes "a" to "z" become capitals; every other byte stays.
std::string UpperCase(std::string_view text);
// Bytes "A" to "Z" become small; every other byte stays.
std::string LowerCase(std::string_view text);
// The first byte made a capital, the rest small.
std::string FirstCapital(std::string_view text);
// Made small, then the first byte and every byte after a blank, "-" or "(" made a capital.
std::string WordCapitals(std::string_view text);

// The places where the program chooses a letter case from the CaseStyle.
enum class CaseRule {
  kT1,  // title of Plattero-kind recipes; OTHER, Stevens and Vittles titles
  kT2,  // title of CompuChef, Meal-Master and MRS records
  kK1,  // keywords of Plattero-kind recipes
  kK2,  // keywords of Meal-Master, MRS and Vittles records
  kK3,  // each CompuChef category
  kD1,  // the one keyword of every OTHER record
  kD2,  // the default keyword of CompuChef, Stevens and Vittles records
};

enum class LetterCase { kUpper, kLower, kFirst, kWords };

// The letter case that `rule` gives for `style`. For D1 and D2 it is the case of "misc".
LetterCase CaseFor(CaseRule rule, const CaseStyle& style);

// The transformation of a LetterCase applied to `text`.
std::string ApplyCase(LetterCase letter_case, std::string_view text);

// ApplyCase(CaseFor(rule, style), text).
std::string ApplyRule(CaseRule rule, const CaseStyle& style, std::string_view text);

// The default keyword of rule D1 or D2: "MISC", "Misc" or "misc".
std::string DefaultKeyword(CaseRule rule, const CaseStyle& style);

}  // namespace recipesort
