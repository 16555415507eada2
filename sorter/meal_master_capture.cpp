// Meal-Master recipes: both captures share the MealMast buffer and progress rows, and replace the
// terminator by a line of hyphens instead of blanking the line above it.
#include "sorter/meal_master_capture.h"

#include <algorithm>
#include <optional>

#include "common/recipe_lines.h"
#include "common/text.h"
#include "sorter/capture.h"
#include "sorter/error_screens.h"
#include "sorter/header_recognition.h"
#include "sorter/progress.h"
#include "sorter/set_aside.h"

namespace recipesort {
namespace {

constexpr std::size_t kRuleColumn = 3;
constexpr std::size_t kRuleLength = 74;

constexpr std::size_t kExtractedTerminatorColumn = 26;

constexpr std::size_t kRepairedHyphens = 13;
constexpr std::size_t kRepairedLength = 79;  // thirteen hyphens and 66 characters

constexpr std::size_t kSectionHyphens = 7;
constexpr std::size_t kSectionLength = 77;  // seven hyphens and 70 characters
constexpr std::size_t kFirstSectionSlot = 7;
// The title, categories and servings lines of an importable recipe.
constexpr std::size_t kFirstHeadSlot = 3;
constexpr std::size_t kServingsSlot = 5;

constexpr std::string_view kServings = "  Servings: ";
constexpr std::string_view kFiveBlanks = "     ";

void CloseMealMaster(SortingPass& pass, std::size_t end_line_length, SortedFile sorted_file) {
  RecipeBuffer& buffer = pass.BufferOf(RecipeKind::kMealMast);
  pass.line.assign(end_line_length, '-');
  buffer.Store(pass.line);
  WriteRecipe(pass, buffer, BinOf(sorted_file).channel);
  MarkRecipeSorted(pass, RecipeKind::kMealMast);
}

void EraseLeadingBlanks(std::string& line) {
  line.erase(0, std::min(line.find_first_not_of(' '), line.size()));
}

// The sign that a rule line of the extracted form is repaired with; 0 for every other line.
char RuleLineFill(std::string_view line) {
  if (HasAt(line, kRuleColumn, "~------------")) return '+';
  if (HasAt(line, kRuleColumn, "~============")) return '=';
  return 0;
}

// A section line of the importable form, with or without blanks before it.
bool IsSectionLine(std::string_view line) {
  const std::string_view text = TrimLeadingBlanks(line);
  return BeginsWith(text, "MMMMM--") || BeginsWith(text, "=*=----");
}

// A rule line of tilde and hyphens that real recipes hold in their text.
bool IsImportableRuleLine(std::string_view line) {
  return HasAt(line, kRuleColumn, "~------------");
}

// Whether RepairImportableLine may change the line that takes slot `slot`. A rule line is kept as
// read, and so is a terminator in slots 3 to 5, so that a short recipe still ends there.
bool MayRepairImportableLine(std::string_view line, std::size_t slot) {
  if (slot >= kFirstHeadSlot && slot <= kServingsSlot) {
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

// Makes `line` a copy of itself in `pass.line` and repairs the copy with `repair`: only the lines
// that are rewritten are copied, the others are stored straight from the input's buffer.
template <typename Repair>
void RepairCopy(SortingPass& pass, std::string_view& line, Repair repair) {
  pass.line.assign(line);
  repair(pass.line);
  line = pass.line;
}

}  // namespace

void RepairExtractedRuleLine(std::string& line) {
  const char fill = RuleLineFill(line);
  if (fill != 0) line.assign("  ").append(kRuleLength, fill);
}

bool IsExtractedTerminator(std::string_view line) {
  return HasAt(line, kExtractedTerminatorColumn, "+-+-+-+-+-+-+") ||
         HasAt(line, kExtractedTerminatorColumn, "-------------");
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

void RepairImportableLine(std::string& line, std::size_t slot, std::string& scratch) {
  if (!MayRepairImportableLine(line, slot)) return;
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
  if (BeginsWith(line, "-------") && !HasAt(line, 35, "----------")) return false;
  const bool ends = BeginsWith(line, "-----") || BeginsWith(line, kTearLine) ||
                    HasAt(line, 30, "--------------------") || line == "MMMMM";
  return ends && !IsImportableRuleLine(line);
}

void CaptureExtractedMealMaster(SortingPass& pass, MealMasterVariant variant) {
  RecipeBuffer& buffer = pass.BufferOf(RecipeKind::kMealMast);
  const std::int64_t header_line_no = pass.input_line_no;
  std::string_view line = pass.line;  // the header
  for (;;) {
    if (StopWhenFull(pass, buffer, RecipeKind::kMealMast, kMealMasterEndError, header_line_no)) {
      return;
    }
    const LineOrEnd next = StoreAndReadNext(pass, buffer, line);
    if (!next) return;
    line = *next;
    if (RuleLineFill(line) != 0) RepairCopy(pass, line, RepairExtractedRuleLine);
    if (IsExtractedTerminator(line)) break;
    // With --keep-going, a recipe whose end line is missing or mistyped is set aside where the
    // next Meal-Master recipe begins, so that it does not run on and take that recipe's end line.
    // A line that ends the recipe or is a rule line is the recipe's own, as without the option.
    if (pass.keep_going && IsMealMasterHeader(line)) {
      pass.fault =
          RecipeFault{RecipeKind::kMealMast, FaultCause::kRunsIntoNext, pass.input_line_no};
      return;
    }
    switch (CheckExtractedColumns(line)) {
      case ColumnCheck::kKeep:
        break;
      case ColumnCheck::kRepair:
        RepairCopy(pass, line, RepairExtractedColumns);
        break;
      case ColumnCheck::kError:
        StopAtFault(pass, kMealMasterColumnError, pass.input_line_no,
                    {RecipeKind::kMealMast, FaultCause::kTextInColumns, pass.input_line_no});
        return;
    }
  }
  const MealMasterVariantInfo& info = VariantInfo(variant);
  SetKindColour(pass, info.colour);
  CloseMealMaster(pass, info.end_line_length, info.sorted_file);
}

void CaptureImportableMealMaster(SortingPass& pass) {
  const RecipeKindInfo& info = KindInfo(RecipeKind::kMealMast);
  RecipeBuffer& buffer = pass.BufferOf(RecipeKind::kMealMast);
  const std::int64_t header_line_no = pass.input_line_no;
  std::string_view line = pass.line;  // the header
  SetKindColour(pass, info.colour);   // nothing in the loop changes it
  for (;;) {
    if (StopWhenFull(pass, buffer, RecipeKind::kMealMast, kMealMasterEndError, header_line_no)) {
      return;
    }
    const LineOrEnd next = StoreAndReadNext(pass, buffer, line);
    if (!next) return;
    line = *next;
    const std::size_t slot = buffer.Count() + 1;
    if (MayRepairImportableLine(line, slot)) {
      RepairCopy(pass, line, [&pass, slot](std::string& copy) {
        RepairImportableLine(copy, slot, pass.scratch);
      });
    }
    if (IsImportableTerminator(line)) break;
  }
  CloseMealMaster(pass, kImportableEndLineLength, info.sorted_file);
}

}  // namespace recipesort
