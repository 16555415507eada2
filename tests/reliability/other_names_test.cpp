// The outputs' other names and what earlier runs left, end to end: a backup made with hard links
// (cp -al) and a hard link to MM2PLOUT keep what they held, two outputs that are one file are
// refused by name, an MM2PLOUT whose last line has no line end gets one, and a journal or new
// files left by a killed run are cleared up (the roll-back reported) before the run changes
// anything.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "tests/reliability/reliability_support.h"

namespace recipesort::testing {
namespace {

namespace fs = std::filesystem;

// A capture of every kind, its files after a normal run in an empty directory, and the first
// record of MM2PLOUT, to stand for an earlier run's.
struct EveryKindRun {
  const std::string capture = RepeatedEveryKindCapture(3);
  const std::map<std::string, std::string> reference = FilesOfNormalRun(capture, DefaultSettings());
  const std::string earlier = FirstRecordOf(reference.at("MM2PLOUT"));
};

void PrepareRun(const ScratchDirectory& directory, const EveryKindRun& run) {
  directory.WriteFile(kCaptureName, run.capture);
  directory.WriteFile("DELP.CFG", DefaultSettings());
}

std::string PathIn(const ScratchDirectory& directory, std::string_view name) {
  return directory.Path() + "/" + std::string(name);
}

// A run over a backup made with hard links changes only the live directory: every output is a
// new file renamed into place, and MM2PLOUT, which has two names, is appended to through a copy.
TEST(OtherNames, AHardLinkBackupKeepsEveryFileOfTheEarlierRun) {
  const EveryKindRun run;
  const ScratchDirectory live;
  PrepareRun(live, run);
  for (const std::string& name : kRunOutputs) live.WriteFile(name, "earlier " + name + "\r\n");
  live.WriteFile("MM2PLOUT", run.earlier);
  const ScratchDirectory backup;  // as `cp -al live backup` leaves it
  for (const auto& [name, bytes] : FilesLeft(live)) {
    ASSERT_EQ(::link(PathIn(live, name).c_str(), PathIn(backup, name).c_str()), 0) << name;
  }
  const std::map<std::string, std::string> backed_up = FilesLeft(backup);

  const ProgramRun result = RunRecipesort(live, "CAPTURE.TXT\n\n\n");

  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(FilesLeft(backup), backed_up) << "the run wrote through a hard link";
  std::map<std::string, std::string> expected = run.reference;
  expected["MM2PLOUT"] = run.earlier + run.reference.at("MM2PLOUT");
  expected["REJECTS"] = "earlier REJECTS\r\n";  // a run without --keep-going leaves it alone
  EXPECT_EQ(FilesLeft(live), expected);
}

// `ln MM2PLOUT IMPORT.MMF`: writing one would change the other. The run stops before anything
// changes, and its message names both.
TEST(OtherNames, TwoOutputsThatAreOneFileAreRefusedNamingBoth) {
  const EveryKindRun run;
  const ScratchDirectory directory;
  PrepareRun(directory, run);
  directory.WriteFile("MM2PLOUT", run.earlier);
  ASSERT_EQ(::link(PathIn(directory, "MM2PLOUT").c_str(), PathIn(directory, "IMPORT.MMF").c_str()),
            0);
  const std::map<std::string, std::string> before = FilesLeft(directory);

  const ProgramRun result = RunRecipesort(directory, "CAPTURE.TXT\n\n\n");

  EXPECT_EQ(result.exit_status, 255);
  EXPECT_TRUE(AnyScreenShows(result.standard_output, "File already open"))
      << LastScreen(result.standard_output);
  EXPECT_TRUE(result.standard_error.starts_with(
      "recipesort: MM2PLOUT: the same file as IMPORT.MMF (File already open)\n"))
      << result.standard_error;
  EXPECT_EQ(FilesLeft(directory), before);
  struct stat info {};
  ASSERT_EQ(::stat(PathIn(directory, "MM2PLOUT").c_str(), &info), 0);
  EXPECT_EQ(info.st_nlink, 2U) << "the names were parted";
}

// An MM2PLOUT whose last line has no line end (as another program may leave it) gets a CR LF
// before the first new record, so that the record's begin line stands on a line of its own.
TEST(OtherNames, ALastLineWithoutItsLineEndGetsOneBeforeTheNewRecords) {
  const EveryKindRun run;
  const ScratchDirectory directory;
  PrepareRun(directory, run);
  const std::string cut = run.earlier.substr(0, run.earlier.size() - 2);  // without its CR LF
  directory.WriteFile("MM2PLOUT", cut);

  const ProgramRun result = RunRecipesort(directory, "CAPTURE.TXT\n\n\n");

  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(directory.ReadFile("MM2PLOUT"), cut + "\r\n" + run.reference.at("MM2PLOUT"));
}

// What a run killed while it appended to MM2PLOUT leaves: its bytes after the earlier records
// (cut anywhere), the journal that records MM2PLOUT's length, and new files of both passes. The
// next run rolls MM2PLOUT back first, says so, removes the new files, and then runs whole.
TEST(OtherNames, AJournalLeftByAKilledRunIsRolledBackAndReported) {
  const EveryKindRun run;
  const ScratchDirectory directory;
  PrepareRun(directory, run);
  const std::string& records = run.reference.at("MM2PLOUT");
  const std::string appended = records.substr(0, records.size() / 2);
  directory.WriteFile("MM2PLOUT", run.earlier + appended);
  const std::string length = std::to_string(run.earlier.size());
  directory.WriteFile(JournalOf("MM2PLOUT"), "recipesort append journal\nlength " + length +
                                                 "\nfrom " + length + "\n\nend\n");
  directory.WriteFile(NewFileOf("CC2PLOUT"), "half a record");
  directory.WriteFile(NewFileOf("PLATTERO"), "half a recipe");

  const ProgramRun result = RunRecipesort(directory, "CAPTURE.TXT\n\n\n");

  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(result.standard_error,
            "recipesort: MM2PLOUT: rolled back; a run that did not finish had appended " +
                std::to_string(appended.size()) + " bytes, now taken out again\n");
  std::map<std::string, std::string> expected = run.reference;
  expected["MM2PLOUT"] = run.earlier + records;
  EXPECT_EQ(FilesLeft(directory), expected);
}

// A journal cut short was written before MM2PLOUT changed: it is removed, and MM2PLOUT is left
// as it is; nothing is reported.
TEST(OtherNames, AJournalThatIsNotWholeIsRemovedAndMm2ploutKept) {
  const EveryKindRun run;
  const ScratchDirectory directory;
  PrepareRun(directory, run);
  directory.WriteFile("MM2PLOUT", run.earlier);
  directory.WriteFile(JournalOf("MM2PLOUT"), "recipesort append journal\nleng");

  const ProgramRun result = RunRecipesort(directory, "CAPTURE.TXT\n\n\n");

  EXPECT_EQ(result.exit_status, 0) << result.standard_error;
  EXPECT_EQ(result.standard_error, "");
  std::map<std::string, std::string> expected = run.reference;
  expected["MM2PLOUT"] = run.earlier + run.reference.at("MM2PLOUT");
  EXPECT_EQ(FilesLeft(directory), expected);
}

}  // namespace
}  // namespace recipesort::testing
