// The fuzz targets' properties over fixed inputs, in every build: the byte rules' edge cases, the
// settings files a user writes, whole runs of the example capture and generated captures, and the
// inputs that fuzzing found (tests/fuzz/regressions, each described in its README). Also the
// checks themselves: the line model against the rules' own examples, and the line split refusing
// what no rule writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/properties.h"
#include "tests/fuzz/reference_lines.h"
#include "tests/reliability/reliability_support.h"

namespace recipesort::testing {
namespace {

using namespace std::string_literals;

struct LineCase {
  std::string bytes;
  std::vector<std::string> lines;
  bool past_end = false;
};

TEST(LineModel, ReadsTheRulesOwnExamples) {
  const std::vector<LineCase> cases = {
      {"", {}, true},
      {"\x1a"s, {}, true},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},
      {"A\rB\r\n", {"A", "B"}},
      {"A\nB\n", {"A\nB\n"}},
      {"A\n\rB\r\n", {"A\n\rB"}},
      {"A\r\n\nB\r\n", {"A", "\nB"}},
      {"A\r\r\n", {"A", ""}},
      {"A\0B"s, {"AB"}},
      {"A\r\n\x1a"
       "B\r\n"s,
       {"A"}},
      {"A\r\n\r\n", {"A", ""}},
      {"A\r\n\x1a"s, {"A"}},
      // An LF, a NUL and a CR: the CR does not follow the LF directly, so it ends the line.
      {"A\n\0\rB"s, {"A\n", "B"}},
  };
  for (const LineCase& line_case : cases) {
    const fuzz::ReferenceLines read = fuzz::ReadLinesByRules(line_case.bytes);
    EXPECT_EQ(std::vector<std::string>(read.lines.begin(), read.lines.end()), line_case.lines)
        << fuzz::Printable(line_case.bytes);
    EXPECT_EQ(read.past_end, line_case.past_end) << fuzz::Printable(line_case.bytes);
  }
}

TEST(LineSplit, FindsTheSplitThroughLinesThatHoldCrLf) {
  // The first line holds LF CR LF itself; a split at its inner CR LF leaves "B", which is no
  // allowed line, so only the longer first line works.
  const std::vector<std::string> allowed = {"A\n\r\nB", "A\n", "C"};
  const auto is_allowed = [&](std::string_view line) {
    return std::find(allowed.begin(), allowed.end(), line) != allowed.end();
  };
  EXPECT_TRUE(fuzz::SplitIntoAllowedLines("A\n\r\nB\r\nC\r\n", 100, is_allowed).split);
  const fuzz::LineSplit refused = fuzz::SplitIntoAllowedLines("A\n\r\nC\r\nD\r\n", 100, is_allowed);
  EXPECT_FALSE(refused.split);
  EXPECT_EQ(refused.first_refused, "D");
  EXPECT_FALSE(fuzz::SplitIntoAllowedLines("C\r\nC", 100, is_allowed).split)
      << "bytes after the last line end";
}

TEST(LineSplit, SaysWhenItsBudgetRanOut) {
  // Every CR LF follows an LF, so each may stand inside a longer line: far too many splits.
  std::string file;
  for (int line = 0; line < 50'000; ++line) file += "A\n\r\n";
  const auto anything = [](std::string_view) { return true; };
  const fuzz::LineSplit split = fuzz::SplitIntoAllowedLines(file, file.size(), anything);
  EXPECT_FALSE(split.checked);
  EXPECT_TRUE(fuzz::SplitIntoAllowedLines(file.substr(0, 400), file.size(), anything).checked);
}

TEST(FuzzProperties, HoldForTheLineRulesEdgeCases) {
  const std::vector<std::string> inputs = {
      "",
      "\x1a"s,
      "A\r\nB\r\n",
      "A\r\nB",
      "A\rB\r\n",
      "A\nB\n",
      "A\n\rB\r\n",
      "\r\n\nB",
      "A\r\r\n",
      "A\0B\r\n\0"s,
      "A\n\0\rB"s,
      "\n\r\r\n\r"s,
      "\0"s,
      "A\r\n\x1a"
      "B"s,
      // LF first: LF ends lines as the capture is read, beside CR LF and a lone CR.
      "A\n\nB\r\nC\rD\n\rE"s,
      "\0\nA\n\x1a"
      "B\n"s,
      SourceFile("examples/SAMPLE.TXT"),
  };
  for (const std::string& input : inputs) {
    EXPECT_EQ(fuzz::CheckLineReader(input), "") << fuzz::Printable(input);
    // Each first byte chooses another read buffer size.
    for (char first = 0; first < 17; ++first) {
      EXPECT_EQ(fuzz::CheckLineReader(std::string(1, first) + input), "")
          << static_cast<int>(first) << " then " << fuzz::Printable(input);
    }
  }
}

TEST(FuzzProperties, HoldForSettingsFiles) {
  const std::vector<std::string> inputs = {
      "",
      "1\r\n0\r\n1\r\n",
      "1,1,0",
      "1\n1\n1\n0\n1\n0\n",
      "YES\r\nNO\r\nYES\r\n",
      "1\r\n0\r\n1\r\n\r\n",
      "1 , 0 ,1",
      "1\r\n2",
      "99999,-99999,+7",
      "   ",
      "1\x1a"
      "2,3"s,
      SourceFile("examples/DELP.CFG"),
  };
  for (const std::string& input : inputs) {
    EXPECT_EQ(fuzz::CheckSettingsReader(input), "") << fuzz::Printable(input);
  }
}

// Faulty recipes of several kinds, with headers inside them, and one cut off by the end: a run
// without --keep-going stops at the first, one with it sets each aside.
std::string FaultyCapture(std::string_view line_end) {
  std::vector<std::string> lines = {"chatter", "=====< RECIPE LONG", "  a", "---Start", "  Soup",
                                    "---End"};
  lines.resize(230, "  filler");
  const std::vector<std::string> more = {
      "     ********* shifted",
      "  b",
      "MRS: MASTER RECIPE",
      "  c",
      "--- ",
      "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------",
      "  d",
      "Text in column 1",
      "%%%%%%%%%%%%",
      "%%%%%  e",
      "---Start",
      "  never ended"};
  lines.insert(lines.end(), more.begin(), more.end());
  std::string capture;
  for (const std::string& line : lines) capture += line + std::string(line_end);
  return capture;
}

TEST(FuzzProperties, HoldForWholeRuns) {
  const std::string settings = SourceFile("examples/DELP.CFG");
  const std::vector<std::string> inputs = {
      fuzz::WholeRunInput(settings, FaultyCapture("\r\n")),
      fuzz::WholeRunInput(settings, FaultyCapture("\n")),
      fuzz::WholeRunInput(settings, SourceFile("examples/SAMPLE.TXT")),
      fuzz::WholeRunInput(settings, EveryKindCapture()),
      fuzz::WholeRunInput("1,1,0", EveryKindCapture()),
      fuzz::WholeRunInput(settings, MakeCapture(300).bytes),
      fuzz::WholeRunInput(settings, ""),
      fuzz::WholeRunInput("1\r\n", EveryKindCapture()),
      fuzz::WholeRunInputWithoutSettings(EveryKindCapture()),
      "",
  };
  const fuzz::WholeRunCounts before = fuzz::CountsOfWholeRuns();
  for (const std::string& input : inputs) {
    EXPECT_EQ(fuzz::CheckWholeRun(input), "") << fuzz::Printable(input);
    EXPECT_EQ(fuzz::CheckRunWithKeepGoing(input), "") << fuzz::Printable(input);
  }
  EXPECT_EQ(fuzz::CountsOfWholeRuns().unchecked_files, before.unchecked_files)
      << "a file was left unchecked: its line check ran out of its budget";
}

}  // namespace
}  // namespace recipesort::testing

namespace recipesort::testing {
namespace {

TEST(FuzzProperties, HoldForTheInputsFuzzingFound) {
  namespace fs = std::filesystem;
  using Check = std::function<std::string(std::string_view)>;
  const std::vector<std::pair<std::string, Check>> targets = {
      {"line_reader", fuzz::CheckLineReader},
      {"settings", fuzz::CheckSettingsReader},
      {"whole_run", fuzz::CheckWholeRun},
      {"keep_going", fuzz::CheckRunWithKeepGoing},
  };
  const fs::path found = fs::path(RECIPESORT_SOURCE_DIR) / "tests/fuzz/regressions";
  int inputs = 0;
  for (const auto& [target, check] : targets) {
    std::error_code missing;
    for (const fs::directory_entry& entry : fs::directory_iterator(found / target, missing)) {
      const std::string relative =
          "tests/fuzz/regressions/" + target + "/" + entry.path().filename().string();
      EXPECT_EQ(check(SourceFile(relative)), "") << relative;
      ++inputs;
    }
  }
  EXPECT_GT(inputs, 0) << "no input under " << found;
}

}  // namespace
}  // namespace recipesort::testing
