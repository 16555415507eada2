// Reads DELP.CFG into a CaseStyle, and holds the four letter-case transformations and the table
// of case rules that every capture and converter asks.
#include "common/settings.h"

#include <array>
#include <optional>
#include <span>
#include <string>

#include "common/recipe_lines.h"
#include "common/text.h"
#include "platform/names.h"

namespace recipesort {
namespace {

// A value pattern of a rule row: the value must be exactly 0 or exactly 1, or anything.
enum class Value { k0, k1, kAny };

struct CaseRow {
  Value first;
  Value second;
  Value third;
  LetterCase letter_case;
};

using enum Value;
using enum LetterCase;

// Each rule is a list of rows; the first row whose patterns match the CaseStyle gives the
// letter case, and every list ends with a row that matches anything.

// Titles of Plattero-kind recipes and of OTHER, Stevens and Vittles records.
constexpr CaseRow kTitleRows[] = {
    {k1, kAny, kAny, kUpper},
    {kAny, kAny, kAny, kWords},
};
// Titles of CompuChef, Meal-Master and MRS records.
constexpr CaseRow kRecordTitleRows[] = {
    {k1, k0, kAny, kUpper},
    {k1, k1, kAny, kUpper},
    {kAny, kAny, kAny, kWords},
};
// Keywords of Plattero-kind recipes; the keyword of OTHER records follows it.
constexpr CaseRow kPlatteroKeywordRows[] = {
    {k1, k1, k0, kUpper},
    {k0, k1, k0, kWords},
    {k1, k0, k1, kWords},
    {kAny, kAny, kAny, kLower},
};
// Keywords of Meal-Master, MRS and Vittles records; the default keyword follows it.
constexpr CaseRow kRecordKeywordRows[] = {
    {k1, k1, kAny, kUpper},
    {k0, k1, k0, kWords},
    {k1, k0, k1, kWords},
    {kAny, kAny, kAny, kLower},
};
// Each CompuChef category.
constexpr CaseRow kCategoryRows[] = {
    {k1, k1, kAny, kUpper},
    {k1, k0, k0, kLower},
    {k0, k0, kAny, kLower},
    {kAny, kAny, kAny, kFirst},
};

// The rows of each CaseRule, in the order of the enumeration. The two default keywords follow the
// keyword rules of the same places: OTHER's that of Plattero-kind recipes, the other that of
// records.
constexpr std::array<std::span<const CaseRow>, 7> kRuleRows = {
    kTitleRows,    kRecordTitleRows,     kPlatteroKeywordRows, kRecordKeywordRows,
    kCategoryRows, kPlatteroKeywordRows, kRecordKeywordRows,
};

static_assert(kRuleRows.size() == static_cast<std::size_t>(CaseRule::kDefaultKeyword) + 1,
              "one list of rows for every CaseRule");

bool Matches(Value pattern, std::int16_t value) {
  switch (pattern) {
    case k0:
      return value == 0;
    case k1:
      return value == 1;
    case kAny:
      return true;
  }
  return false;
}

bool Matches(const CaseRow& row, const CaseStyle& style) {
  return Matches(row.first, style.first) && Matches(row.second, style.second) &&
         Matches(row.third, style.third);
}

// The items of DELP.CFG gathered into groups of three. Empty lines at the end of the file (an
// editor's last line end, say) are no items: an empty line counts as 0 only where an item
// follows it.
class SettingsItems {
 public:
  void Take(const NumberItem& item) {
    if (item.blank) {
      ++blank_items_held_;
      return;
    }
    for (; blank_items_held_ > 0; --blank_items_held_) Add(0);
    if (!item.number && first_word_.empty()) {
      first_word_ = item.head_cut ? item.head + "..." : item.head;
    }
    Add(item.value);
  }
  // How many items of the last group have been read; 0 when every group is complete.
  std::size_t InGroup() const { return in_group_; }
  // The last complete group; (0, 0, 0) when there is none.
  CaseStyle Style() const { return style_; }
  // What the file holds wrong when its last group is not complete: an item that is not a number
  // when there is one, or else the count of numbers.
  FailureCause FaultIn(std::string_view file) const {
    FailureCause cause{0, std::string(file)};
    if (!first_word_.empty()) {
      cause.content = ContentFault::kNotANumber;
      cause.item = first_word_;
    } else {
      cause.content = ContentFault::kIncompleteGroup;
      cause.items = items_;
    }
    return cause;
  }

