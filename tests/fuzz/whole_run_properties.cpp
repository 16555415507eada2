// Properties of a whole run of the program over an arbitrary capture and DELP.CFG: the capture is
// never changed; the run ends in a known way; after a normal end every sorted file ends with its
// closing line and every converted file exists; every line written comes from the input, from a
// line the rules repair or rewrite out of it, or from the program's own fixed lines. The same
// run with --keep-going writes what the run without it wrote when it sets nothing aside; else
// REJECTS holds input lines as read, each recipe after its "> Line " line, and the sorted files
// are those of a run without the option over the input less those lines.
#include <string.h>  // memmem

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/run.h"
#include "common/recipe_files.h"
#include "common/recipe_lines.h"
#include "common/settings.h"
#include "common/text.h"
#include "convert/converters.h"
#include "sorter/recipe_kinds.h"
#include "sorter/sorting_pass.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/in_memory_files.h"
#include "tests/fuzz/properties.h"
#include "tests/fuzz/reference_lines.h"
#include "tests/support/fake_device.h"

namespace recipesort::fuzz {
namespace {

constexpr std::string_view kCaptureName = "CAPTURE.TXT";
constexpr std::string_view kClosingBytes = "\r\r\n";

struct ConvertedFile {
  std::string_view name;
  std::vector<std::string_view> sorted_files;  // the sorted files its records come from
};

const std::vector<ConvertedFile>& ConvertedFiles() {
  static const std::vector<ConvertedFile> files = [] {
    std::vector<ConvertedFile> built;
    for (const std::string_view name : kConvertedFiles) {
      ConvertedFile file{name, {}};
      for (const SortBin& bin : kSortBins) {
        if (bin.converted_file == name) file.sorted_files.push_back(bin.name);
      }
      built.push_back(std::move(file));
    }
    return built;
  }();
  return files;
}

// Sets of lines looked up by view, over strings that outlive the set.
using LineSet = std::unordered_set<std::string_view>;

// The lines that the sorting pass writes of its own.
const LineSet& FixedSortedLines() {
  static const std::vector<std::string> storage = {
      "",
      " ",
      "\r",
      std::string(kMealMasterV614Header),
      std::string(kMealMasterV615Header),
      std::string(kMealMasterImportableHeader),
      std::string(77, '-'),
      std::string(79, '-'),
      "  " + std::string(74, '+'),
      "  " + std::string(74, '='),
      "-End Recipe Export-",
      "Keywords: misc",
      "Keywords: Misc",
      "Keywords: MISC",
  };
  static const LineSet lines(storage.begin(), storage.end());
  return lines;
}

// What the repairs and rewrites put in front of a text taken from an input line: the hyphens of
// the Meal-Master column and section repairs, the blanks and "Servings" of the importable slot
// repairs, the rewritten title and keywords labels; and nothing (a piece of a line as it was).
constexpr std::array<std::string_view, 7> kRewritePrefixes = {
    "-------------", "-------", "     ", "  Servings: ", "Title: ", "Keywords: ", ""};

void FoldInto(std::string_view text, std::string& folded) {
  folded.assign(text);
  for (char& byte : folded) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
}

// Lines looked up by view, over strings that outlive the set: kept by their hashes in one sorted
// vector, so that a set costs one allocation and sorting it compares numbers, not bytes.
class SortedViews {
 public:
  void Add(std::string_view line) {
    lines_.emplace_back(std::hash<std::string_view>{}(line), line);
  }
  void Seal() {
    std::sort(lines_.begin(), lines_.end(),
              [](const Hashed& one, const Hashed& other) { return one.first < other.first; });
  }
  bool Holds(std::string_view line) const {
    const std::size_t hash = std::hash<std::string_view>{}(line);
    auto each = std::lower_bound(
        lines_.begin(), lines_.end(), hash,
        [](const Hashed& held, std::size_t wanted) { return held.first < wanted; });
    for (; each != lines_.end() && each->first == hash; ++each) {
      if (each->second == line) return true;
    }
    return false;
  }

