// The words property: for every record of a run, the words of its lines (less its header,
// terminator and the writing program's labels) are exactly the words of its JSON fields (less
// the description's line of where it came from): nothing lost, nothing invented. Run over the
// example capture and, when RECIPESORT_CORPUS names a folder of real captures, over each of them
// (read from there, never copied). The records come from a real run's sorted files, split with
// the converters' own line tests; every recipe.json and array element is parsed back and typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/recipe_lines.h"
#include "convert/line_rules.h"
#include "export/exported_recipe.h"
#include "export/recipe_fields.h"
#include "export/recipe_json.h"
#include "tests/export/export_reader.h"
#include "tests/support/run_program.h"

namespace recipesort {
namespace {

namespace fs = std::filesystem;
using testing::ReadRecipe;
using testing::ScratchDirectory;
using testing::SplitLines;
using WordCount = std::map<std::string, int>;

// A sorted file, the kind of its recipes, and the line test that finds their headers and
// terminators.
struct SortedFileKind {
  const char* file;
  RecipeKind kind;
  std::function<LineKind(std::string_view)> classify;
};

LineKind ClassifyPlatteroLine(std::string_view line) {
  if (line.starts_with(kBeginMark)) return LineKind::kHeader;
  if (line.starts_with(kEndLine)) return LineKind::kTerminator;
  return LineKind::kOther;
}

const std::vector<SortedFileKind> kSortedFiles = {
    {"PLATTERO", RecipeKind::kPlattero, ClassifyPlatteroLine},
    {"COMPCHEF", RecipeKind::kCompChef, ClassifyCompuChefLine},
    {"IMPORT.MMF", RecipeKind::kMealMast, ClassifyImportableMealMasterLine},
    {"MEALMAST", RecipeKind::kMealMast, ClassifyExtractedMealMasterLine},
    {"MRS-MAST", RecipeKind::kMrsMast, ClassifyMrsLine},
    {"OTHER", RecipeKind::kOther, ClassifyOtherLine},
    {"STEVENS", RecipeKind::kStevens, ClassifyStevensLine},
    {"VITTLES", RecipeKind::kVittles, ClassifyVittlesLine},
};

// The labels that each kind's writing program puts before a field: its words are the frame's.
const std::map<RecipeKind, std::vector<std::string_view>> kFrameLabels = {
    {RecipeKind::kPlattero, {"Title:", "Keywords:"}},
    {RecipeKind::kCompChef, {"Categories:"}},
    {RecipeKind::kMealMast, {"Title:", "Categories:"}},
    {RecipeKind::kMrsMast, {"TITLE:", "KEYWORDS:"}},
    {RecipeKind::kVittles, {"RECIPE NAME:", "KEY INGREDIENTS:"}},
};
constexpr std::size_t kVittlesBanner = 3;

// Words: runs of letters and digits (any byte of a multi-byte character counts as a letter),
// compared without regard to ASCII letter case.
void AddWords(std::string_view text, WordCount& words) {
  std::string word;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    if (std::isalnum(value) || value >= 0x80) {
      word += static_cast<char>(std::tolower(value));
    } else if (!word.empty()) {
      ++words[word];
      word.clear();
    }
  }
  if (!word.empty()) ++words[word];
}

std::vector<std::vector<std::string>> SplitRecords(const std::vector<std::string>& lines,
                                                   const SortedFileKind& sorted) {
  std::vector<std::vector<std::string>> records;
  std::optional<std::vector<std::string>> record;
  for (const std::string& line : lines) {
    const LineKind kind = sorted.classify(line);
    if (kind == LineKind::kHeader && !record) record.emplace();
    if (!record) continue;
    record->push_back(line);
    if (kind == LineKind::kTerminator) {
      records.push_back(std::move(*record));
      record.reset();
    }
  }
  return records;
}

// The label that a line begins with (after blanks), or none.
std::optional<std::string_view> LabelOf(std::string_view line, RecipeKind kind) {
  const std::string_view text = line.substr(std::min(line.find_first_not_of(' '), line.size()));
  const auto labels = kFrameLabels.find(kind);
  if (labels == kFrameLabels.end()) return std::nullopt;
  for (const std::string_view label : labels->second) {
    if (text.starts_with(label)) return label;
  }
  return std::nullopt;
}

// The words of the record's own lines: no header or terminator, no banner, no labels (unless the
// layout did not fit, when every line is kept as it stands), and no "Yield" or "Servings" label
// of the line that gave the yield.
struct SourceText {
  WordCount words;
  bool servings_label = false;  // the yield came from a "Servings:" line
};

SourceText SourceWords(const std::vector<std::string>& decoded, RecipeKind kind,
                       const Recipe& recipe) {
  SourceText source;
  WordCount& words = source.words;
  std::size_t first = 1;
  if (kind == RecipeKind::kVittles) {
    while (first <= kVittlesBanner && first + 1 < decoded.size() &&
           decoded[first].find("RECIPE NAME:") == std::string::npos) {
      ++first;
    }
  }
  bool yield_seen = false;
  for (std::size_t index = first; index + 1 < decoded.size(); ++index) {
    std::string_view line = decoded[index];
    if (recipe.layout_fits) {
      if (const std::optional<std::string_view> label = LabelOf(line, kind)) {
        line.remove_prefix(line.find(*label) + label->size());
      }
      const std::string text = CollapseBlanks(line);
      for (const std::string_view yield_label : {"Yield:", "Servings:"}) {
        if (!yield_seen && !recipe.yield.empty() && text.starts_with(yield_label)) {
          yield_seen = true;
          source.servings_label = yield_label == std::string_view("Servings:");
          line.remove_prefix(line.find(yield_label) + yield_label.size());
        }
      }
    }
    AddWords(line, words);
  }
  return source;
}

// The words of the JSON fields, as the reader gives them back.
WordCount JsonWords(const ReadRecipe& folder_form, const ReadRecipe& array_form,
                    const std::string& title_name, bool servings_label) {
  WordCount words;
  AddWords(title_name, words);
  std::vector<std::string> description = SplitLines(folder_form.description);
  const std::string yield_text = array_form.yield_text.value_or("");
  for (std::size_t index = 1; index < description.size(); ++index) {
    if (index == 1 && description[index] == std::string(kYieldLinePrefix) + yield_text) continue;
    AddWords(description[index], words);
  }
  // "6 servings" from "Servings: 6": the word was the label's.
  std::string_view yield = yield_text;
  if (servings_label && yield.ends_with(" servings")) yield.remove_suffix(9);
  AddWords(yield, words);
  for (const std::string& ingredient : folder_form.ingredients) AddWords(ingredient, words);
  for (const std::string& step : folder_form.steps) AddWords(step, words);
  AddWords(folder_form.keywords.value_or(""), words);
  return words;
}

std::string Difference(const WordCount& source, const WordCount& json) {
  std::string differences;
  std::set<std::string> all;
  for (const auto& [word, count] : source) all.insert(word);
  for (const auto& [word, count] : json) all.insert(word);
  for (const std::string& word : all) {
    const int in_source = source.contains(word) ? source.at(word) : 0;
    const int in_json = json.contains(word) ? json.at(word) : 0;
    if (in_source != in_json) {
      differences += " " + word + " (" + std::to_string(in_source) + " in the lines, " +
                     std::to_string(in_json) + " in the JSON)";
    }
  }
  return differences;
}

// Runs the program on `capture` and checks the property on every record it sorted.
void CheckCapture(const std::string& capture_bytes, const std::string& label) {
  ScratchDirectory dir;
  dir.WriteFile("CAPTURE.TXT", capture_bytes);
  dir.WriteFile("DELP.CFG", testing::CrLfLines({"0", "1", "0"}));
  const testing::ProgramRun run =
      testing::RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "\n\n\n",
                               testing::kDefaultRunTimeLimit, {"-k", "CAPTURE.TXT"});
  ASSERT_TRUE(run.exit_status == 0 || run.exit_status == 1) << label << run.standard_error;

