// The command line read as getopt_long reads it: the option, the capture's name, --help and
// --version, and the message of every error.
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace recipesort {
namespace {

// One row of the table: the arguments, and what the parser must make of them. The action and the
// error text are compared for every row, the options only where the action is kRun, so the other
// rows' option values are placeholders that no check reads.
struct CommandLineCase {
  // Names the row's test by way of TestName. GoogleTest wants the names within a suite distinct,
  // so two rows' texts must still differ once converted.
  const char* what;
  // The views point at string literals, which live as long as the program, so the table can hold
  // them without copies.
  std::vector<std::string_view> arguments;
  CommandLineAction action;
  bool keep_going;
  // Nothing and an empty string are different results: no arguments give nullopt, while a single
  // empty argument gives a name that is "".
  std::optional<std::string> capture_name;
  // The exact message, program name included; empty for a row that parses without error.
  std::string error;
  // This field and the next have initializers, so that a row may leave them out; it then expects
  // that neither --json nor --charset was given.
  std::optional<std::string> json_directory{};
  std::optional<std::string> charset{};
};

// GoogleTest finds this overload through the namespace of the argument's type, so it must stay
// beside the struct. Without it a failure would show the row as raw bytes.
void PrintTo(const CommandLineCase& each, std::ostream* out) {
  *out << each.what;
}

// The leading colons reach GoogleTest's namespace; inside recipesort a plain testing:: means the
// project's own, where TestName is.
std::string CaseName(const ::testing::TestParamInfo<CommandLineCase>& info) {
  return testing::TestName(info.param.what);
}

constexpr CommandLineAction kRun = CommandLineAction::kRun;
constexpr CommandLineAction kHelp = CommandLineAction::kHelp;
constexpr CommandLineAction kVersion = CommandLineAction::kVersion;
constexpr CommandLineAction kError = CommandLineAction::kUsageError;

// Order within the arguments matters to several rows. In {"A.TXT", "-k", "B.TXT"} the option
// between the names is accepted and B.TXT is the extra operand, yet {"A", "B", "--help"} gives
// kHelp, so too many names must not be reported before the remaining options are seen. An unknown
// option ahead of --help does win, as it is met first.
const CommandLineCase kCases[] = {
    {"nothing: ask for the name", {}, kRun, false, std::nullopt, ""},
    {"a capture's name", {"CAPTURE.TXT"}, kRun, false, "CAPTURE.TXT", ""},
    {"a name is not parsed for quotes or commas", {"\"A B\",C"}, kRun, false, "\"A B\",C", ""},
    {"an empty name is a name", {""}, kRun, false, "", ""},
    {"a lone hyphen is a name", {"-"}, kRun, false, "-", ""},
    {"-k", {"-k", "CAPTURE.TXT"}, kRun, true, "CAPTURE.TXT", ""},
    {"--keep-going after the name", {"CAPTURE.TXT", "--keep-going"}, kRun, true, "CAPTURE.TXT", ""},
    {"an abbreviated long option", {"--keep"}, kRun, true, std::nullopt, ""},
    {"-k twice in one word", {"-kk"}, kRun, true, std::nullopt, ""},
    {"-- ends the options", {"--", "--help"}, kRun, false, "--help", ""},
    {"--help", {"--help"}, kHelp, false, std::nullopt, ""},
    {"--help wins over what follows it",
     {"--help", "--frobnicate", "A", "B"},
     kHelp,
     false,
     std::nullopt,
     ""},
    {"--help after names", {"A", "B", "--help"}, kHelp, false, std::nullopt, ""},
    {"--version", {"--version"}, kVersion, false, std::nullopt, ""},
    {"--vers abbreviates --version", {"--vers"}, kVersion, false, std::nullopt, ""},
    {"--help then --version", {"--help", "--version"}, kHelp, false, std::nullopt, ""},
    {"an unknown long option",
     {"--frobnicate"},
     kError,
     false,
     std::nullopt,
     "recipesort: unrecognized option '--frobnicate'"},
    {"an unknown option before --help",
     {"--frobnicate", "--help"},
     kError,
     false,
     std::nullopt,
     "recipesort: unrecognized option '--frobnicate'"},
    {"an unknown long option with a value",
     {"--colour=blue"},
     kError,
     false,
     std::nullopt,
     "recipesort: unrecognized option '--colour=blue'"},
    {"a value for an option that takes none",
     {"--keep=yes"},
     kError,
     false,
     std::nullopt,
     "recipesort: option '--keep-going' doesn't allow an argument"},
    {"an unknown short option",
     {"-v"},
     kError,
     false,
     std::nullopt,
     "recipesort: invalid option -- 'v'"},
    {"an unknown letter after -k",
     {"-kx"},
     kError,
     false,
     std::nullopt,
     "recipesort: invalid option -- 'x'"},
    {"--json with its directory", {"--json", "OUT", "A.TXT"}, kRun, false, "A.TXT", "", "OUT"},
    {"--json=DIR after the name", {"A.TXT", "--json=OUT"}, kRun, false, "A.TXT", "", "OUT"},
    {"--charset",
     {"--charset", "latin1", "--json", "OUT"},
     kRun,
     false,
     std::nullopt,
     "",
     "OUT",
     "latin1"},
    {"--json without its directory",
     {"--json"},
     kError,
     false,
     std::nullopt,
     "recipesort: option '--json' requires an argument"},
    {"--charset without its name",
     {"A.TXT", "--charset"},
     kError,
     false,
     std::nullopt,
     "recipesort: option '--charset' requires an argument"},
    {"a second name",
     {"A.TXT", "-k", "B.TXT"},
     kError,
     false,
     std::nullopt,
     "recipesort: extra operand 'B.TXT'"},
};

class CommandLineTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLineTest, ReadsTheArgumentsAsGetoptLongWould) {
  const CommandLineCase& expected = GetParam();
  const CommandLine line = ParseCommandLine(expected.arguments);
  EXPECT_EQ(line.action, expected.action);
  // Checked for successful rows too: there the message must have stayed empty.
  EXPECT_EQ(line.error, expected.error);
  if (expected.action == kRun) {
    EXPECT_EQ(line.options.keep_going, expected.keep_going);
    EXPECT_EQ(line.options.capture_name, expected.capture_name);
    EXPECT_EQ(line.export_options.directory, expected.json_directory);
    EXPECT_EQ(line.export_options.charset, expected.charset);
  }
}

INSTANTIATE_TEST_SUITE_P(Arguments, CommandLineTest, ::testing::ValuesIn(kCases), CaseName);

// With POSIXLY_CORRECT set, getopt_long would take everything after the first operand as
// operands; the options still count wherever they stand.
TEST(CommandLinePosixlyCorrect, OptionsAfterTheNameStillCount) {
  // The last argument overwrites a value already in the environment. Both parses below must run
  // while the variable is set, or they would test only the usual behaviour.
  ASSERT_EQ(setenv("POSIXLY_CORRECT", "1", 1), 0);
  const std::vector<std::string_view> arguments = {"CAPTURE.TXT", "-k"};
  const CommandLine line = ParseCommandLine(arguments);
  // Were scanning to stop at the first operand, --help would count as a third name and the action
  // would not be kHelp.
  const std::vector<std::string_view> help = {"A", "B", "--help"};
  const CommandLine help_line = ParseCommandLine(help);
  // The environment belongs to the whole process, so the variable goes before the results are
  // checked, and tests that run later in this program do not see it.
  ASSERT_EQ(unsetenv("POSIXLY_CORRECT"), 0);
  EXPECT_EQ(line.action, kRun);
  EXPECT_TRUE(line.options.keep_going);
  EXPECT_EQ(line.options.capture_name, "CAPTURE.TXT");
  EXPECT_EQ(help_line.action, kHelp);
}

}  // namespace
}  // namespace recipesort