 private:
  using Hashed = std::pair<std::size_t, std::string_view>;
  std::vector<Hashed> lines_;
};

// The input's lines: exactly; folded to small letters, whole and by their first and last bytes;
// and folded and joined by NUL (which no line holds) for the search of any other piece. Most
// rewritten lines are a whole line or its start or end, so the search of the whole input is
// rarely needed.
class InputLines {
 public:
  // `lines` must outlive the object.
  explicit InputLines(const std::vector<std::string_view>& lines) {
    std::size_t bytes = lines.size();
    for (const std::string_view line : lines) {
      exact_.Add(line);
      longest_ = std::max(longest_, line.size());
      bytes += line.size();
    }
    exact_.Seal();
    folded_joined_.reserve(bytes);
    std::vector<std::size_t> starts;
    starts.reserve(lines.size());
    for (const std::string_view line : lines) {
      starts.push_back(folded_joined_.size());
      FoldInto(line, folded_piece_);
      folded_joined_ += folded_piece_;
      folded_joined_.push_back('\0');
    }
    for (std::size_t index = 0; index < lines.size(); ++index) {
      const std::string_view folded(folded_joined_.data() + starts[index], lines[index].size());
      folded_lines_.Add(folded);
      if (folded.size() < kKeyLength) continue;
      by_head_.emplace_back(KeyOf(folded.substr(0, kKeyLength)), folded);
      by_tail_.emplace_back(KeyOf(folded.substr(folded.size() - kKeyLength)), folded);
    }
    folded_lines_.Seal();
    std::sort(by_head_.begin(), by_head_.end(), ByKey);
    std::sort(by_tail_.begin(), by_tail_.end(), ByKey);
  }
  std::size_t Longest() const { return longest_; }
  bool Holds(std::string_view line) const { return exact_.Holds(line); }
  bool HoldsFoldedPiece(std::string_view piece) const {
    FoldInto(piece, folded_piece_);
    const std::string_view folded = folded_piece_;
    if (folded_lines_.Holds(folded)) return true;
    if (folded.size() >= kKeyLength) {
      const auto keyed = [](const std::vector<Keyed>& lines, std::string_view key) {
        return std::equal_range(lines.begin(), lines.end(), Keyed{KeyOf(key), {}}, ByKey);
      };
      const auto [head_first, head_last] = keyed(by_head_, folded.substr(0, kKeyLength));
      for (auto line = head_first; line != head_last; ++line) {
        if (line->second.starts_with(folded)) return true;
      }
      const auto [tail_first, tail_last] =
          keyed(by_tail_, folded.substr(folded.size() - kKeyLength));
      for (auto line = tail_first; line != tail_last; ++line) {
        if (line->second.ends_with(folded)) return true;
      }
    }
    return ::memmem(folded_joined_.data(), folded_joined_.size(), folded.data(), folded.size()) !=
           nullptr;
  }

 private:
  // A line's first or last eight bytes as one number, its key.
  static constexpr std::size_t kKeyLength = sizeof(std::uint64_t);
  using Keyed = std::pair<std::uint64_t, std::string_view>;  // key, folded line
  static std::uint64_t KeyOf(std::string_view bytes) {
    std::uint64_t key = 0;
    std::memcpy(&key, bytes.data(), kKeyLength);
    return key;
  }
  static bool ByKey(const Keyed& one, const Keyed& other) { return one.first < other.first; }
  SortedViews exact_;
  std::size_t longest_ = 0;
  std::string folded_joined_;
  SortedViews folded_lines_;
  std::vector<Keyed> by_head_;
  std::vector<Keyed> by_tail_;
  mutable std::string folded_piece_;  // reused by every search
};

bool IsAllowedSortedLine(const InputLines& input, std::string_view line) {
  if (input.Holds(line) || FixedSortedLines().contains(line)) return true;
  return std::any_of(
      kRewritePrefixes.begin(), kRewritePrefixes.end(), [&](std::string_view prefix) {
        return line.starts_with(prefix) && input.HoldsFoldedPiece(line.substr(prefix.size()));
      });
}

// The lines of the sorted files that a converted file's records come from. A sorted line can hold
// LF CR LF (an LF stays in a line, and so does the CR after it). CompuChef's category fields are
// cut out of such a line at fixed columns and joined by ", ", which can part a CR from its LF: the
// keywords line, read back, then ends at that CR, and what follows it is pieces of the sorted
// line joined by ", ". So a converted line may also be such pieces, folded to small letters as
// the rewritten fields may be.
class SortedLines {
 public:
  // `lines` must outlive the object.
  explicit SortedLines(const std::vector<std::string_view>& lines) {
    for (const std::string_view line : lines) exact_.Add(line);
    exact_.Seal();
    std::string folded;
    for (const std::string_view line : lines) {
      if (line.find("\n\r\n") == std::string_view::npos) continue;
      FoldInto(line, folded);
      holding_lf_cr_lf_ += folded;
      holding_lf_cr_lf_.push_back('\0');
    }
  }
  bool Holds(std::string_view line) const { return exact_.Holds(line); }
  // Whether every part of `line` between ", " is a piece of a sorted line holding LF CR LF.
  bool HoldsPiecesOfLineWithLfCrLf(std::string_view line) const {
    if (holding_lf_cr_lf_.empty()) return false;
    for (;;) {
      const std::size_t comma = line.find(", ");
      FoldInto(line.substr(0, comma), folded_piece_);
      if (::memmem(holding_lf_cr_lf_.data(), holding_lf_cr_lf_.size(), folded_piece_.data(),
                   folded_piece_.size()) == nullptr) {
        return false;
      }
      if (comma == std::string_view::npos) return true;
      line.remove_prefix(comma + 2);
    }
  }

