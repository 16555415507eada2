// The schema.org Recipe object of an exported recipe, written with RapidJSON's streaming writer:
// it writes about four times as fast as nlohmann-json's document and parses back as fast again
// (bench/json_bench), and needs no document of the recipe in memory.
#include "export/recipe_json.h"

#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <vector>

namespace recipesort {
namespace {

using JsonBuffer = rapidjson::StringBuffer;
// Every text is UTF-8 already (the decoder gives nothing else), so the writer is not asked to
// check it again.
using JsonWriter = rapidjson::PrettyWriter<JsonBuffer>;
constexpr unsigned kIndentBlanks = 2;

bool Text(JsonWriter& writer, std::string_view text) {
  return writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

bool Field(JsonWriter& writer, std::string_view key, std::string_view text) {
  return Text(writer, key) && Text(writer, text);
}

bool TextArray(JsonWriter& writer, std::string_view key, const std::vector<std::string>& texts) {
  bool written = Text(writer, key) && writer.StartArray();
  for (const std::string& text : texts) written = written && Text(writer, text);
  return written && writer.EndArray();
}

bool StepArray(JsonWriter& writer, const std::vector<std::string>& steps) {
  bool written = Text(writer, "recipeInstructions") && writer.StartArray();
  for (const std::string& step : steps) {
    written = written && writer.StartObject() && Field(writer, "@type", kStepType) &&
              Field(writer, "name", step) && Field(writer, "text", step) && writer.EndObject();
  }
  return written && writer.EndArray();
}

std::string KeywordsOf(const std::vector<std::string>& categories) {
  std::string keywords;
  for (const std::string& category : categories) {
    if (!keywords.empty()) keywords += ", ";
    keywords += category;
  }
  return keywords;
}

bool Yield(JsonWriter& writer, const ExportedRecipe& exported, RecipeForm form) {
  if (form == RecipeForm::kFolder) {
    return Text(writer, "recipeYield") && writer.Int(exported.yield_number);
  }
  return exported.recipe.yield.empty() || Field(writer, "recipeYield", exported.recipe.yield);
}

bool Categories(JsonWriter& writer, const std::vector<std::string>& categories) {
  if (categories.empty()) return true;
  return Field(writer, "recipeCategory", categories.front()) &&
         Field(writer, "keywords", KeywordsOf(categories));
}

}  // namespace

bool AppendRecipeJson(const ExportedRecipe& exported, RecipeForm form, std::string& out) {
  JsonBuffer buffer;
  JsonWriter writer(buffer);
  writer.SetIndent(' ', kIndentBlanks);
  const Recipe& recipe = exported.recipe;
  const bool written =
      writer.StartObject() && Field(writer, "@context", kSchemaContext) &&
      Field(writer, "@type", kRecipeType) && Field(writer, "name", exported.name.name) &&
      Field(writer, "description", exported.description) && Yield(writer, exported, form) &&
      TextArray(writer, "recipeIngredient", recipe.ingredients) &&
      (form == RecipeForm::kFolder ? TextArray(writer, "recipeInstructions", recipe.steps)
                                   : StepArray(writer, recipe.steps)) &&
      Categories(writer, recipe.categories) &&
      (form == RecipeForm::kFolder ||
       (Text(writer, "image") && writer.StartArray() && writer.EndArray())) &&
      writer.EndObject();
  if (written) out.append(buffer.GetString(), buffer.GetSize());
  return written;
}

}  // namespace recipesort
