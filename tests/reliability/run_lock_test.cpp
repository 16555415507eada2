// Two runs of the built program in one directory: while the first waits at its prompt, a second
// stops at once with exit status 2 and the first one's pid, and touches nothing; once the first
// has ended, normally or by SIGKILL, the next run goes ahead.
#include <csignal>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/reliability/live_program.h"
#include "tests/reliability/reliability_support.h"

namespace recipesort::testing {
namespace {

enum class FirstEnds { kNormally, kBySigKill };

TEST(TwoRuns, TheSecondStopsWhileTheFirstRunsAndGoesAheadAfterItEnds) {
  struct Ending {
    const char* what;
    FirstEnds how;
    int status;
  };
  const std::vector<Ending> endings = {
      {"the first run ends normally", FirstEnds::kNormally, 0},
      {"the first run is killed", FirstEnds::kBySigKill, 128 + SIGKILL},
  };
  const GeneratedCapture capture = MakeCapture(3);
  for (const Ending& ending : endings) {
    const ScratchDirectory directory;
    directory.WriteFile(kCaptureName, capture.bytes);
    directory.WriteFile("DELP.CFG", DefaultSettings());
    directory.WriteFile("MM2PLOUT", CrLfLines({"earlier records"}));

    LiveProgram first(RECIPESORT_BINARY, directory.Path());
    ASSERT_TRUE(first.WaitForOutput("Input File?", kRunLimit)) << ending.what << first.Errors();
    const std::string before = directory.Inventory();
    const ProgramRun second = RunRecipesort(directory, "CAPTURE.TXT\n\n\n", kRunLimit);
    EXPECT_EQ(second.exit_status, 2) << ending.what;
    EXPECT_EQ(second.standard_error, "recipesort: another run (pid " + std::to_string(first.Pid()) +
                                         ") is using this directory\n")
        << ending.what;
    EXPECT_EQ(second.standard_output, "") << ending.what;
    EXPECT_EQ(directory.Inventory(), before) << ending.what;

    if (ending.how == FirstEnds::kNormally) {
      first.Write("CAPTURE.TXT\n\n\n");
      first.CloseInput();
    } else {
      first.Signal(SIGKILL);
    }
    EXPECT_EQ(first.Wait(kRunLimit), ending.status) << ending.what << first.Errors();

    const ProgramRun next = RunRecipesort(directory, "CAPTURE.TXT\n\n\n", kRunLimit);
    EXPECT_EQ(next.exit_status, 0) << ending.what << next.standard_error;
    // As in a directory that no other run ever used, with the earlier records kept.
    std::map<std::string, std::string> left = FilesLeft(directory);
    EXPECT_EQ(left["MM2PLOUT"], CrLfLines({"earlier records"})) << ending.what;
    left.erase("MM2PLOUT");
    std::map<std::string, std::string> usual = FilesOfNormalRun(capture.bytes, DefaultSettings());
    usual.erase("MM2PLOUT");
    EXPECT_EQ(left, usual) << ending.what;
  }
}

}  // namespace
}  // namespace recipesort::testing
