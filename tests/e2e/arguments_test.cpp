// The command line of the built program: --help and --version print to standard output and exit
// 0; an unknown option or a second name prints getopt_long's message and a pointer to --help to
// standard error and exits 2, before touching any file; a capture's name runs the whole program
// without the listing and the question. An answer that cannot be written is an error: a message
// on standard error and status 1.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_names.h"
#include "tests/support/run_program.h"

namespace recipesort::testing {
namespace {

struct ArgumentCase {
  std::vector<std::string> arguments;
  int exit_status;
  std::string output_begins;  // on standard output
  std::string error;          // all of standard error
};

// The arguments as typed, each quoted.
std::string Typed(const ArgumentCase& each) {
  std::string typed;
  for (const std::string& argument : each.arguments) {
    typed += (typed.empty() ? "'" : " '") + argument + "'";
  }
  return typed;
}

void PrintTo(const ArgumentCase& each, std::ostream* out) {
  *out << Typed(each);
}

std::string CaseName(const ::testing::TestParamInfo<ArgumentCase>& info) {
  return TestName(Typed(info.param) == "''" ? "empty argument" : Typed(info.param));
}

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

const std::string kTryHelp = "Try 'recipesort --help' for more information.\n";

INSTANTIATE_TEST_SUITE_P(
    CommandLine, ArgumentsTest,
    ::testing::Values(
        ArgumentCase{
            {"--help"},
            0,
            "Usage: recipesort [-k|--keep-going] [--json DIR] [--charset NAME] [CAPTURE]\n",
            ""},
        ArgumentCase{{"--version"}, 0, "recipesort " RECIPESORT_VERSION "\n", ""},
        ArgumentCase{{"CAPTURE.TXT", "--help"}, 0, "Usage: recipesort", ""},
        ArgumentCase{
            {"--frobnicate"}, 2, "", "recipesort: unrecognized option '--frobnicate'\n" + kTryHelp},
        ArgumentCase{{"-v"}, 2, "", "recipesort: invalid option -- 'v'\n" + kTryHelp},
        ArgumentCase{{"-k", "CAPTURE.TXT", "OTHER.TXT"},
                     2,
                     "",
                     "recipesort: extra operand 'OTHER.TXT'\n" + kTryHelp},
        ArgumentCase{
            {"--json"}, 2, "", "recipesort: option '--json' requires an argument\n" + kTryHelp},
        ArgumentCase{{"--json", "OUT", "--charset", "no-such-charset", "CAPTURE.TXT"},
                     2,
                     "",
                     "recipesort: unknown charset 'no-such-charset' (iconv --list names those "
                     "known)\n" +
                         kTryHelp},
        // The current directory holds the capture: it is no place for an export.
        ArgumentCase{
            {"--json", ".", "CAPTURE.TXT"},
            2,
            "",
            "recipesort: '.' is not an empty directory; name a new or empty one\n" + kTryHelp},
        ArgumentCase{{"--json", "DELP.CFG", "CAPTURE.TXT"},
                     2,
                     "",
                     "recipesort: 'DELP.CFG' is not an empty directory; name a new or empty "
                     "one\n" +
                         kTryHelp},
        ArgumentCase{{"--keep-going=no"},
                     2,
                     "",
                     "recipesort: option '--keep-going' doesn't allow an argument\n" + kTryHelp},
        // A capture's name that finds no file is refused before the terminal or a file is
        // touched.
        ArgumentCase{{"MISSING.TXT"},
                     2,
                     "",
                     "recipesort: MISSING.TXT: No such file or directory (File not found)\n"
                     "recipesort: there is no MISSING.TXT here; check the spelling and run again "
                     "(without a name, recipesort lists the files here)\n"},
        ArgumentCase{{"-k", "NOWHERE/CAPTURE.TXT"},
                     2,
                     "",
                     "recipesort: NOWHERE/CAPTURE.TXT: No such file or directory (Path not "
                     "found)\n"
                     "recipesort: the directory of NOWHERE/CAPTURE.TXT does not exist; check the "
                     "path and run again\n"},
        ArgumentCase{{""},
                     2,
                     "",
                     "recipesort: Bad file name or number\n"
                     "recipesort: no capture was named; type its name at the question, or give it "
                     "on the command line (recipesort CAPTURE.TXT)\n"}),
    CaseName);

TEST(HelpTest, EveryLineFitsIn80Columns) {
  ScratchDirectory dir;
  const ProgramRun run =
      RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "", kDefaultRunTimeLimit, {"--help"});
  ASSERT_EQ(run.exit_status, 0);
  std::istringstream help(run.standard_output);
  int lines = 0;
  for (std::string line; std::getline(help, line); ++lines) {
    EXPECT_LE(line.size(), 80U) << line;
  }
  EXPECT_GT(lines, 5);
  EXPECT_NE(run.standard_output.find("-k, --keep-going"), std::string::npos);
}

// Unattended, `recipesort CAPTURE.TXT < /dev/null > run.log` runs the whole program: no
// listing, no question, and each key wait ends at once at the end of the input.
TEST(CaptureNameTest, RunsTheWholeProgramWithoutTheQuestion) {
  ScratchDirectory dir;
  dir.WriteFile("MY CAPTURE", CrLfLines({"---Start", "Soup", "", "---End", "chatter"}));
  dir.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));

  const ProgramRun run =
      RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "", kDefaultRunTimeLimit, {"MY CAPTURE"});

  EXPECT_EQ(run.exit_status, 0) << run.standard_output;
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(dir.ReadFile("OTHER"), CrLfLines({"---Start", "Soup", " ", "---End", "\r"}));
  EXPECT_FALSE(dir.ReadFile("OT2PLOUT").empty());
  // The summary, the conversion screen and the screen left behind; no prompt before them.
  const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
  ASSERT_EQ(screens.size(), 3U) << run.standard_output;
  EXPECT_EQ(screens[0].At(23, 17, 45), "Press ANY key to begin conversion to Plattero");
  EXPECT_EQ(run.standard_output.find("What is the name"), std::string::npos);
}

