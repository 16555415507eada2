// The tests' reader of the export, with RapidJSON (which wrote it) and libarchive.
#include "tests/export/export_reader.h"

#include <archive.h>
#include <archive_entry.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <sstream>

namespace recipesort::testing {
namespace {

using Value = rapidjson::Value;

std::string TextOf(const Value& value) {
  return {value.GetString(), value.GetStringLength()};
}

// An absent key is an error only when `required`, but a key that is present with another type,
// null included, is an error either way. Both cases return nullopt, so only `type_errors` tells
// them apart.
std::optional<std::string> StringField(const Value& object, const char* key, bool required,
                                       ReadRecipe& recipe) {
  // Must come before object[key], since RapidJSON asserts when the subscripted member does not
  // exist.
  if (!object.HasMember(key)) {
    if (required) recipe.type_errors.push_back(std::string(key) + " missing");
    return std::nullopt;
  }
  if (!object[key].IsString()) {
    recipe.type_errors.push_back(std::string(key) + " is no string");
    return std::nullopt;
  }
  return TextOf(object[key]);
}

// Items that are no strings are reported and skipped, so the result can be shorter than the JSON
// array. An empty array is no error here; ReadObject adds that check for the steps alone.
std::vector<std::string> StringArray(const Value& object, const char* key, ReadRecipe& recipe) {
  std::vector<std::string> texts;
  if (!object.HasMember(key) || !object[key].IsArray()) {
    recipe.type_errors.push_back(std::string(key) + " is no array");
    return texts;
  }
  for (const Value& item : object[key].GetArray()) {
    if (item.IsString()) {
      texts.push_back(TextOf(item));
    } else {
      recipe.type_errors.push_back(std::string(key) + " holds a non-string");
    }
  }
  return texts;
}

std::vector<std::string> HowToSteps(const Value& object, ReadRecipe& recipe) {
  std::vector<std::string> texts;
  if (!object.HasMember("recipeInstructions") || !object["recipeInstructions"].IsArray()) {
    recipe.type_errors.emplace_back("recipeInstructions is no array");
    return texts;
  }
  for (const Value& step : object["recipeInstructions"].GetArray()) {
    // The order of the tests matters: each member is looked up only after HasMember and read as
    // text only after IsString. A step must also repeat its text as its name.
    const bool well_formed = step.IsObject() && step.HasMember("@type") &&
                             step["@type"].IsString() && TextOf(step["@type"]) == kStepType &&
                             step.HasMember("name") && step["name"].IsString() &&
                             step.HasMember("text") && step["text"].IsString() &&
                             TextOf(step["name"]) == TextOf(step["text"]);
    if (!well_formed) {
      recipe.type_errors.emplace_back("a step is no HowToStep with name and text");
      continue;
    }
    texts.push_back(TextOf(step["text"]));
  }
  return texts;
}

// Errors are collected, not thrown, and reading goes on after a bad field, so one call reports
// every fault it finds. Only a value that is no object ends it early.
ReadRecipe ReadObject(const Value& object, RecipeForm form) {
  ReadRecipe recipe;
  if (!object.IsObject()) {
    recipe.type_errors.emplace_back("no object");
    return recipe;
  }
  // A nullopt also differs from the constant, so a missing @context leaves two entries, "@context
  // missing" and "@context".
  if (StringField(object, "@context", true, recipe) != kSchemaContext) {
    recipe.type_errors.emplace_back("@context");
  }
  if (StringField(object, "@type", true, recipe) != kRecipeType) {
    recipe.type_errors.emplace_back("@type");
  }
  recipe.name = StringField(object, "name", true, recipe).value_or("");
  recipe.description = StringField(object, "description", true, recipe).value_or("");
  recipe.ingredients = StringArray(object, "recipeIngredient", recipe);
  recipe.category = StringField(object, "recipeCategory", false, recipe);
  recipe.keywords = StringField(object, "keywords", false, recipe);
  // The two fields come together or not at all.
  if (recipe.category.has_value() != recipe.keywords.has_value()) {
    recipe.type_errors.emplace_back("recipeCategory without keywords, or keywords without it");
  }
  if (form == RecipeForm::kFolder) {
    // The folder form must have a yield, as a JSON integer: 6 passes, while "6" and 6.0 do not.
    if (object.HasMember("recipeYield") && object["recipeYield"].IsInt()) {
      recipe.yield_number = object["recipeYield"].GetInt();
    } else {
      recipe.type_errors.emplace_back("recipeYield is no whole number");
    }
    recipe.steps = StringArray(object, "recipeInstructions", recipe);
  } else {
    recipe.yield_text = StringField(object, "recipeYield", false, recipe);
    recipe.steps = HowToSteps(object, recipe);
    // The array form must carry `image`, and it must be [].
    if (!object.HasMember("image") || !object["image"].IsArray() ||
        !object["image"].GetArray().Empty()) {
      recipe.type_errors.emplace_back("image is no empty array");
    }
  }
  // Also reached when every step was rejected above, so a bad recipeInstructions gives this entry
  // besides its own.
  if (recipe.steps.empty()) recipe.type_errors.emplace_back("recipeInstructions is empty");
  return recipe;
}

}  // namespace

ReadRecipe ParseRecipe(std::string_view json, RecipeForm form) {
  rapidjson::Document document;
  // The flag turns invalid UTF-8 into a parse error; by default RapidJSON does not check it.
  // Passing the size spares the view a terminating NUL.
  document.Parse<rapidjson::kParseValidateEncodingFlag>(json.data(), json.size());
  if (document.HasParseError()) {
    ReadRecipe recipe;
    recipe.type_errors.emplace_back(rapidjson::GetParseError_En(document.GetParseError()));
    return recipe;
  }
  return ReadObject(document, form);
}

// `error` is for the text as a whole; faults inside an element go to that recipe's type_errors. On
// success `error` is left as it was, so pass it in empty.
std::vector<ReadRecipe> ParseRecipeArray(std::string_view json, std::string& error) {
  rapidjson::Document document;
  document.Parse<rapidjson::kParseValidateEncodingFlag>(json.data(), json.size());
  std::vector<ReadRecipe> recipes;
  if (document.HasParseError() || !document.IsArray()) {
    error = document.HasParseError() ? rapidjson::GetParseError_En(document.GetParseError())
                                     : "no array";
    return recipes;
  }
  for (const Value& object : document.GetArray()) {
    recipes.push_back(ReadObject(object, RecipeForm::kArray));
  }
  return recipes;
}

std::map<std::string, std::string> ReadZipEntries(const std::string& path, std::string& error) {
  std::map<std::string, std::string> entries;
  archive* const zip = archive_read_new();
  archive_read_support_format_zip(zip);
  if (archive_read_open_filename(zip, path.c_str(), 64 * 1024) != ARCHIVE_OK) {
    // The message belongs to the archive object, so it is copied before archive_read_free.
    error = archive_error_string(zip);
    archive_read_free(zip);
    return entries;
  }
  archive_entry* entry = nullptr;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(zip, &entry)) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname_utf8(entry);
    // The subscript creates the entry even when no data follows, so an empty file is still listed.
    // Data is appended, so two entries of one name holding "ab" and "cd" would read back as
    // "abcd".
    std::string& bytes = entries[name != nullptr ? name : ""];
    char buffer[8192];
    for (la_ssize_t got = 0; (got = archive_read_data(zip, buffer, sizeof buffer)) > 0;) {
      bytes.append(buffer, static_cast<std::size_t>(got));
    }
  }
  // ARCHIVE_EOF is the normal end of the loop; any other status stopped it early.
  if (status != ARCHIVE_EOF) error = archive_error_string(zip);
  archive_read_free(zip);
  return entries;
}

// "a\r\n\r\nb\n" gives "a", "" and "b": inner empty lines stay, and the final LF starts no further
// line.
std::vector<std::string> SplitLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::istringstream stream(bytes);
  for (std::string line; std::getline(stream, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

}  // namespace recipesort::testing
