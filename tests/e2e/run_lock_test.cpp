// The built program in a directory whose run lock another process holds (this test, through the
// lock itself): it stops at once with exit status 2 and the holder's pid on standard error,
// draws nothing, and leaves every file as it was; once the lock is let go it runs as usual.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/run_lock.h"
#include "tests/support/run_program.h"

namespace recipesort::testing {
namespace {

const std::string kCapture = CrLfLines({"chatter", "---Start", "Soup", "1 qt water", "---End", ""});

// Files of an earlier run, beside the capture and the settings: none of them may change.
void FillDirectory(const ScratchDirectory& directory) {
  directory.WriteFile("CAPTURE.TXT", kCapture);
  directory.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));
  directory.WriteFile("OTHER", CrLfLines({"---Start", "from the last run", " ", "---End"}));
  directory.WriteFile("MM2PLOUT", CrLfLines({"earlier records"}));
}

TEST(LockedDirectory, AnotherRunStopsAtOnceAndTouchesNothing) {
  struct Start {
    const char* what;
    std::string typed;
    std::vector<std::string> arguments;
  };
  const std::vector<Start> starts = {
      {"the capture typed at the prompt", "CAPTURE.TXT\n\n\n", {}},
      {"the capture on the command line", "\n\n\n", {"-k", "CAPTURE.TXT"}},
  };
  for (const Start& start : starts) {
    const ScratchDirectory directory;
    FillDirectory(directory);
    const RunLockAttempt held = TakeRunLock(directory.Path());
    ASSERT_EQ(held.state, RunLockState::kTaken) << start.what;
    const std::string before = directory.Inventory();

    const ProgramRun run = RunBuiltProgram(RECIPESORT_BINARY, directory.Path(), start.typed,
                                           kDefaultRunTimeLimit, start.arguments);

    EXPECT_EQ(run.exit_status, 2) << start.what;
    EXPECT_EQ(run.standard_error, "recipesort: another run (pid " + std::to_string(::getpid()) +
                                      ") is using this directory\n")
        << start.what;
    EXPECT_EQ(run.standard_output, "") << start.what << ": nothing is drawn";
    EXPECT_EQ(directory.Inventory(), before) << start.what;
  }
}

TEST(LockedDirectory, ARunAfterTheHolderLetGoSortsAsUsualAndDoesNotListTheLockFile) {
  const ScratchDirectory directory;
  FillDirectory(directory);
  TakeRunLock(directory.Path()).lock.Release();
  ASSERT_TRUE(directory.Exists(kRunLockName));

  const ProgramRun run = RunRecipesort(directory, "CAPTURE.TXT\n\n\n");

  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(directory.ReadFile("OTHER"),
            CrLfLines({"---Start", "Soup", "1 qt water", " ", "---End", "\r"}));
  const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
  ASSERT_FALSE(screens.empty());
  EXPECT_NE(screens.front().Text().find("CAPTURE .TXT"), std::string::npos)
      << screens.front().Text();
  EXPECT_EQ(screens.front().Text().find(".recipesort"), std::string::npos)
      << screens.front().Text();
  // The lock file stays, empty, for the next run.
  EXPECT_EQ(directory.ReadFile(kRunLockName), "");
}

}  // namespace
}  // namespace recipesort::testing
