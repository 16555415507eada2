// Properties of a whole run of the program over an arbitrary capture and DELP.CFG: the capture is
// never changed; the run ends in a known way; after a normal end every sorted file ends with its
// closing line and every converted file exists; every line written comes from the input, from a
// line the rules repair or rewrite out of it, or from the program's own fixed lines. The same
// run with --keep-going writes what the run without it wrote and more only when it sets recipes
// aside, and then REJECTS holds input lines as read, each recipe after its "> Line " line.
#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/run.h"
#include "common/recipe_files.h"
#include "common/recipe_lines.h"
#include "convert/converters.h"
#include "sorter/sorting_pass.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/properties.h"
#include "tests/fuzz/reference_lines.h"
#include "tests/support/fake_device.h"

namespace recipesort::fuzz {
namespace {

constexpr std::string_view kCaptureName = "CAPTURE.TXT";
constexpr std::string_view kClosingBytes = "\r\r\n";

constexpr std::array<std::string_view, 8> kSortedFiles = {
    kPlatteroFile, kCompuChefFile, kMealMasterFile, kMrsFile,
    kVittlesFile,  kOtherFile,     kStevensFile,    kImportableMealMasterFile};

struct ConvertedFile {
  std::string_view name;
  std::vector<std::string_view> sorted_files;  // the sorted files its records come from
};

const std::array<ConvertedFile, 6>& ConvertedFiles() {
  static const std::array<ConvertedFile, 6> files = {{
      {kCompuChefConvertedFile, {kCompuChefFile}},
      {kMealMasterConvertedFile, {kImportableMealMasterFile, kMealMasterFile}},
      {kMrsConvertedFile, {kMrsFile}},
      {kOtherConvertedFile, {kOtherFile}},
      {kStevensConvertedFile, {kStevensFile}},
      {kVittlesConvertedFile, {kVittlesFile}},
  }};
  return files;
}

// The lines that the sorting pass writes of its own.
const std::unordered_set<std::string>& FixedSortedLines() {
  static const std::unordered_set<std::string> lines = {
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
  return lines;
}

// What the repairs and rewrites put in front of a text taken from an input line: the hyphens of
// the Meal-Master column and section repairs, the blanks and "Servings" of the importable slot
// repairs, the rewritten title and keywords labels; and nothing (a piece of a line as it was).
constexpr std::array<std::string_view, 7> kRewritePrefixes = {
    "-------------", "-------", "     ", "  Servings: ", "Title: ", "Keywords: ", ""};

std::string Folded(std::string_view text) {
  std::string folded(text);
  for (char& byte : folded) {
    if (byte >= 'A' && byte <= 'Z') byte = static_cast<char>(byte - 'A' + 'a');
  }
  return folded;
}

// The input's lines: exactly, and folded to small letters and joined by NUL (which no line holds)
// for the search of rewritten pieces.
struct InputLines {
  std::unordered_set<std::string> exact;
  std::string folded_joined;
  std::size_t longest = 0;

  explicit InputLines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      exact.insert(line);
      folded_joined += Folded(line);
      folded_joined.push_back('\0');
      longest = std::max(longest, line.size());
    }
  }
  bool Holds(std::string_view line) const { return exact.count(std::string(line)) != 0; }
  bool HoldsFoldedPiece(std::string_view piece) const {
    const std::string folded = Folded(piece);
    return std::search(folded_joined.begin(), folded_joined.end(),
                       std::boyer_moore_horspool_searcher(folded.begin(), folded.end())) !=
           folded_joined.end();
  }
};

bool IsAllowedSortedLine(const InputLines& input, std::string_view line) {
  if (input.Holds(line) || FixedSortedLines().count(std::string(line)) != 0) return true;
  return std::any_of(kRewritePrefixes.begin(), kRewritePrefixes.end(),
                     [&](std::string_view prefix) {
                       return line.substr(0, prefix.size()) == prefix &&
                              input.HoldsFoldedPiece(line.substr(prefix.size()));
                     });
}

bool IsAllowedConvertedLine(const std::unordered_set<std::string>& sorted_lines,
                            std::string_view line) {
  return sorted_lines.count(std::string(line)) != 0 || line == kBeginLine || line == kEndLine ||
         line == " " || line.empty() || line.starts_with(kTitlePrefix) ||
         line.starts_with(kKeywordsPrefix);
}

std::string CheckSplit(std::string_view name, std::string_view bytes, std::size_t longest,
                       const std::function<bool(std::string_view)>& allowed) {
  const LineSplit split = SplitIntoAllowedLines(bytes, longest, allowed);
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

// `converted_after_status_1`: status 1 is recipes set aside (--keep-going), not an error screen,
// so the conversion pass ran.
std::string CheckFilesLeft(const RunInput& run, int status, bool converted_after_status_1) {
  const ReferenceLines capture_lines = ReadLinesByRules(run.capture, kAsTheCapture);
  const InputLines input(capture_lines.lines);
  for (const std::string_view name : kSortedFiles) {
    const std::optional<std::string> sorted = ReadWholeFile(std::string(name));
    if (!sorted) return std::string(name) + " was not created";
    if (status == 0 && !sorted->ends_with(kClosingBytes)) {
      return std::string(name) + " does not end with its closing line after a normal end";
    }
    std::string problem =
        CheckSplit(name, *sorted, input.longest + 100,
                   [&input](std::string_view line) { return IsAllowedSortedLine(input, line); });
    if (!problem.empty()) return problem;
  }
  for (const ConvertedFile& converted : ConvertedFiles()) {
    const std::optional<std::string> bytes = ReadWholeFile(std::string(converted.name));
    if (!bytes) {
      if (status == 0) return std::string(converted.name) + " is missing after a normal end";
      continue;
    }
    if (status == 1 && !converted_after_status_1) {
      return std::string(converted.name) + " exists after an error screen";
    }
    std::unordered_set<std::string> sorted_lines;
    std::size_t longest = 0;
    for (const std::string_view sorted_name : converted.sorted_files) {
      const std::string sorted = ReadWholeFile(std::string(sorted_name)).value_or("");
      for (std::string& line : ReadLinesByRules(sorted).lines) {
        longest = std::max(longest, line.size());
        sorted_lines.insert(std::move(line));
      }
    }
    std::string problem = CheckSplit(converted.name, *bytes, 2 * longest + 100,
                                     [&sorted_lines](std::string_view line) {
                                       return IsAllowedConvertedLine(sorted_lines, line);
                                     });
    if (!problem.empty()) return problem;
  }
  return {};
}

// Runs the program in the emptied work directory on the run's files; gives the exit status.
int RunIn(const RunInput& run, const SortingOptions& options) {
  EmptyDirectory(WorkDirectory());
  WriteWholeFile(std::string(kCaptureName), run.capture);
  if (run.has_settings) WriteWholeFile("DELP.CFG", run.settings);
  testing::FakeDevice device;
  device.typed_lines.emplace_back(kCaptureName);
  return RunProgram(device, options);
}

// Runs again with --keep-going, after a run without it that ended with `status` and left its
// files in the work directory.
std::string CheckKeepGoing(const RunInput& run, int status) {
  std::vector<std::string> sorted_without;
  for (const std::string_view name : kSortedFiles) {
    std::string bytes = ReadWholeFile(std::string(name)).value_or("");
    if (status == 0 && bytes.ends_with(kClosingBytes)) bytes.resize(bytes.size() - 3);
    sorted_without.push_back(std::move(bytes));
  }
  std::vector<std::optional<std::string>> converted_without;
  for (const ConvertedFile& converted : ConvertedFiles()) {
    converted_without.push_back(ReadWholeFile(std::string(converted.name)));
  }

  SortingOptions keep_going;
  keep_going.keep_going = true;
  const int kept_status = RunIn(run, keep_going);
  const std::optional<std::string> rejects = ReadWholeFile("REJECTS");
  if ((kept_status == 255) != (status == 255)) {
    return "status " + std::to_string(kept_status) + " after " + std::to_string(status);
  }
  if (kept_status == 255) return {};
  if (kept_status != 0 && kept_status != 1) return "status " + std::to_string(kept_status);
  if ((kept_status == 1) != rejects.has_value()) {
    return "status " + std::to_string(kept_status) + (rejects ? " with" : " without") + " REJECTS";
  }
  if (status == 1 && kept_status == 0) return "status 0 where an error screen stopped the run";
  for (std::size_t index = 0; index < kSortedFiles.size(); ++index) {
    const std::string kept = ReadWholeFile(std::string(kSortedFiles[index])).value_or("");
    const bool same = kept_status == 0 ? kept == sorted_without[index] + std::string(kClosingBytes)
                                       : kept.starts_with(sorted_without[index]);
    if (!same) {
      return std::string(kSortedFiles[index]) +
             (kept_status == 0 ? " differs from the run without the option"
                               : " does not begin with what the run without the option wrote");
    }
  }
  if (kept_status == 0) {
    for (std::size_t index = 0; index < ConvertedFiles().size(); ++index) {
      if (ReadWholeFile(std::string(ConvertedFiles()[index].name)) != converted_without[index]) {
        return std::string(ConvertedFiles()[index].name) +
               " differs from the run without the option";
      }
    }
    return {};
  }
  if (!rejects->starts_with("> Line ")) return "REJECTS does not begin with a \"> Line \" line";
  const InputLines input(ReadLinesByRules(run.capture, kAsTheCapture).lines);
  std::string problem = CheckSplit(
      "REJECTS", *rejects, input.longest + 200,
      [&input](std::string_view line) { return input.Holds(line) || line.starts_with("> Line "); });
  if (!problem.empty()) return problem;
  return CheckFilesLeft(run, kept_status, true);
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

std::string CheckWholeRun(std::string_view input) {
  const RunInput run = SplitInput(input);
  const InWorkDirectory in_work_directory;
  const int status = RunIn(run, {});

  if (status != 0 && status != 1 && status != 255) {
    return "the run ended with status " + std::to_string(status);
  }
  if (ReadWholeFile(std::string(kCaptureName)) != std::string(run.capture)) {
    return "the capture was changed";
  }
  if (!run.has_settings && status != 255) {
    return "a run without DELP.CFG ended with status " + std::to_string(status);
  }
  if (ReadLinesByRules(run.capture, kAsTheCapture).past_end && status != 255) {
    return "a capture without a line ended with status " + std::to_string(status);
  }
  if (std::string problem = CheckFilesLeft(run, status, false); !problem.empty()) return problem;
  if (std::string problem = CheckKeepGoing(run, status); !problem.empty()) {
    return "with --keep-going: " + problem;
  }
  return {};
}

}  // namespace recipesort::fuzz
