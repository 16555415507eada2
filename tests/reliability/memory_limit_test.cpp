// Memory under a limit of the address space, end to end: a line of any length outside a recipe,
// a run of blanks of any length after a SUB and a settings item of any length are read within
// the limit, with the files of a run without them; a recipe whose own line does not fit ends the
// run as a failure ("Out of memory"), with the files closed and the recipes before it whole,
// never by an abort.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/reliability/reliability_support.h"

namespace recipesort::testing {
namespace {

// Far below what a run that keeps a long line costs, far above what the program needs (the zip
// library, which maps about 30 MiB more, is loaded only by --json).
constexpr rlim_t kAddressSpaceLimit = rlim_t{32} << 20;
constexpr std::size_t kLongLine = std::size_t{48} << 20;

void LimitAddressSpace() {
  const rlimit limit{kAddressSpaceLimit, kAddressSpaceLimit};
  ::setrlimit(RLIMIT_AS, &limit);
}

// A line of at least `size` bytes with no CR in it: LF-ended pieces of chatter, as a capture
// with LF line ends reads, and a last piece without an LF (a CR right after an LF would stay in
// the line).
std::string LineWithoutCr(std::size_t size) {
  const std::string piece = "Chatter with LF line ends only\n";
  std::string line;
  line.reserve(size + piece.size() + 1);
  while (line.size() < size) line += piece;
  return line + ".";
}

ProgramRun RunLimited(const ScratchDirectory& directory, const std::string& capture,
                      const std::string& settings) {
  directory.WriteFile(kCaptureName, capture);
  directory.WriteFile("DELP.CFG", settings);
  return RunBuiltProgram(RECIPESORT_BINARY, directory.Path(), "CAPTURE.TXT\n\n\n", kRunLimit, {},
                         LimitAddressSpace);
}

class MemoryLimit : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef RECIPESORT_SANITIZED
    GTEST_SKIP() << "a sanitizer reserves far more address space than the limit";
#endif
  }
};

TEST_F(MemoryLimit, ALongLineOutsideARecipeIsPassedOverWithinTheLimit) {
  const GeneratedCapture before = MakeCapture(30);
  const std::string after = CrLfLines({"---Start", "Last soup", "Stir.", "---End"});
  const auto reference = FilesOfNormalRun(before.bytes + after, DefaultSettings());
  const ScratchDirectory directory;

  const ProgramRun run = RunLimited(
      directory, before.bytes + LineWithoutCr(kLongLine) + "\r\n" + after, DefaultSettings());

  EXPECT_EQ(run.exit_status, 0) << LastScreen(run.standard_output) << run.standard_error;
  EXPECT_EQ(FilesLeft(directory), reference);
}

// The look-ahead after a SUB reads on to the text behind a run of blanks and line ends of any
// length, and keeps none of it: the SUB is passed over, and the lines of blanks drop out as lines
// outside a recipe do.
TEST_F(MemoryLimit, ASubBeforeALongRunOfBlanksIsPassedOverWithinTheLimit) {
  const GeneratedCapture before = MakeCapture(30);
  const std::string after = CrLfLines({"---Start", "Last soup", "Stir.", "---End"});
  const auto reference = FilesOfNormalRun(before.bytes + after, DefaultSettings());
  std::string blanks;
  blanks.reserve(kLongLine + 80);
  while (blanks.size() < kLongLine) blanks += std::string(78, ' ') + "\r\n";
  const ScratchDirectory directory;

  const ProgramRun run =
      RunLimited(directory, before.bytes + "\x1a" + blanks + after, DefaultSettings());

  EXPECT_EQ(run.exit_status, 0) << LastScreen(run.standard_output) << run.standard_error;
  EXPECT_EQ(FilesLeft(directory), reference);
}

TEST_F(MemoryLimit, ALongSettingsItemIsReadWithinTheLimit) {
  const GeneratedCapture capture = MakeCapture(30);
  const std::string settings = CrLfLines({"1", "0", "1"});
  auto reference = FilesOfNormalRun(capture.bytes, settings);
  // The first item: its digit, then letters that count for nothing.
  const std::string long_settings = "1" + std::string(kLongLine, 'x') + "\r\n0\r\n1\r\n";
  reference["DELP.CFG"] = long_settings;
  const ScratchDirectory directory;

  const ProgramRun run = RunLimited(directory, capture.bytes, long_settings);

  EXPECT_EQ(run.exit_status, 0) << LastScreen(run.standard_output) << run.standard_error;
  EXPECT_EQ(FilesLeft(directory), reference);
}

// With --keep-going the lines after a set-aside recipe go to REJECTS, a long one whole, and it
// costs no memory of its length either.
TEST_F(MemoryLimit, ALongLineAfterASetAsideRecipeGoesToRejectsWithinTheLimit) {
  std::vector<std::string> faulty = {"=====< RECIPE ONE"};
  faulty.resize(202, "  filler");
  const std::string long_line = std::string(kLongLine, 'x');
  const std::string capture =
      CrLfLines(faulty) + long_line + "\r\n" + CrLfLines({"---Start", "Later soup", "---End"});
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture);
  directory.WriteFile("DELP.CFG", DefaultSettings());

  const ProgramRun run = RunBuiltProgram(RECIPESORT_BINARY, directory.Path(), "\n\n", kRunLimit,
                                         {"-k", std::string(kCaptureName)}, LimitAddressSpace);

  EXPECT_EQ(run.exit_status, 1) << LastScreen(run.standard_output) << run.standard_error;
  faulty.insert(faulty.begin(),
                "> Line 1: Vittles recipe is longer than 200 lines, or its termination code is "
                "missing");
  EXPECT_TRUE(directory.ReadFile("REJECTS") == CrLfLines(faulty) + long_line + "\r\n")
      << "REJECTS does not hold the recipe and the long line after it whole";
  EXPECT_NE(directory.ReadFile("OTHER").find("---Start"), std::string::npos);
}

TEST_F(MemoryLimit, ARecipeLineBeyondTheLimitStopsWithOutOfMemoryAndChangesNoOutput) {
  const GeneratedCapture before = MakeCapture(30);
  const std::string capture = before.bytes + CrLfLines({"---Start", "Huge soup"}) +
                              std::string(kLongLine, 'x') + "\r\n" +
                              CrLfLines({"---End", "---Start", "Later soup", "---End"});
  const ScratchDirectory directory;

  const ProgramRun run = RunLimited(directory, capture, DefaultSettings());

  EXPECT_EQ(run.exit_status, 255) << run.standard_error;
  EXPECT_TRUE(
      AnyScreenShows(run.standard_output, "Out of memory in module recipesort at address 1F5C"))
      << LastScreen(run.standard_output);
  // The sorting pass did not end: nothing of it is left, no new file either.
  EXPECT_EQ(FilesLeft(directory),
            (std::map<std::string, std::string>{{"DELP.CFG", DefaultSettings()}}));
}

}  // namespace
}  // namespace recipesort::testing
