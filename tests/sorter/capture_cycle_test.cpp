// The capture cycle with a line rule of the test's own, on real files in a scratch directory:
// the closings, the 200-line limit, the end of the input, dropping, the empty line put first, the
// faults with and without --keep-going, and when the kind's colour is set.
#include "sorter/capture_cycle.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/ending.h"
#include "tests/support/fake_device.h"
#include "tests/support/run_program.h"

namespace recipesort {
namespace {

using testing::CrLfLines;
using testing::FakeDevice;
using testing::ScratchDirectory;

using Lines = std::vector<std::string>;

constexpr int kCaptureColour = 12;

// The test kind: "END" ends a recipe, "DROP" drops it, "BAD" is a fault, and a "PUSH" about to
// take slot 2 gets an empty line before it.
LineVerdict JudgeTestLine(CaptureCycle& cycle, std::string_view line) {
  if (line == "END") return LineVerdict::kTerminator;
  if (line == "DROP") return LineVerdict::kDrop;
  if (line == "BAD") return cycle.FaultAtLine(kOtherError, FaultCause::kTearLine);
  if (line == "PUSH" && cycle.NextSlot() == 2) return LineVerdict::kEmptyLineFirst;
  return LineVerdict::kStore;
}

CaptureKind TestKind(RecipeEnd end, ColourTime colour_time = ColourTime::kAtHeader) {
  return {RecipeKind::kOther, kCaptureColour, colour_time, SortedFile::kOther, end, false, 5};
}

struct CycleRun {
  std::optional<RecipeFault> fault;
  std::string written;        // what the sorted file received
  std::int64_t recipes = 0;   // marked on the progress display
  int line_count_colour = 0;  // of the line count at row 1 after the capture
};

// Reads `capture`'s first line as the header and runs the cycle from it with the test rule.
CycleRun RunCycle(const Lines& capture, const CaptureKind& kind, bool keep_going) {
  ScratchDirectory dir;
  dir.WriteFile("IN.TXT", CrLfLines(capture));
  FakeDevice device;
  Console console(device);
  ChannelTable& files = console.Files();
  files.OpenForReading(kInputChannel, dir.Path() + "/IN.TXT");
  files.OpenForWriting(BinOf(kind.sorted_file).channel, dir.Path() + "/OUT");
  InputLines input(console, keep_going);
  SortingProgress progress(console);
  CaptureCycle cycle(console, input, progress, keep_going);
  const LineOrEnd header = input.Read();
  cycle.BeginWith({HeaderOutcome::kOther, MealMasterVariant::kNone, *header, {}}, *header);
  CycleRun run;
  run.fault =
      cycle.Run(kind, [&cycle](std::string_view line) { return JudgeTestLine(cycle, line); });
  run.recipes = progress.RecipesSorted(kind.kind);
  run.line_count_colour = console.ScreenModel().At(1, 25).foreground;
  files.CommitOutputs();
  run.written = dir.ReadFile("OUT");
  return run;
}

// `count` lines of text after a header: a recipe of 1 + count lines before its terminator.
Lines RecipeOf(std::size_t count, const Lines& end) {
  Lines lines = {"HEAD"};
  lines.resize(1 + count, "text");
  lines.insert(lines.end(), end.begin(), end.end());
  return lines;
}

std::string TextLines(std::size_t count) {
  return CrLfLines(Lines(count, "text"));
}

TEST(CaptureCycleTest, WritesDropsAndEndsAsTheRuleSays) {
  struct Case {
    const char* what;
    Lines capture;
    RecipeEnd end;
    std::string written;
  };
  const Case cases[] = {
      {"an empty line above the terminator becomes a blank",
       {"HEAD", "a", "", "END", "after"},
       RecipeEnd::kBlankAboveTerminator,
       CrLfLines({"HEAD", "a", " ", "END"})},
      {"blanks alone above the terminator become one blank",
       {"HEAD", "a", "    ", "END", "after"},
       RecipeEnd::kBlankAboveTerminator,
       CrLfLines({"HEAD", "a", " ", "END"})},
      {"one blank above the terminator stays",
       {"HEAD", "a", " ", "END", "after"},
       RecipeEnd::kBlankAboveTerminator,
       CrLfLines({"HEAD", "a", " ", "END"})},
      {"a line with text above the terminator is kept, the blank comes after it",
       {"HEAD", "a", "  Serve hot.", "END", "after"},
       RecipeEnd::kBlankAboveTerminator,
       CrLfLines({"HEAD", "a", "  Serve hot.", " ", "END"})},
      {"a terminator right after the header keeps the header",
       {"HEAD", "END", "after"},
       RecipeEnd::kBlankAboveTerminator,
       CrLfLines({"HEAD", " ", "END"})},
      {"hyphens take the terminator's place",
       {"HEAD", "a", "END", "after"},
       RecipeEnd::kHyphensForTerminator,
       CrLfLines({"HEAD", "a", "-----"})},
      {"an empty line before the line that would take slot 2",
       {"HEAD", "PUSH", "END", "after"},
       RecipeEnd::kBlankAboveTerminator,
       CrLfLines({"HEAD", "", "PUSH", " ", "END"})},
      {"a dropped recipe writes nothing",
       {"HEAD", "a", "DROP", "END", "after"},
       RecipeEnd::kBlankAboveTerminator,
       ""},
      {"a terminator on the last line",
       {"HEAD", "a", "END"},
       RecipeEnd::kBlankAboveTerminator,
       CrLfLines({"HEAD", "a", " ", "END"})},
      {"200 lines before the terminator are written, the last of them kept",
       RecipeOf(199, {"END", "after"}), RecipeEnd::kBlankAboveTerminator,
       CrLfLines({"HEAD"}) + TextLines(199) + CrLfLines({" ", "END"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool keep_going : {false, true}) {
      const CycleRun run = RunCycle(c.capture, TestKind(c.end), keep_going);
      EXPECT_EQ(run.written, c.written);
      EXPECT_EQ(run.recipes, c.written.empty() ? 0 : 1);
      EXPECT_FALSE(run.fault.has_value());
    }
  }
}

TEST(CaptureCycleTest, FaultsEndTheProgramOrAreGivenBackWithKeepGoing) {
  struct Case {
    const char* what;
    Lines capture;
    FaultCause cause;
    std::int64_t line_no;  // the line read last when the fault was found
  };
  const Case cases[] = {
      {"the 201st line", RecipeOf(200, {"END", "after"}), FaultCause::kTooLong, 201},
      {"the rule's own fault", {"HEAD", "a", "BAD", "END", "after"}, FaultCause::kTearLine, 3},
      {"the end of the input inside the recipe", {"HEAD", "a", "b"}, FaultCause::kUnfinished, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CycleRun kept = RunCycle(c.capture, TestKind(RecipeEnd::kBlankAboveTerminator), true);
    ASSERT_TRUE(kept.fault.has_value());
    EXPECT_EQ(kept.fault->kind, RecipeKind::kOther);
    EXPECT_EQ(kept.fault->cause, c.cause);
    EXPECT_EQ(kept.fault->line_no, c.line_no);
    EXPECT_EQ(kept.written, "");
    if (c.cause == FaultCause::kUnfinished) {
      // Without the option the cut-off recipe is only dropped.
      EXPECT_FALSE(RunCycle(c.capture, TestKind(RecipeEnd::kBlankAboveTerminator), false).fault);
      continue;
    }
    int status = -1;
    try {
      RunCycle(c.capture, TestKind(RecipeEnd::kBlankAboveTerminator), false);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, kExitRecipeError);
  }
}

TEST(CaptureCycleTest, TheColourIsSetAtTheHeaderOrAtTheClose) {
  const Lines capture = {"HEAD", "a", "END", "after"};
  const CycleRun at_header =
      RunCycle(capture, TestKind(RecipeEnd::kBlankAboveTerminator, ColourTime::kAtHeader), false);
  EXPECT_EQ(at_header.line_count_colour, kCaptureColour);
  // Set at the close, it is not yet in force while the lines are counted.
  const CycleRun at_close =
      RunCycle(capture, TestKind(RecipeEnd::kBlankAboveTerminator, ColourTime::kAtClose), false);
  EXPECT_NE(at_close.line_count_colour, kCaptureColour);
  EXPECT_EQ(at_close.written, at_header.written);
}

}  // namespace
}  // namespace recipesort
