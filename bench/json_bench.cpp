// Measures the two JSON libraries that the export could use, on the shape of recipe it writes:
// serialising one Recipe object (strings with escapes, an array of ingredients and of steps) and
// parsing it back. Both write with an indent of two blanks, as recipe.json is written. Prints
// nanoseconds per recipe for each library and each direction, as the median of several rounds. A
// measurement, not a test.
//
//   build/release/bench/json_bench [RECIPES_PER_ROUND]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <nlohmann/json.hpp>

namespace {

// The default texts hold quotes, a line feed and a backslash, which JSON must escape, and a
// two-byte UTF-8 character. Both arrays start empty; MakeSample fills them.
struct SampleRecipe {
  std::string name = "Chiles Rellenos \"de\" Queso \xc2\xbd";
  std::string description = "From CAPTURE.TXT, line 1234.\nPosted by someone\\else";
  std::vector<std::string> ingredients;
  std::vector<std::string> steps;
  std::string category = "Appetizers";
  std::string keywords = "Appetizers, Main dish, Cheese, Mexican";
};

SampleRecipe MakeSample() {
  SampleRecipe recipe;
  for (int i = 0; i < 14; ++i) {
    recipe.ingredients.push_back("1 1/2 c Cheese, monterey jack; grated \xc2\xb0 " +
                                 std::to_string(i));
  }
  for (int i = 0; i < 5; ++i) {
    // Each step is 315 bytes: 300 plain ones, 14 of fixed text and one digit. Its two quotes and
    // its tab each take two bytes once escaped, so a long plain run is measured along with a few
    // escapes.
    recipe.steps.push_back(std::string(300, 'x') + " \"quoted\"\ttab " + std::to_string(i));
  }
  return recipe;
}

std::string WithNlohmann(const SampleRecipe& recipe) {
  // ordered_json keeps members in the order they are added, where plain json would sort them by
  // key. Members and order must match WithRapidjson, or the two write times stand for different
  // work.
  nlohmann::ordered_json object;
  object["@context"] = "https://schema.org";
  object["@type"] = "Recipe";
  object["name"] = recipe.name;
  object["description"] = recipe.description;
  object["recipeYield"] = 4;
  object["recipeIngredient"] = recipe.ingredients;
  object["recipeInstructions"] = recipe.steps;
  object["recipeCategory"] = recipe.category;
  object["keywords"] = recipe.keywords;
  return object.dump(2);
}

// Writes straight into the buffer without building a tree first, so the calls themselves must
// follow the JSON structure: a key before each member's value, and an End for each Start.
std::string WithRapidjson(const SampleRecipe& recipe) {
  rapidjson::StringBuffer buffer;
  rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
  writer.SetIndent(' ', 2);
  auto text = [&writer](const std::string& value) {
    writer.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
  };
  writer.StartObject();
  writer.Key("@context");
  writer.String("https://schema.org");
  writer.Key("@type");
  writer.String("Recipe");
  writer.Key("name");
  text(recipe.name);
  writer.Key("description");
  text(recipe.description);
  writer.Key("recipeYield");
  writer.Int(4);
  writer.Key("recipeIngredient");
  writer.StartArray();
  for (const std::string& line : recipe.ingredients) text(line);
  writer.EndArray();
  writer.Key("recipeInstructions");
  writer.StartArray();
  for (const std::string& line : recipe.steps) text(line);
  writer.EndArray();
  writer.Key("recipeCategory");
  text(recipe.category);
  writer.Key("keywords");
  text(recipe.keywords);
  writer.EndObject();
  // The buffer owns the bytes and dies on return, so they are copied into the result; that copy is
  // part of the measured time.
  return {buffer.GetString(), buffer.GetSize()};
}

// Reads the clock only around a whole round, which spreads its cost over all the calls. `calls` is
// the divisor and must be above zero.
template <typename Work>
double MedianNanosPerCall(int calls, Work&& work) {
  std::vector<double> rounds;
  for (int round = 0; round < 7; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < calls; ++call) work();
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    rounds.push_back(spent.count() / calls);
  }
  std::sort(rounds.begin(), rounds.end());
  // Of seven sorted rounds this takes index 3, the fourth smallest, so up to three slow outliers
  // leave the result within the normal rounds.
  return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int calls = argc > 1 ? std::atoi(argv[1]) : 20000;
  const SampleRecipe recipe = MakeSample();
  // Both parsers read this same text, so their times compare.
  const std::string text = WithRapidjson(recipe);
  // Every measured call adds to this sum and the exit status depends on it, which keeps the
  // compiler from dropping the work as unused.
  std::size_t sink = 0;
  const double nlohmann_write =
      MedianNanosPerCall(calls, [&] { sink += WithNlohmann(recipe).size(); });
  const double rapidjson_write =
      MedianNanosPerCall(calls, [&] { sink += WithRapidjson(recipe).size(); });
  const double nlohmann_read = MedianNanosPerCall(
      calls, [&] { sink += nlohmann::json::parse(text)["recipeIngredient"].size(); });
  const double rapidjson_read = MedianNanosPerCall(calls, [&] {
    // A new document for each call puts its allocation and release inside the measured time, as
    // with the temporary that nlohmann's parse returns.
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    sink += document["recipeIngredient"].Size();
  });
  std::printf("recipe of %zu bytes, %d per round, median of 7 rounds\n", text.size(), calls);
  // A ratio above 1 means rapidjson was faster: 3000 ns against 1500 ns prints 2.00.
  std::printf("write  nlohmann %8.0f ns  rapidjson %8.0f ns  ratio %.2f\n", nlohmann_write,
              rapidjson_write, nlohmann_write / rapidjson_write);
  std::printf("parse  nlohmann %8.0f ns  rapidjson %8.0f ns  ratio %.2f\n", nlohmann_read,
              rapidjson_read, nlohmann_read / rapidjson_read);
  return sink == 0 ? 1 : 0;
}
