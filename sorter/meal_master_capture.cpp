// Meal-Master recipes: both captures mark their recipes on the MealMast progress rows, and replace
// the terminator by a line of hyphens instead of blanking the line above it.
#include "sorter/meal_master_capture.h"

#include <algorithm>
#include <optional>

#include "common/recipe_lines.h"
#include "common/text.h"
#include "sorter/error_screens.h"
#include "sorter/header_recognition.h"

namespace recipesort {
namespace {

constexpr std::size_t kRuleColumn = 3;
constexpr std::size_t kRuleLength = 74;

constexpr std::size_t kExtractedTerminatorColumn = 26;

// Two end lines of the later form; many recipes of the old form end with the five hyphens too.
constexpr std::string_view kFiveHyphens = "-----";
constexpr std::string_view kEndMark = "MMMMM";

constexpr std::size_t kRepairedHyphens = 13;
constexpr std::size_t kRepairedLength = 79;  // thirteen hyphens and 66 characters

constexpr std::size_t kSectionHyphens = 7;
constexpr std::size_t kSectionLength = 77;  // seven hyphens and 70 characters
constexpr std::size_t kFirstSectionSlot = 7;
// The title, categories and servings lines of an importable recipe.
constexpr std::size_t kFirstHeadSlot = 3;
constexpr std::size_t kTitleAfterHeaderSlot = 2;
constexpr std::size_t kServingsSlot = 5;

constexpr std::string_view kServings = "  Servings: ";
// The label of a title line, after any blanks; the converter knows the title line by it too.
constexpr std::string_view kTitleLabel = "Title: ";
constexpr std::string_view kFiveBlanks = "     ";

void EraseLeadingBlanks(std::string& line) {
  line.erase(0, LeadingBlanks(line));
}

// True when the line is `mark` with nothing after it but blanks, which mail software and editors
// add. A tab is no blank here, as in every other line test. Asked of every line of both captures:
// testing the first byte before the rest keeps it inline and free of a memcmp call, which
// otherwise costs 8.6% more instructions of a run on 10 MB of the bench archive (callgrind).
inline bool IsMarkLine(std::string_view line, std::string_view mark) {
  if (line.empty() || line.front() != mark.front()) return false;
  return BeginsWith(line, mark) &&
         LeadingBlanks(line.substr(mark.size())) == line.size() - mark.size();
}

// The sign that a rule line of the extracted form is repaired with; 0 for every other line, most
// of which hold no tilde in the rule's column.
char RuleLineFill(std::string_view line) {
  if (!HasAt(line, kRuleColumn, "~")) return 0;
  if (HasAt(line, kRuleColumn, "~------------")) return '+';
  if (HasAt(line, kRuleColumn, "~============")) return '=';
  return 0;
}

// A section line of the importable form, with or without blanks before it. Asked of nearly every
// line of the importable capture, most of which begin with neither mark's first character.
inline bool IsSectionLine(std::string_view line) {
  const std::string_view text = TrimLeadingBlanks(line);
  if (text.empty() || (text.front() != 'M' && text.front() != '=')) return false;
  return BeginsWith(text, "MMMMM--") || BeginsWith(text, "=*=----");
}

// A rule line of tilde and hyphens that real recipes hold in their text.
bool IsImportableRuleLine(std::string_view line) {
  return HasAt(line, kRuleColumn, "~------------");
}

// Whether RepairImportableLine may change the line that takes slot `slot`. A rule line is kept as
// read, and so is a terminator in slots 3 to 5, so that a short recipe still ends there; with the
// title right after the header, slot 5 holds no servings line and is kept too. Asked of every
// line of the importable capture: kept inline there, it saves 0.7% of a run's instructions on the
// 50 MB archive (callgrind).
inline bool MayRepairImportableLine(std::string_view line, std::size_t slot, ImportableHead head) {
  if (slot >= kFirstHeadSlot && slot <= kServingsSlot) {
    if (slot == kServingsSlot && head == ImportableHead::kTitleAfterHeader) return false;
    return !IsImportableRuleLine(line) && !IsImportableTerminator(line);
  }
  return slot >= kFirstSectionSlot && slot <= kMostRecipeLines && IsSectionLine(line);
}

// The servings line loses its leading blanks when it begins with "S" or "Yield"; a line of
// blanks stays as read; any other gets "  Servings: " in front.
void RepairServingsLine(std::string& line, std::string& scratch) {
  const std::string_view text = TrimLeadingBlanks(line);
  if (text.empty()) return;
  if (BeginsWith(text, "S") || BeginsWith(text, "Yield")) {
    EraseLeadingBlanks(line);
  } else {
    scratch.assign(kServings).append(text);
    line.swap(scratch);
  }
}

}  // namespace

void RepairExtractedRuleLine(std::string& line) {
  const char fill = RuleLineFill(line);
  if (fill != 0) line.assign("  ").append(kRuleLength, fill);
}

bool IsExtractedTerminator(std::string_view line) {
  // Most lines hold neither a plus sign nor a hyphen at the column of the first two forms.
  const bool may_hold_rule =
      HasAt(line, kExtractedTerminatorColumn, "+") || HasAt(line, kExtractedTerminatorColumn, "-");
  if (may_hold_rule && (HasAt(line, kExtractedTerminatorColumn, "+-+-+-+-+-+-+") ||
                        HasAt(line, kExtractedTerminatorColumn, "-------------"))) {
    return true;
  }
  return IsMarkLine(line, kFiveHyphens);
}

ColumnCheck CheckExtractedColumns(std::string_view line) {
  if (line.empty()) return ColumnCheck::kKeep;
  const char first = line.front();
  if (first == '\r' || first == '\n' || first == ' ') return ColumnCheck::kKeep;
  if (BeginsWith(line, "Ca") || BeginsWith(line, "--")) return ColumnCheck::kKeep;
  if (std::string_view("=+*_x").find(first) != std::string_view::npos) return ColumnCheck::kRepair;
  return ColumnCheck::kError;
}

void RepairExtractedColumns(std::string& line) {
  line.resize(std::clamp(line.size(), kRepairedHyphens, kRepairedLength));
  std::fill_n(line.begin(), kRepairedHyphens, '-');
}

ImportableHead ImportableHeadOf(std::string_view second_line) {
  return BeginsWith(TrimLeadingBlanks(second_line), kTitleLabel) ? ImportableHead::kTitleAfterHeader
                                                                 : ImportableHead::kUsual;
}

void RepairImportableLine(std::string& line, std::size_t slot, ImportableHead head,
                          std::string& scratch) {
  if (!MayRepairImportableLine(line, slot, head)) return;
  if (slot == kFirstHeadSlot) {
    const std::string_view text = TrimLeadingBlanks(line);
    scratch.assign(kFiveBlanks).append(text);
    line.swap(scratch);
  } else if (slot == kFirstHeadSlot + 1) {
    EraseLeadingBlanks(line);
  } else if (slot == kServingsSlot) {
    RepairServingsLine(line, scratch);
  } else {
    EraseLeadingBlanks(line);
    line.resize(std::min(line.size(), kSectionLength));
    std::fill_n(line.begin(), kSectionHyphens, '-');
  }
}

bool IsImportableTerminator(std::string_view line) {
  // Each form begins with a hyphen or "M" or holds a hyphen in column 30: most lines do neither.
  const char first = line.empty() ? '\0' : line.front();
  if (first != '-' && first != 'M' && !HasAt(line, 30, "-")) return false;
  if (BeginsWith(line, "-------") && !HasAt(line, 35, "----------")) return false;
  const bool ends = BeginsWith(line, kFiveHyphens) || BeginsWith(line, kTearLine) ||
                    HasAt(line, 30, "--------------------") || IsMarkLine(line, kEndMark);
  return ends && !IsImportableRuleLine(line);
}

std::optional<RecipeFault> CaptureExtractedMealMaster(CaptureCycle& cycle,
                                                      MealMasterVariant variant) {
  const MealMasterVariantInfo& info = VariantInfo(variant);
  const CaptureKind capture{RecipeKind::kMealMast,
                            info.colour,
                            ColourTime::kAtClose,
                            info.sorted_file,
                            RecipeEnd::kHyphensForTerminator,
                            false,
                            info.end_line_length};
  return cycle.Run(capture, [&cycle](std::string_view& line) {
    if (RuleLineFill(line) != 0) cycle.Repair(line, RepairExtractedRuleLine);
    if (IsExtractedTerminator(line)) return LineVerdict::kTerminator;
    // With --keep-going, a recipe whose end line is missing or mistyped is set aside where the
    // next Meal-Master recipe begins, so that it does not run on and take that recipe's end line.
    // A line that ends the recipe or is a rule line is the recipe's own, as without the option.
    if (cycle.KeepsGoing() && IsMealMasterHeader(line)) {
      return cycle.SetAsideAtLine(FaultCause::kRunsIntoNext);
    }
    switch (CheckExtractedColumns(line)) {
      case ColumnCheck::kKeep:
        break;
      case ColumnCheck::kRepair:
        cycle.Repair(line, RepairExtractedColumns);
        break;
      case ColumnCheck::kError:
        return cycle.FaultAtLine(kMealMasterColumnError, FaultCause::kTextInColumns);
    }
    return LineVerdict::kStore;
  });
}

std::optional<RecipeFault> CaptureImportableMealMaster(CaptureCycle& cycle) {
  const RecipeKindInfo& info = KindInfo(RecipeKind::kMealMast);
  const CaptureKind capture{RecipeKind::kMealMast,
                            info.colour,
                            ColourTime::kAtHeader,
                            info.sorted_file,
                            RecipeEnd::kHyphensForTerminator,
                            false,
                            kImportableEndLineLength};
  ImportableHead head = ImportableHead::kUsual;
  return cycle.Run(capture, [&cycle, &head](std::string_view& line) {
    const std::size_t slot = cycle.NextSlot();
    if (slot == kTitleAfterHeaderSlot) head = ImportableHeadOf(line);
    if (MayRepairImportableLine(line, slot, head)) {
      cycle.Repair(line, [&cycle, slot, head](std::string& copy) {
        RepairImportableLine(copy, slot, head, cycle.Scratch());
      });
    }
    return IsImportableTerminator(line) ? LineVerdict::kTerminator : LineVerdict::kStore;
  });
}

}  // namespace recipesort
