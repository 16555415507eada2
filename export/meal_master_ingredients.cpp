// The ingredient list of a Meal-Master recipe, read by its fixed columns.
#include "export/meal_master_ingredients.h"

#include <algorithm>

#include "common/text.h"
#include "export/recipe.h"
#include "export/recipe_fields.h"
#include "export/utf8.h"

namespace recipesort {
namespace {

// The columns of one ingredient field, counted from the field's first column.
constexpr std::size_t kAmountColumns = 7;
constexpr std::size_t kAmountGapColumn = 8;
constexpr std::size_t kUnitColumn = 9;
constexpr std::size_t kUnitColumns = 2;
constexpr std::size_t kUnitGapColumn = 11;
constexpr std::size_t kTextColumn = 12;
// On a line of two ingredients the right column's field begins at column 42, after the left
// field's 40 columns and a blank (the column plan of every two-column recipe of the corpus); one
// that begins at column 41 is read too.
constexpr std::size_t kRightColumns[] = {42, 41};

constexpr std::string_view kAmountCharacters = "0123456789/.- ";
constexpr std::string_view kContinuationMark = "-";
constexpr std::string_view kMealMasterMark = "MMMMM";
// A heading has at least this many hyphens before its text (after any "MMMMM") and after it.
constexpr std::size_t kHeadingDashes = 3;

bool IsBlankOrAbsent(std::string_view column) {
  return column.empty() || column == " ";
}

bool IsUnit(std::string_view unit) {
  return std::all_of(unit.begin(), unit.end(), [](char byte) {
    return byte == ' ' || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
  });
}

// One column's entries in a section: ingredients, and headings set in that column alone.
struct Column {
  std::vector<std::string> entries;
  bool last_is_ingredient = false;
};

struct Section {
  std::size_t heading_index = 0;  // the line of the heading that opened it, when it has one
  std::string heading;            // its entry, "## SAUCE"; empty for the first section
  Column left;
  Column right;
  bool Empty() const { return left.entries.empty() && right.entries.empty(); }
};

std::string IngredientText(const IngredientField& field) {
  std::string text = CollapseBlanks(field.amount);
  for (const std::string_view part : {field.unit, field.text}) {
    const std::string collapsed = CollapseBlanks(part);
    if (collapsed.empty()) continue;
    if (!text.empty()) text += ' ';
    text += collapsed;
  }
  return text;
}

bool IsContinuation(const IngredientField& field) {
  return TrimBlanks(field.amount).empty() && TrimBlanks(field.unit).empty() &&
         BeginsWith(field.text, kContinuationMark);
}

void AddToColumn(const IngredientField& field, Column& column) {
  if (IsContinuation(field) && column.last_is_ingredient) {
    const std::string rest = CollapseBlanks(field.text.substr(kContinuationMark.size()));
    if (!rest.empty()) column.entries.back() += " " + rest;
    return;
  }
  const std::string text = IsContinuation(field)
                               ? CollapseBlanks(field.text.substr(kContinuationMark.size()))
                               : IngredientText(field);
  if (text.empty()) return;
  column.entries.push_back(text);
  column.last_is_ingredient = true;
}

// True when one column's part of a line is blank, a heading or an ingredient field.
bool PartFits(std::string_view part) {
  return IsBlankLine(part) || SectionHeading(part) || ReadIngredientField(part);
}

// Adds one column's part of a line that fits: an ingredient field or a heading.
void AddPart(std::string_view part, Column& column) {
  if (IsBlankLine(part)) return;
  if (const std::optional<std::string_view> heading = SectionHeading(part)) {
    column.entries.push_back(std::string(kSectionHeadingMark) + std::string(*heading));
    column.last_is_ingredient = false;
  } else if (const std::optional<IngredientField> field = ReadIngredientField(part)) {
    AddToColumn(*field, column);
  }
}

// The two parts of a line that holds a second ingredient or heading in the right column.
struct ColumnParts {
  std::string_view left;
  std::string_view right;
};

std::optional<ColumnParts> SplitColumns(std::string_view line) {
  for (const std::size_t column : kRightColumns) {
    const std::string_view right = CharacterColumns(line, column);
    const std::string_view left = CharacterColumns(line, 1, column - 1);
    if (!IsBlankLine(right) && PartFits(right) && PartFits(left)) return ColumnParts{left, right};
  }
  return std::nullopt;
}

// Adds a line to the section; false when it keeps no ingredient plan.
bool AddLine(std::string_view line, Section& section) {
  if (const std::optional<ColumnParts> parts = SplitColumns(line)) {
    AddPart(parts->left, section.left);
    AddPart(parts->right, section.right);
    return true;
  }
  if (!PartFits(line)) return false;
  AddPart(line, section.left);
  return true;
}

void AppendSection(const Section& section, std::vector<std::string>& ingredients) {
  if (!section.heading.empty()) ingredients.push_back(section.heading);
  for (const Column* column : {&section.left, &section.right}) {
    ingredients.insert(ingredients.end(), column->entries.begin(), column->entries.end());
  }
}

}  // namespace

std::optional<IngredientField> ReadIngredientField(std::string_view column_text) {
  const std::string_view amount = CharacterColumns(column_text, 1, kAmountColumns);
  const std::string_view unit = CharacterColumns(column_text, kUnitColumn, kUnitColumns);
  const std::string_view text = CharacterColumns(column_text, kTextColumn);
  if (amount.find_first_not_of(kAmountCharacters) != std::string_view::npos) return std::nullopt;
  if (!IsBlankOrAbsent(CharacterColumns(column_text, kAmountGapColumn, 1))) return std::nullopt;
  if (!IsBlankOrAbsent(CharacterColumns(column_text, kUnitGapColumn, 1))) return std::nullopt;
  if (!IsUnit(unit)) return std::nullopt;
  const bool has_amount_or_unit = !TrimBlanks(amount).empty() || !TrimBlanks(unit).empty();
  // Without an amount or unit, the text must begin in its own column.
  if (!has_amount_or_unit && (text.empty() || text.front() == ' ')) return std::nullopt;
  return IngredientField{amount, unit, text};
}

std::optional<std::string_view> SectionHeading(std::string_view line) {
  std::string_view text = TrimBlanks(line);
  const bool marked = BeginsWith(text, kMealMasterMark);
  if (marked) text.remove_prefix(kMealMasterMark.size());
  const std::size_t leading = text.find_first_not_of('-');
  if (leading == std::string_view::npos || leading < (marked ? 1 : kHeadingDashes)) {
    return std::nullopt;
  }
  text.remove_prefix(leading);
  const std::size_t last = text.find_last_not_of('-');
  const std::size_t trailing = text.size() - last - 1;
  if (!marked && trailing < kHeadingDashes) return std::nullopt;
  const std::string_view heading = TrimBlanks(text.substr(0, last + 1));
  // Two headings side by side are two columns' headings, not one.
  if (heading.empty() || heading.find("---") != std::string_view::npos) return std::nullopt;
  return heading;
}

MealMasterIngredients ReadMealMasterIngredients(std::span<const std::string> lines) {
  MealMasterIngredients list;
  Section section;
  std::size_t used = 0;
  for (; used < lines.size(); ++used) {
    const std::string& line = lines[used];
    if (const std::optional<std::string_view> heading = SectionHeading(line)) {
      AppendSection(section, list.ingredients);
      section = Section{};
      section.heading_index = used;
      section.heading = std::string(kSectionHeadingMark) + std::string(*heading);
      continue;
    }
    if (!AddLine(line, section)) break;
  }
  if (section.Empty() && !section.heading.empty()) {
    // The heading stands over the directions, not over ingredients: back to them, with the
    // blank lines after it.
    used = section.heading_index;
    section.heading.clear();
  }
  AppendSection(section, list.ingredients);
  list.lines_used = used;
  return list;
}

}  // namespace recipesort