 private:
  void Add(std::int16_t value) {
    group_[in_group_] = value;
    ++items_;
    in_group_ = (in_group_ + 1) % group_.size();
    if (in_group_ == 0) style_ = CaseStyle{group_[0], group_[1], group_[2]};
  }

  std::array<std::int16_t, 3> group_{};
  std::size_t in_group_ = 0;
  std::int64_t items_ = 0;
  std::int64_t blank_items_held_ = 0;  // empty items not yet known to be followed by another
  std::string first_word_;             // the first item that is not a number, as far as kept
  CaseStyle style_;
};

}  // namespace

CaseStyle ReadSettings(ChannelTable& files) {
  SettingsItems items;
  files.OpenForReading(kSettingsChannel, kSettingsFileName);
  while (!files.AtEndOfFile(kSettingsChannel)) {
    const std::optional<NumberItem> item = files.ReadNumberItem(kSettingsChannel);
    if (!item) break;  // blanks at the end
    items.Take(*item);
  }
  if (items.InGroup() != 0) {
    files.Stop(Failure::kInputPastEndOfFile, items.FaultIn(files.FileName(kSettingsChannel)));
  }
  return items.Style();
}

std::string UpperCase(std::string_view text) {
  return ApplyCase(kUpper, text);
}

std::string LowerCase(std::string_view text) {
  return ApplyCase(kLower, text);
}

std::string FirstCapital(std::string_view text) {
  return ApplyCase(kFirst, text);
}

std::string WordCapitals(std::string_view text) {
  return ApplyCase(kWords, text);
}

std::string SmallText(std::string_view text) {
  return LowerCase(TrimBlanks(text));
}

LetterCase CaseFor(CaseRule rule, const CaseStyle& style) {
  for (const CaseRow& row : kRuleRows[static_cast<std::size_t>(rule)]) {
    if (Matches(row, style)) return row.letter_case;
  }
  return kLower;  // not reached: every list ends with a row that matches anything
}

namespace {

// ApplyCaseTo for one case known at compile time, so that the choice of case is made once per
// text, not once per byte. The byte before each byte is read from `in`: a text cased in place
// reads it cased, which leaves a separator a separator and a letter a letter. A loop of its own
// for each byte after the first, which the compiler can run on many bytes at once when `out` is
// not `in`.
template <LetterCase kCase>
void CaseEachByte(const char* in, std::size_t size, char* out) {
  if (size == 0) return;
  out[0] = CaseOf(kCase, in[0], kNoByteBefore);
  for (std::size_t index = 1; index < size; ++index)
    out[index] = CaseOf(kCase, in[index], static_cast<unsigned char>(in[index - 1]));
}

}  // namespace

void ApplyCaseTo(LetterCase letter_case, std::string_view text, char* out) {
  switch (letter_case) {
    case kUpper:
      return CaseEachByte<kUpper>(text.data(), text.size(), out);
    case kLower:
      return CaseEachByte<kLower>(text.data(), text.size(), out);
    case kFirst:
      return CaseEachByte<kFirst>(text.data(), text.size(), out);
    case kWords:
      return CaseEachByte<kWords>(text.data(), text.size(), out);
  }
}

void ApplyCaseInPlace(LetterCase letter_case, std::string& text) {
  ApplyCaseTo(letter_case, text, text.data());
}

std::string ApplyCase(LetterCase letter_case, std::string_view text) {
  std::string result(text.size(), ' ');
  ApplyCaseTo(letter_case, text, result.data());
  return result;
}

std::string ApplyRule(CaseRule rule, const CaseStyle& style, std::string_view text) {
  return ApplyCase(CaseFor(rule, style), text);
}

std::string DefaultKeyword(CaseRule rule, const CaseStyle& style) {
  return ApplyRule(rule, style, kMiscKeyword);
}

}  // namespace recipesort
