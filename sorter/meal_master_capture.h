// The two Meal-Master captures: the extracted form (headers holding "Recipe Ex") and the
// importable form of the later headers, with their line repairs and terminator tests.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sorter/capture_cycle.h"

namespace recipesort {

// Extracted form: a rule line "~------------" or "~============" from column 3 becomes two blanks
// and 74 plus signs or equals signs.
void RepairExtractedRuleLine(std::string& line);

// Extracted form: "+-+-+-+-+-+-+" or thirteen hyphens from column 26, or five hyphens with
// nothing after them but blanks, the later form's end line, with which many old-form recipes end.
// A section heading such as "-----SAUCE-----", a line of six to 37 hyphens and hyphens after a
// blank are none.
bool IsExtractedTerminator(std::string_view line);

enum class ColumnCheck {
  kKeep,    // empty, or starts with CR, LF, a blank, "Ca" or "--"
  kRepair,  // starts with "=", "+", "*", "_" or "x": columns 1 to 13 become hyphens
  kError,   // text in columns 1 and 2
};
ColumnCheck CheckExtractedColumns(std::string_view line);

// Thirteen hyphens followed by the 66 characters from column 14.
void RepairExtractedColumns(std::string& line);

// Importable form: where the head of a recipe stands. In the usual layout a line follows the
// header and the title, categories and servings lines take slots 3 to 5. Several exporters put the
// title right after the header; the categories line then follows it or is missing, so slot 5 holds
// no servings line but the first ingredient or a blank line.
enum class ImportableHead { kUsual, kTitleAfterHeader };
// The layout that the line of slot 2 shows: a title line there, after any blanks, puts the title
// right after the header.
ImportableHead ImportableHeadOf(std::string_view second_line);

// Importable form: the repair of the line that is about to take slot `slot`. A terminator in slots
// 3 to 5 and a rule line of a tilde and hyphens from column 3 are left as read, and so is slot 5
// when the title is right after the header. `scratch` is room for building the new line.
void RepairImportableLine(std::string& line, std::size_t slot, ImportableHead head,
                          std::string& scratch);

// Importable form: the terminator test on the repaired line: "MMMMM" with nothing after it but
// blanks is one. A rule line of a tilde and twelve hyphens from column 3 is none.
bool IsImportableTerminator(std::string_view line);

// Gather one recipe from the (already replaced) header that the cycle was begun with, as
// CaptureCycle::Run does.
std::optional<RecipeFault> CaptureExtractedMealMaster(CaptureCycle& cycle,
                                                      MealMasterVariant variant);
std::optional<RecipeFault> CaptureImportableMealMaster(CaptureCycle& cycle);

}  // namespace recipesort
