// Each kind's recipe layout.
#include "export/recipe_layouts.h"

#include <optional>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "export/meal_master_ingredients.h"
#include "export/recipe_fields.h"
#include "export/utf8.h"

namespace recipesort {
namespace {

// The labels of the lines that hold a recipe's title, categories and yield, as each kind writes
// them (after any blanks).
constexpr std::string_view kMealMasterTitle = "Title:";
constexpr std::string_view kMealMasterCategories = "Categories:";
constexpr std::string_view kYieldLabel = "Yield:";
constexpr std::string_view kServingsLabel = "Servings:";
constexpr std::string_view kMrsTitle = "TITLE:";
constexpr std::string_view kMrsKeywords = "KEYWORDS:";
constexpr std::string_view kVittlesTitle = "RECIPE NAME:";
constexpr std::string_view kVittlesKeyIngredients = "KEY INGREDIENTS:";
constexpr std::string_view kPlatteroTitle = "Title:";
constexpr std::string_view kPlatteroKeywords = "Keywords:";
constexpr std::string_view kCompuChefCategories = "Categories:";
constexpr std::string_view kCompuChefTitleBox = "*****";
constexpr std::string_view kServingsWord = " servings";

// The three category fields of a CompuChef categories line, by column; text past the last field
// is one more category.
struct ColumnField {
  std::size_t column;
  std::size_t count;
};
constexpr ColumnField kCompuChefCategoryFields[] = {{17, 16}, {33, 16}, {49, 15}};
constexpr std::size_t kCompuChefPastFields = 64;

// The lines of a Vittles recipe after its header that are the writing program's banner.
constexpr std::size_t kVittlesBannerLines = 3;

// The text after `label` when the line, after its blanks, begins with it.
std::optional<std::string_view> LabelledText(std::string_view line, std::string_view label) {
  const std::string_view text = TrimLeadingBlanks(line);
  if (!BeginsWith(text, label)) return std::nullopt;
  return TrimBlanks(text.substr(label.size()));
}

bool IsOnly(std::string_view line, std::string_view characters) {
  const std::string_view text = TrimBlanks(line);
  return !text.empty() && text.find_first_not_of(characters) == std::string_view::npos;
}

// What the lines before a recipe's ingredients give, and where they end.
struct RecipeHead {
  Recipe recipe;
  bool has_title = false;
  std::vector<std::string> unplaced;  // lines of the head that no field takes
};

void TakeTitle(std::string_view title, RecipeHead& head) {
  if (head.has_title) {
    head.unplaced.emplace_back(title);
    return;
  }
  head.recipe.title = std::string(TrimBlanks(title));
  head.has_title = true;
}

void TakeCategories(std::string_view text, RecipeHead& head) {
  for (std::string& category : SplitCategories(text)) {
    head.recipe.categories.push_back(std::move(category));
  }
}

// A yield or servings line of any kind; false when the line is none.
bool TakeYield(std::string_view line, RecipeHead& head) {
  if (const std::optional<std::string_view> yield = LabelledText(line, kYieldLabel)) {
    if (!head.recipe.yield.empty()) return false;
    head.recipe.yield = CollapseBlanks(*yield);
    return true;
  }
  if (const std::optional<std::string_view> servings = LabelledText(line, kServingsLabel)) {
    if (!head.recipe.yield.empty()) return false;
    head.recipe.yield = CollapseBlanks(*servings);
    if (!head.recipe.yield.empty()) head.recipe.yield += kServingsWord;
    return true;
  }
  return false;
}

// The head's lines of each kind: a function that takes one line into the head, and says whether
// it was a line of the head at all. The head ends at the first line that is not.
using HeadLineReader = bool (*)(std::string_view line, RecipeHead& head);

bool ReadMealMasterHeadLine(std::string_view line, RecipeHead& head) {
  if (const std::optional<std::string_view> title = LabelledText(line, kMealMasterTitle)) {
    TakeTitle(*title, head);
  } else if (const auto categories = LabelledText(line, kMealMasterCategories)) {
    TakeCategories(*categories, head);
  } else if (!TakeYield(line, head) && !IsBlankLine(line)) {
    return false;
  }
  return true;
}

std::string CompuChefBoxTitle(std::string_view line) {
  std::string_view text = TrimBlanks(line);
  text.remove_prefix(kCompuChefTitleBox.size());
  if (text.size() >= kCompuChefTitleBox.size() &&
      SameText(text.substr(text.size() - kCompuChefTitleBox.size()), kCompuChefTitleBox)) {
    text.remove_suffix(kCompuChefTitleBox.size());
  }
  return std::string(TrimBlanks(text));
}

bool ReadCompuChefHeadLine(std::string_view line, RecipeHead& head) {
  if (IsBlankLine(line) || IsOnly(line, "*")) return true;
  if (BeginsWith(TrimLeadingBlanks(line), kCompuChefTitleBox)) {
    TakeTitle(CompuChefBoxTitle(line), head);
  } else if (LabelledText(line, kCompuChefCategories)) {
    for (const ColumnField& field : kCompuChefCategoryFields) {
      const std::string category =
          CollapseBlanks(CharacterColumns(line, field.column, field.count));
      if (!category.empty()) head.recipe.categories.push_back(category);
    }
    const std::string past = CollapseBlanks(CharacterColumns(line, kCompuChefPastFields));
    if (!past.empty()) head.recipe.categories.push_back(past);
  } else {
    return false;
  }
  return true;
}

bool ReadMrsHeadLine(std::string_view line, RecipeHead& head) {
  if (const std::optional<std::string_view> title = LabelledText(line, kMrsTitle)) {
    TakeTitle(*title, head);
  } else if (const auto keywords = LabelledText(line, kMrsKeywords)) {
    TakeCategories(*keywords, head);
  } else if (!TakeYield(line, head) && !IsBlankLine(line)) {
    return false;
  }
  return true;
}

bool ReadVittlesHeadLine(std::string_view line, RecipeHead& head) {
  if (const std::optional<std::string_view> title = LabelledText(line, kVittlesTitle)) {
    TakeTitle(*title, head);
  } else if (const auto key_ingredients = LabelledText(line, kVittlesKeyIngredients)) {
    TakeCategories(*key_ingredients, head);
  } else if (!TakeYield(line, head) && !IsBlankLine(line)) {
    return false;
  }
  return true;
}

bool ReadPlatteroHeadLine(std::string_view line, RecipeHead& head) {
  if (const std::optional<std::string_view> title = LabelledText(line, kPlatteroTitle)) {
    TakeTitle(*title, head);
  } else if (const auto keywords = LabelledText(line, kPlatteroKeywords)) {
    TakeCategories(*keywords, head);
  } else if (!TakeYield(line, head) && !IsBlankLine(line)) {
    return false;
  }
  return true;
}

// Stevens and OTHER: the first line holds the title (inside its box of percent signs for
// Stevens, whose next line closes the box); only blank and yield lines follow it in the head.
bool ReadTitleFirstHeadLine(std::string_view line, RecipeHead& head) {
  if (!head.has_title) {
    std::string_view title = TrimBlanks(line);
    const std::size_t start = title.find_first_not_of('%');
    const std::size_t end = title.find_last_not_of('%');
    title =
        start == std::string_view::npos ? std::string_view{} : title.substr(start, end - start + 1);
    TakeTitle(title, head);
    return true;
  }
  return IsBlankLine(line) || IsOnly(line, "%") || TakeYield(line, head);
}

HeadLineReader HeadReaderOf(RecipeKind kind) {
  switch (kind) {
    case RecipeKind::kMealMast:
      return ReadMealMasterHeadLine;
    case RecipeKind::kCompChef:
      return ReadCompuChefHeadLine;
    case RecipeKind::kMrsMast:
      return ReadMrsHeadLine;
    case RecipeKind::kVittles:
      return ReadVittlesHeadLine;
    case RecipeKind::kPlattero:
      return ReadPlatteroHeadLine;
    case RecipeKind::kStevens:
    case RecipeKind::kOther:
      break;
  }
  return ReadTitleFirstHeadLine;
}

// The lines between the header and the terminator that are the recipe's own.
std::span<const std::string> RecipeBody(RecipeKind kind, std::span<const std::string> lines) {
  if (lines.size() < 2) return {};
  std::span<const std::string> body = lines.subspan(1, lines.size() - 2);
  if (kind == RecipeKind::kVittles) {
    std::size_t banner = 0;
    while (banner < kVittlesBannerLines && banner < body.size() &&
           !LabelledText(body[banner], kVittlesTitle)) {
      ++banner;
    }
    body = body.subspan(banner);
  }
  return body;
}

// True when a line begins, after its blanks, with an amount: a digit, or "." and a digit.
bool BeginsWithAmount(std::string_view line) {
  const std::string_view text = TrimLeadingBlanks(line);
  if (text.empty()) return false;
  if (text[0] >= '0' && text[0] <= '9') return true;
  return text.size() > 1 && text[0] == '.' && text[1] >= '0' && text[1] <= '9';
}

// The ingredient list of the kinds without fixed columns: the lines from the first one that
// begins with an amount up to a blank line or a line indented less than that first one that
// begins with no amount.
std::size_t ReadListedIngredients(std::span<const std::string> lines, Recipe& recipe) {
  std::size_t first = 0;
  while (first < lines.size() && IsBlankLine(lines[first])) ++first;
  if (first == lines.size() || !BeginsWithAmount(lines[first])) return 0;
  const std::size_t indent = LeadingBlanks(lines[first]);
  std::size_t end = first;
  for (; end < lines.size() && !IsBlankLine(lines[end]); ++end) {
    const bool listed =
        BeginsWithAmount(lines[end]) || (indent > 0 && LeadingBlanks(lines[end]) >= indent);
    if (!listed) break;
    recipe.ingredients.push_back(CollapseBlanks(lines[end]));
  }
  return end;
}

void ReadDirections(std::span<const std::string> lines, Recipe& recipe) {
  AddDirectionsAndNotes(lines, recipe.steps, recipe.notes);
}

Recipe UnfitRecipe(std::span<const std::string> body) {
  Recipe recipe;
  recipe.layout_fits = false;
  recipe.steps = Paragraphs(body);
  return recipe;
}

}  // namespace

Recipe ReadRecipe(RecipeKind kind, std::span<const std::string> lines) {
  const std::span<const std::string> body = RecipeBody(kind, lines);
  RecipeHead head;
  const HeadLineReader read_head_line = HeadReaderOf(kind);
  std::size_t head_end = 0;
  while (head_end < body.size() && read_head_line(body[head_end], head)) ++head_end;
  if (!head.has_title) return UnfitRecipe(body);

  Recipe recipe = std::move(head.recipe);
  ReadDirections(head.unplaced, recipe);
  const std::span<const std::string> rest = body.subspan(head_end);
  std::size_t ingredient_end = 0;
  if (kind == RecipeKind::kMealMast) {
    MealMasterIngredients list = ReadMealMasterIngredients(rest);
    recipe.ingredients = std::move(list.ingredients);
    ingredient_end = list.lines_used;
  } else {
    ingredient_end = ReadListedIngredients(rest, recipe);
  }
  ReadDirections(rest.subspan(ingredient_end), recipe);
  return recipe;
}

}  // namespace recipesort