 private:
  SortedViews exact_;
  std::string holding_lf_cr_lf_;
  mutable std::string folded_piece_;
};

bool IsAllowedConvertedLine(const SortedLines& sorted_lines, std::string_view line) {
  return sorted_lines.Holds(line) || line == kBeginLine || line == kEndLine || line == " " ||
         line.empty() || line.starts_with(kTitlePrefix) || line.starts_with(kKeywordsPrefix) ||
         sorted_lines.HoldsPiecesOfLineWithLfCrLf(line);
}

WholeRunCounts counts;

std::string CheckSplit(std::string_view name, std::string_view bytes, std::size_t longest,
                       const std::function<bool(std::string_view)>& allowed) {
  const LineSplit split = SplitIntoAllowedLines(bytes, longest, allowed);
  if (!split.checked) ++counts.unchecked_files;
  if (!split.checked || split.split) return {};
  return std::string(name) + " holds a line of no allowed kind: \"" +
         Printable(split.first_refused) + "\"";
}

struct RunInput {
  std::string_view capture;
  std::string_view settings;
  bool has_settings = true;
};

RunInput SplitInput(std::string_view input) {
  RunInput run;
  if (input.empty()) return run;
  const auto length = static_cast<unsigned char>(input[0]);
  input.remove_prefix(1);
  if (length == kNoSettingsFile) {
    run.has_settings = false;
    run.capture = input;
    return run;
  }
  run.settings = input.substr(0, length);
  run.capture = input.substr(run.settings.size());
  return run;
}

// The runs' files, held in memory: a run costs no system call for them.
InMemoryFiles& Files() {
  static InMemoryFiles files;
  return files;
}

std::optional<std::string_view> FileLeft(std::string_view name) {
  return Files().Bytes(name);
}

// `converted_after_status_1`: status 1 is recipes set aside (--keep-going), not an error screen,
// so the conversion pass ran.
// A file of the run's directory that is neither the capture, the settings nor an output: a new
// file or a journal left behind. None when there is none.
std::optional<std::string> FileLeftBehind() {
  for (const DirectoryEntry& entry : Files().Entries(".").value_or(std::vector<DirectoryEntry>{})) {
    if (entry.is_directory || entry.name == kCaptureName || entry.name == kSettingsFileName)
      continue;
    if (std::find(kRunOutputs.begin(), kRunOutputs.end(), entry.name) == kRunOutputs.end())
      return entry.name;
  }
  return std::nullopt;
}

std::string CheckFilesLeft(const InputLines& input, int status, bool converted_after_status_1) {
  if (const std::optional<std::string> left = FileLeftBehind()) return *left + " was left behind";
  // A run that stops in the sorting pass leaves every output as it found it: here, absent.
  if (!FileLeft(kSortedFiles.front())) {
    if (status != kExitFatal) return "no sorted file after status " + std::to_string(status);
    for (const std::string_view name : kRunOutputs) {
      if (FileLeft(name)) return std::string(name) + " exists after a stop in the sorting pass";
    }
    return {};
  }
  for (const std::string_view name : kSortedFiles) {
    const std::optional<std::string_view> sorted = FileLeft(name);
    if (!sorted) return std::string(name) + " was not created";
    if (status == 0 && !sorted->ends_with(kClosingBytes)) {
      return std::string(name) + " does not end with its closing line after a normal end";
    }
    std::string problem =
        CheckSplit(name, *sorted, input.Longest() + 100,
                   [&input](std::string_view line) { return IsAllowedSortedLine(input, line); });
    if (!problem.empty()) return problem;
  }
  // The converted files take their places together at the end of the run: all or none.
  const bool converted_any = std::any_of(
      ConvertedFiles().begin(), ConvertedFiles().end(),
      [](const ConvertedFile& converted) { return FileLeft(converted.name).has_value(); });
  for (const ConvertedFile& converted : ConvertedFiles()) {
    const std::optional<std::string_view> bytes = FileLeft(converted.name);
    if (!bytes) {
      if (status == 0) return std::string(converted.name) + " is missing after a normal end";
      if (converted_any) return std::string(converted.name) + " is missing beside the others";
      continue;
    }
    if (status == 1 && !converted_after_status_1) {
      return std::string(converted.name) + " exists after an error screen";
    }
    std::vector<ReferenceLines> read;  // holds the bytes that `lines` view
    std::vector<std::string_view> lines;
    for (const std::string_view sorted_name : converted.sorted_files) {
      read.push_back(ReadLinesByRules(*FileLeft(sorted_name)));
      lines.insert(lines.end(), read.back().lines.begin(), read.back().lines.end());
    }
    std::size_t longest = 0;
    for (const std::string_view line : lines) longest = std::max(longest, line.size());
    const SortedLines sorted_lines(lines);
    std::string problem = CheckSplit(converted.name, *bytes, 2 * longest + 100,
                                     [&sorted_lines](std::string_view line) {
                                       return IsAllowedConvertedLine(sorted_lines, line);
                                     });
    if (!problem.empty()) return problem;
  }
  return {};
}

// Runs the program over files that hold only the run's capture and settings; gives the exit
// status, or a problem when the run left a file open.
struct RunResult {
  int status = 0;
  std::string problem;
};
RunResult RunIn(const RunInput& run, const SortingOptions& options) {
  InMemoryFiles& files = Files();
  files.Clear();
  files.Put(kCaptureName, run.capture);
  if (run.has_settings) files.Put(kSettingsFileName, run.settings);
  testing::FakeDevice device;
  device.keep_screens = false;
  device.typed_lines.emplace_back(kCaptureName);
  RunResult result{RunProgram(device, options, files), {}};
  if (files.OpenDescriptors() != 0) {
    result.problem = std::to_string(files.OpenDescriptors()) + " files left open";
  }
  return result;
}

// True when a sorted file holds an LF right before a CR: read back, the pair stays inside a line,
// so the lines of the recipe are joined.
bool SortedFilesJoinLines() {
  for (const std::string_view name : kSortedFiles) {
    if (FileLeft(name).value_or("").find("\n\r") != std::string_view::npos) return true;
  }
  return false;
}

constexpr std::array<MealMasterVariant, 3> kMealMasterForms = {
    MealMasterVariant::kVersion614, MealMasterVariant::kVersion615, MealMasterVariant::kImportable};

constexpr std::string_view kSetAsideMark = "> Line ";
constexpr std::string_view kRanIntoNextRecipe = "before the next recipe at line ";
constexpr std::string_view kRanToTheEnd = "before the end of the input";

// The digits at the start of `text` as a number (0 when none).
std::size_t NumberAt(std::string_view text) {
  std::size_t number = 0;
  for (const char digit : text) {
    if (digit < '0' || digit > '9' || number > 100'000'000) break;
    number = number * 10 + static_cast<std::size_t>(digit - '0');
  }
  return number;
}

// The place that a note of an earlier REJECTS names ("Line 12", or "BEEF.TXT:12" in a run of
// many captures), as a person reading REJECTS finds it: "> ", the place, then ": ".
std::optional<std::string_view> NotePlace(std::string_view line) {
  if (!line.starts_with("> ")) return std::nullopt;
  line.remove_prefix(2);
  for (std::size_t end = line.find(": "); end != std::string_view::npos;
       end = line.find(": ", end + 1)) {
    std::size_t digits = end;
    while (digits > 0 && line[digits - 1] >= '0' && line[digits - 1] <= '9') --digits;
    if (digits == end || digits == 0) continue;
    if (line[digits - 1] == ':' || line.substr(0, digits) == "Line ") return line.substr(0, end);
  }
  return std::nullopt;
}

// A recipe in REJECTS: input lines first_line (from 1) to first_line + count - 1; whether a
// header ends it: the next Meal-Master recipe's, or one among its own lines that starts a recipe
// of its own before the line where its capture stopped.
struct SetAside {
  std::size_t first_line = 0;
  std::size_t count = 0;
  bool ended_by_a_header = false;
  std::string kind;  // as REJECTS names it: "MealMast", "Vittles" and so on
};

// REJECTS read against the input: each "> Line N" line, then input lines from line N on, each
// followed by CR LF. None when it holds anything else.
std::optional<std::vector<SetAside>> SetAsideRecipes(std::string_view rejects,
                                                     const ReferenceLines& capture) {
  std::vector<SetAside> recipes;
  while (!rejects.empty()) {
    const std::size_t mark_end = rejects.find("\r\n");
    if (!rejects.starts_with(kSetAsideMark) || mark_end == std::string_view::npos) return {};
    const std::string_view mark = rejects.substr(0, mark_end);
    rejects.remove_prefix(mark_end + 2);
    SetAside recipe{NumberAt(mark.substr(kSetAsideMark.size())), 0, false, {}};
    if (recipe.first_line == 0) return {};
    const std::size_t kind_start = mark.find(": ");
    const std::size_t kind_end = mark.find(" recipe ");
    if (kind_start == std::string_view::npos || kind_end == std::string_view::npos) return {};
    recipe.kind = mark.substr(kind_start + 2, kind_end - kind_start - 2);
    for (std::size_t at = recipe.first_line - 1; at < capture.lines.size(); ++at) {
      const std::string_view line = capture.lines[at];
      if (!rejects.starts_with(line) || !rejects.substr(line.size()).starts_with("\r\n")) break;
      rejects.remove_prefix(line.size() + 2);
      ++recipe.count;
    }
    if (recipe.count == 0) return {};
    const std::size_t next = recipe.first_line + recipe.count;  // the line after it
    if (mark.find(kRanIntoNextRecipe) != std::string_view::npos) {
      recipe.ended_by_a_header = true;
    } else if (mark.find(kRanToTheEnd) != std::string_view::npos) {
      recipe.ended_by_a_header = next <= capture.lines.size();
    }
    recipes.push_back(recipe);
  }
  return recipes;
}

// The sorted files as they are now, in the order of kSortedFiles.
std::vector<std::string> SortedFilesLeft() {
  std::vector<std::string> files;
  for (const std::string_view name : kSortedFiles) files.emplace_back(FileLeft(name).value_or(""));
  return files;
}

// Setting a recipe aside is taking its lines out of the input: the run with --keep-going sorts
// what the run without it sorts of the input less the lines in REJECTS.
std::string CheckSortedAsTheInputLessTheLinesSetAside(const RunInput& run,
                                                      const ReferenceLines& capture,
                                                      const std::vector<SetAside>& recipes) {
  // Without its first lines, the input may hold no line at all, which stops the first read.
  if (recipes.front().first_line == 1) return {};
  // A SUB inside a capture is passed over only when text follows it: without the lines set
  // aside, one may follow nothing and end the input there.
  if (run.capture.find('\x1a') != std::string_view::npos) return {};
  const std::vector<std::string> kept = SortedFilesLeft();
  std::string rest;
  std::size_t from = 0;
  for (const SetAside& recipe : recipes) {
    rest += run.capture.substr(from, capture.starts[recipe.first_line - 1] - from);
    const std::size_t after = recipe.first_line - 1 + recipe.count;
    from = after < capture.starts.size() ? capture.starts[after] : run.capture.size();
  }
  rest += run.capture.substr(from);
  RunInput without_them = run;
  without_them.capture = rest;
  const RunResult rest_run = RunIn(without_them, {});
  if (!rest_run.problem.empty()) return "without the lines set aside: " + rest_run.problem;
  // Its sorting pass ends normally; its conversion may stop at joined lines, as above.
  if (rest_run.status != 0 && !(rest_run.status == 255 && SortedFilesJoinLines())) {
    return "the input less the lines set aside ends with status " + std::to_string(rest_run.status);
  }
  const std::vector<std::string> sorted = SortedFilesLeft();
  for (std::size_t index = 0; index < kSortedFiles.size(); ++index) {
    if (kept[index] != sorted[index]) {
      return std::string(kSortedFiles[index]) +
             " differs from a run without the option over the input less the lines set aside";
    }
  }
  return {};
}

// Whether the recipes of a kind that REJECTS names go to `file`: the kind's sorted file, and
// for Meal-Master that of every form.
bool HoldsAKindSetAside(std::string_view file, const std::vector<SetAside>& recipes) {
  const auto holds = [file](RecipeKind kind) {
    if (BinOf(KindInfo(kind).sorted_file).name == file) return true;
    return kind == RecipeKind::kMealMast &&
           std::any_of(kMealMasterForms.begin(), kMealMasterForms.end(),
                       [file](MealMasterVariant form) {
                         return BinOf(VariantInfo(form).sorted_file).name == file;
                       });
  };
  return std::any_of(recipes.begin(), recipes.end(), [&holds](const SetAside& recipe) {
    return std::any_of(kAllRecipeKinds.begin(), kAllRecipeKinds.end(), [&](RecipeKind kind) {
      return TrimBlanks(KindInfo(kind).label) == recipe.kind && holds(kind);
    });
  });
}

// Where no header ends a recipe set aside, the run with --keep-going writes what the run without
// it wrote, and more, in the files of every kind that it set nothing aside of. (A kind's recipe
// set aside may, without the option, have run on to the end.)
std::string CheckSortedAsWithoutTheOption(const std::vector<std::string>& sorted_without,
                                          int status, const std::vector<SetAside>& recipes) {
  for (std::size_t index = 0; index < kSortedFiles.size(); ++index) {
    if (HoldsAKindSetAside(kSortedFiles[index], recipes)) continue;
    std::string_view without = sorted_without[index];
    if (status == 0 && without.ends_with(kClosingBytes)) without.remove_suffix(3);
    if (!FileLeft(kSortedFiles[index]).value_or("").starts_with(without)) {
      return std::string(kSortedFiles[index]) +
             " does not begin with what the run without the option wrote";
    }
  }
  return {};
}

// Runs again with --keep-going, after a run without it that ended with `status` and left its
// files.
std::string CheckKeepGoing(const RunInput& run, int status, const ReferenceLines& capture,
                           const InputLines& input) {
  const bool joined_without = SortedFilesJoinLines();
  const std::vector<std::string> sorted_without = SortedFilesLeft();
  std::vector<std::optional<std::string>> converted_without;
  for (const ConvertedFile& converted : ConvertedFiles()) {
    const std::optional<std::string_view> bytes = FileLeft(converted.name);
    converted_without.push_back(bytes ? std::optional<std::string>(*bytes) : std::nullopt);
  }

  SortingOptions keep_going;
  keep_going.keep_going = true;
  const RunResult kept_run = RunIn(run, keep_going);
  if (!kept_run.problem.empty()) return kept_run.problem;
  const int kept_status = kept_run.status;
  const std::optional<std::string_view> rejects = FileLeft(kRejectsFile);
  // A sorted line holding LF CR is joined with the next when it is read back, and a converter
  // may then read past the end of its sorted file, a fatal stop of its own. Where one run sets
  // recipes aside, the two sort different recipes, and either may meet that stop alone.
  const bool one_stop_from_joined_lines =
      rejects && ((kept_status == 255 && status != 255 && SortedFilesJoinLines()) ||
                  (status == 255 && kept_status == 1 && joined_without));
  if (kept_status == 255 && one_stop_from_joined_lines) return {};
  if ((kept_status == 255) != (status == 255) && !one_stop_from_joined_lines) {
    return "status " + std::to_string(kept_status) + " after " + std::to_string(status);
  }
  if (kept_status == 255) return {};
  if (kept_status != 0 && kept_status != 1) return "status " + std::to_string(kept_status);
  if ((kept_status == 1) != rejects.has_value()) {
    return "status " + std::to_string(kept_status) + (rejects ? " with" : " without") + " REJECTS";
  }
  if (status == 1 && kept_status == 0) return "status 0 where an error screen stopped the run";
  if (kept_status == 0) {
    for (std::size_t index = 0; index < kSortedFiles.size(); ++index) {
      if (FileLeft(kSortedFiles[index]) != sorted_without[index]) {
        return std::string(kSortedFiles[index]) + " differs from the run without the option";
      }
    }
    for (std::size_t index = 0; index < ConvertedFiles().size(); ++index) {
      if (FileLeft(ConvertedFiles()[index].name) != converted_without[index]) {
        return std::string(ConvertedFiles()[index].name) +
               " differs from the run without the option";
      }
    }
    return {};
  }
  // A REJECTS read again gives its recipes the places of their old notes and leaves those notes
  // out, so the new REJECTS is no longer the input's lines in turn: its own end-to-end tests
  // check that; here the files left are checked.
  if (std::any_of(capture.lines.begin(), capture.lines.end(),
                  [](std::string_view line) { return NotePlace(line).has_value(); })) {
    return CheckFilesLeft(input, kept_status, true);
  }
  const std::optional<std::vector<SetAside>> recipes = SetAsideRecipes(*rejects, capture);
  if (!recipes || recipes->empty()) {
    return "REJECTS holds more than \"> Line \" lines, each before input lines in turn";
  }
  if (std::string problem = CheckFilesLeft(input, kept_status, true); !problem.empty()) {
    return problem;
  }
  // A header that ends a recipe set aside starts a recipe of the run with the option that the
  // run without it read as lines of the recipe before, and the two runs may part from there on.
  const bool ended_by_a_header =
      std::any_of(recipes->begin(), recipes->end(),
                  [](const SetAside& recipe) { return recipe.ended_by_a_header; });
  if (!ended_by_a_header) {
    if (std::string problem = CheckSortedAsWithoutTheOption(sorted_without, status, *recipes);
        !problem.empty()) {
      return problem;
    }
  }
  return CheckSortedAsTheInputLessTheLinesSetAside(run, capture, *recipes);
}

std::string CheckRunOf(const RunInput& run, bool with_keep_going) {
  const RunResult plain_run = RunIn(run, {});
  if (!plain_run.problem.empty()) return plain_run.problem;
  const int status = plain_run.status;

  if (status != 0 && status != 1 && status != 255) {
    return "the run ended with status " + std::to_string(status);
  }
  if (FileLeft(kCaptureName) != run.capture) return "the capture was changed";
  if (!run.has_settings && status != 255) {
    return "a run without DELP.CFG ended with status " + std::to_string(status);
  }
  const ReferenceLines capture_lines = ReadLinesByRules(run.capture, kAsTheCapture);
  if (capture_lines.past_end && status != 255) {
    return "a capture without a line ended with status " + std::to_string(status);
  }
  const InputLines input(capture_lines.lines);
  if (std::string problem = CheckFilesLeft(input, status, false); !problem.empty()) {
    return problem;
  }
  if (!with_keep_going) return {};
  if (std::string problem = CheckKeepGoing(run, status, capture_lines, input); !problem.empty()) {
    return "with --keep-going: " + problem;
  }
  return {};
}

std::string CheckCounted(std::string_view input, bool with_keep_going) {
  const std::size_t unchecked_before = counts.unchecked_files;
  ++counts.runs;
  std::string problem = CheckRunOf(SplitInput(input), with_keep_going);
  if (counts.unchecked_files != unchecked_before) ++counts.runs_with_unchecked_files;
  // Nothing of the run is kept: libFuzzer takes memory held after an input for a leak and runs
  // the input again to look for one.
  Files().Clear();
  return problem;
}

}  // namespace

std::string WholeRunInput(std::string_view settings, std::string_view capture) {
  std::string input(1,
                    static_cast<char>(std::min<std::size_t>(settings.size(), kNoSettingsFile - 1)));
  input += settings.substr(0, kNoSettingsFile - 1);
  input += capture;
  return input;
}

std::string WholeRunInputWithoutSettings(std::string_view capture) {
  std::string input(1, static_cast<char>(kNoSettingsFile));
  input += capture;
  return input;
}

const WholeRunCounts& CountsOfWholeRuns() {
  return counts;
}

std::string CheckWholeRun(std::string_view input) {
  return CheckCounted(input, false);
}

std::string CheckRunWithKeepGoing(std::string_view input) {
  return CheckCounted(input, true);
}

}  // namespace recipesort::fuzz