// The name is used as typed, without the quotes and commas that the question would read.
TEST(CaptureNameTest, TheNameIsNotParsedAsATypedItem) {
  ScratchDirectory dir;
  dir.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));
  dir.WriteFile("A,B", CrLfLines({"---Start", "Soup", "---End", "chatter"}));
  const ProgramRun run =
      RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "", kDefaultRunTimeLimit, {"A,B"});
  EXPECT_EQ(run.exit_status, 0) << run.standard_output;
  EXPECT_EQ(dir.ReadFile("OTHER"), CrLfLines({"---Start", "Soup", " ", "---End", "\r"}));

  const ProgramRun missing =
      RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "", kDefaultRunTimeLimit, {"\"A,B\""});
  EXPECT_EQ(missing.exit_status, 2);
  EXPECT_EQ(missing.standard_output, "");
  EXPECT_EQ(missing.standard_error.rfind("recipesort: \"A,B\": No such file or directory", 0), 0U)
      << missing.standard_error;
}

// The name as the listing shows it, with the blanks that pad the part before the dot, and in
// small letters: each finds the file, on the command line and at the question alike.
TEST(CaptureNameTest, TheListingsFormOfTheNameFindsTheFile) {
  struct ListedCase {
    std::vector<std::string> arguments;
    std::string typed;
  };
  const ListedCase cases[] = {
      {{"SOUP    .TXT"}, ""},
      {{"soup    .txt"}, ""},
      {{}, "SOUP    .TXT\n\n\n"},
      {{}, "  soup    .txt  \n\n\n"},
  };
  for (const ListedCase& each : cases) {
    SCOPED_TRACE(each.arguments.empty() ? each.typed : each.arguments.front());
    ScratchDirectory dir;
    dir.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));
    dir.WriteFile("SOUP.TXT", CrLfLines({"---Start", "Soup", "---End", "chatter"}));
    const ProgramRun run = RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), each.typed,
                                           kDefaultRunTimeLimit, each.arguments);
    EXPECT_EQ(run.exit_status, 0) << run.standard_error;
    EXPECT_EQ(run.standard_error, "");
    EXPECT_EQ(dir.ReadFile("OTHER"), CrLfLines({"---Start", "Soup", " ", "---End", "\r"}));
  }
}

// Standard output becomes /dev/full: every write to it fails with ENOSPC.
void OutputToFullDevice() {
  const int full = ::open("/dev/full", O_WRONLY);
  if (full >= 0) ::dup2(full, STDOUT_FILENO);
}

class AnswerToAFullDevice : public ::testing::TestWithParam<std::string> {};

TEST_P(AnswerToAFullDevice, FailsWithTheReasonOnStandardError) {
  ScratchDirectory dir;
  const ProgramRun run = RunBuiltProgram(RECIPESORT_BINARY, dir.Path(), "", kDefaultRunTimeLimit,
                                         {GetParam()}, OutputToFullDevice);

  EXPECT_EQ(run.exit_status, 1);
  EXPECT_EQ(run.standard_error, "recipesort: write error: No space left on device\n");
  EXPECT_FALSE(dir.Exists("OTHER"));
}

INSTANTIATE_TEST_SUITE_P(CommandLine, AnswerToAFullDevice, ::testing::Values("--help", "--version"),
                         [](const ::testing::TestParamInfo<std::string>& test) {
                           return test.param.substr(2);
                         });

}  // namespace
}  // namespace recipesort::testing
