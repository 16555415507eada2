// The command line: --help and --version print to standard output and exit 0; any other
// argument prints one usage line to standard error and exits 2, before touching any file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace recipesort::testing {
namespace {

struct ArgumentCase {
  std::vector<std::string> arguments;
  int exit_status;
  std::string output_begins;  // on standard output
  std::string error;          // all of standard error
};

class ArgumentsTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentsTest, AnswersWithoutTouchingFiles) {
  const ArgumentCase& expected = GetParam();
  ScratchDirectory dir;
  dir.WriteFile("CAPTURE.TXT", CrLfLines({"---Start", "Soup", "", "---End", "chatter"}));
  dir.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));

  const ProgramRun run = RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "CAPTURE.TXT\n\n\n",
                                         kDefaultRunTimeLimit, expected.arguments);

  EXPECT_EQ(run.exit_status, expected.exit_status);
  EXPECT_EQ(run.standard_output.substr(0, expected.output_begins.size()), expected.output_begins);
  if (expected.output_begins.empty()) {
    EXPECT_EQ(run.standard_output, "");
  }
  EXPECT_EQ(run.standard_error, expected.error);
  // Neither the screen nor the directory was touched: no sorted file was created.
  EXPECT_FALSE(dir.Exists("OTHER"));
  EXPECT_FALSE(dir.Exists("PLATTERO"));
}

const std::string kUsageLine = "usage: recipesort [--help | --version]\n";

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ArgumentsTest,
    ::testing::Values(ArgumentCase{{"--help"}, 0, kUsageLine + "\nSorts the recipes", ""},
                      ArgumentCase{{"--version"}, 0, "recipesort " RECIPESORT_VERSION "\n", ""},
                      ArgumentCase{{"-v"}, 2, "", kUsageLine},
                      ArgumentCase{{"CAPTURE.TXT"}, 2, "", kUsageLine},
                      ArgumentCase{{"--help", "--version"}, 2, "", kUsageLine},
                      ArgumentCase{{""}, 2, "", kUsageLine}));

}  // namespace
}  // namespace recipesort::testing
