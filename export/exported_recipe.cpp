// A finished record made ready to write.
#include "export/exported_recipe.h"

#include "export/recipe_fields.h"
#include "export/recipe_layouts.h"
#include "export/utf8.h"

namespace recipesort {
namespace {

// Recipe managers hang the ingredients on the first step, so a recipe without directions gets
// its notes as its step, or one empty step.
void GiveOneStepAtLeast(Recipe& recipe) {
  if (!recipe.steps.empty()) return;
  if (recipe.notes.empty()) {
    recipe.steps.emplace_back();
    return;
  }
  recipe.steps = std::move(recipe.notes);
  recipe.notes.clear();
}

std::string DescriptionOf(const Recipe& recipe, const RecordOrigin& origin) {
  std::string description = OriginLine(origin);
  if (YieldSaysMore(recipe.yield)) {
    description += '\n';
    description += kYieldLinePrefix;
    description += recipe.yield;
  }
  for (const std::string& note : recipe.notes) {
    description += '\n';
    description += note;
  }
  return description;
}

}  // namespace

std::string OriginLine(const RecordOrigin& origin) {
  return "From " + MendUtf8(origin.capture_name) + ", line " + std::to_string(origin.header_line) +
         ".";
}

ExportedRecipe PrepareRecipe(const FinishedRecord& record, TextDecoder& decoder,
                             RecipeNames& names) {
  ExportedRecipe exported;
  exported.recipe = ReadRecipe(record.kind, decoder.DecodeLines(record.lines));
  GiveOneStepAtLeast(exported.recipe);
  exported.name = names.Claim(exported.recipe.title, record.origin);
  exported.description = DescriptionOf(exported.recipe, record.origin);
  exported.yield_number = YieldNumber(exported.recipe.yield);
  return exported;
}

}  // namespace recipesort