  std::optional<TextDecoder> decoder = TextDecoder::Open();
  ASSERT_TRUE(decoder.has_value());
  RecipeNames names;
  std::set<std::string> folders;
  std::size_t records = 0;
  for (const SortedFileKind& sorted : kSortedFiles) {
    for (std::vector<std::string>& lines :
         SplitRecords(SplitLines(dir.ReadFile(sorted.file)), sorted)) {
      ++records;
      FinishedRecord record{sorted.kind, std::move(lines), {"CAPTURE.TXT", 0}};
      const ExportedRecipe exported = PrepareRecipe(record, *decoder, names);
      const std::string where = label + " " + sorted.file + " \"" + exported.name.name + "\"";
      EXPECT_TRUE(folders.insert(FoldName(exported.name.folder)).second) << where;

      std::string folder_json;
      std::string array_json;
      ASSERT_TRUE(AppendRecipeJson(exported, RecipeForm::kFolder, folder_json)) << where;
      ASSERT_TRUE(AppendRecipeJson(exported, RecipeForm::kArray, array_json)) << where;
      const ReadRecipe folder_form = testing::ParseRecipe(folder_json, RecipeForm::kFolder);
      const ReadRecipe array_form = testing::ParseRecipe(array_json, RecipeForm::kArray);
      EXPECT_EQ(folder_form.type_errors, std::vector<std::string>{}) << where;
      EXPECT_EQ(array_form.type_errors, std::vector<std::string>{}) << where;
      EXPECT_EQ(folder_form.name, exported.name.name) << where;

      // The name less its number, and less the "Untitled" that stands for no title.
      const std::string title_name = exported.recipe.title;
      EXPECT_TRUE(exported.name.name.starts_with(title_name.empty() ? "Untitled" : title_name))
          << where;
      const SourceText source =
          SourceWords(decoder->DecodeLines(record.lines), record.kind, exported.recipe);
      const WordCount json = JsonWords(folder_form, array_form, title_name, source.servings_label);
      EXPECT_EQ(Difference(source.words, json), "") << where;
    }
  }
  EXPECT_GT(records, 0u) << label;
}

std::string WithCrLf(const std::string& bytes) {
  std::string converted;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    if (bytes[at] == '\n' && (at == 0 || bytes[at - 1] != '\r')) converted += '\r';
    converted += bytes[at];
  }
  return converted;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(RecipeWordsTest, ExampleCapture) {
  CheckCapture(ReadWhole(fs::path(RECIPESORT_SOURCE_DIR) / "examples" / "SAMPLE.TXT"),
               "SAMPLE.TXT");
}

TEST(RecipeWordsTest, CorpusCaptures) {
  const char* corpus = std::getenv("RECIPESORT_CORPUS");
  if (corpus == nullptr || !fs::is_directory(corpus)) {
    GTEST_SKIP() << "RECIPESORT_CORPUS names no folder of captures";
  }
  std::size_t captures = 0;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(corpus)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    ++captures;
    CheckCapture(WithCrLf(ReadWhole(entry.path())), entry.path().filename().string());
  }
  EXPECT_GT(captures, 0u);
}

}  // namespace
}  // namespace recipesort
