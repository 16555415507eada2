// Each kind's recipe layout: where its title, categories and yield stand, which of its lines are
// the writing program's own frame (header, terminator, boxes and labels), and how its ingredient
// list is told from its directions. Every other line lands in exactly one field.
#pragma once

#include <span>
#include <string>

#include "common/finished_record.h"
#include "export/recipe.h"

namespace recipesort {

// The recipe that a record's lines hold, from its lines as UTF-8 text (header first, terminator
// last). A recipe whose layout does not fit (no title where its kind keeps one) keeps all its
// lines but the header and terminator as directions.
Recipe ReadRecipe(RecipeKind kind, std::span<const std::string> lines);

}  // namespace recipesort
