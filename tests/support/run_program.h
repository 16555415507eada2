// Support for end-to-end tests: the built program run in a scratch directory (scratch_directory.h)
// with given standard input and its standard output captured (so the program runs in transcript
// mode), and the transcript split into its screen snapshots.
//
// A typical test:
//
//   ScratchDirectory dir;
//   dir.WriteFile("CAPTURE.TXT", CrLfLines({"---Start", "Soup", "---End", ""}));
//   dir.WriteFile("DELP.CFG", CrLfLines({"1", "0", "1"}));
//   const ProgramRun run = RunRecipesort(dir, "CAPTURE.TXT\n\n\n");
//   EXPECT_EQ(run.exit_status, 0);
//   const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
//   EXPECT_EQ(screens.at(1).At(3, 6, 8), "Other   ");
//   EXPECT_EQ(dir.ReadFile("OTHER"), CrLfLines({" ", "---End", "\r"}));
//
// RunRecipesort is available where the test target defines RECIPESORT_BINARY as the path of the
// built program; RunBuiltProgram takes any path.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_directory.h"

namespace recipesort::testing {

// Each line followed by CR LF.
std::string CrLfLines(std::initializer_list<std::string_view> lines);
std::string CrLfLines(const std::vector<std::string>& lines);

struct ProgramRun {
  int exit_status = -1;    // the exit status, or 128 + the signal that ended the program
  bool timed_out = false;  // the program was killed after the time limit
  std::string standard_output;
  std::string standard_error;
};

inline constexpr std::chrono::milliseconds kDefaultRunTimeLimit{60000};

// The lines of a run's standard error that are not the program's own ("recipesort: ..."), such
// as a sanitizer's report; empty when there are none.
std::string ForeignErrorLines(std::string_view standard_error);

// Runs in the child once its standard streams are the pipes, just before exec: it may close one
// of them, open something else on its number, or set a resource limit. Only async-signal-safe
// calls.
using ChildAdjustment = void (*)();

// Runs `program` with no arguments in `directory`, feeding it `standard_input` (then closing it)
// and collecting both output streams. Kills the program when it runs longer than `time_limit`.
ProgramRun RunBuiltProgram(const std::string& program, const std::string& directory,
                           std::string_view standard_input,
                           std::chrono::milliseconds time_limit = kDefaultRunTimeLimit,
                           const std::vector<std::string>& arguments = {},
                           ChildAdjustment adjust = nullptr);

#ifdef RECIPESORT_BINARY
inline ProgramRun RunRecipesort(const ScratchDirectory& directory, std::string_view standard_input,
                                std::chrono::milliseconds time_limit = kDefaultRunTimeLimit) {
  return RunBuiltProgram(RECIPESORT_BINARY, directory.Path(), standard_input, time_limit);
}
#endif

// One screen of the transcript: rows 1 to 25 as UTF-8 text without trailing blanks.
class Snapshot {
 public:
  explicit Snapshot(std::vector<std::string> rows) : rows_(std::move(rows)) {}

  // Row 1 to 25 as written in the transcript (empty for a row beyond the snapshot).
  const std::string& Row(int row) const;
  // `length` characters from column `column` (both counted in characters, not bytes), with
  // blanks where the row's text has ended.
  std::string At(int row, int column, int length) const;
  // The rows joined with LF, for failure messages.
  std::string Text() const;

 private:
  std::vector<std::string> rows_;
};

// Splits a transcript into its snapshots: each is the lines up to a line holding one form feed.
std::vector<Snapshot> SplitSnapshots(std::string_view transcript);

}  // namespace recipesort::testing
