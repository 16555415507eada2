// Tests of the plain-text outcome: the report of a finished run and the failure messages.
#include "console/outcome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <string>
#include <vector>

#include "console/settings_file.h"

namespace recipesort {
namespace {

TEST(RunOutcome, TheReportListsEachFileWithItsCount) {
  RunOutcome outcome;
  NoteFileWritten(outcome, "PLATTERO", 1, "recipe");
  NoteFileWritten(outcome, "OTHER", 0, "recipe");
  NoteFileWritten(outcome, "MM2PLOUT", 2, "record");
  NoteFileWritten(outcome, "MM2PLOUT", 3, "record");  // a second converter writes there too
  outcome.files.back().held_in_all = 12;
  NoteFileWritten(outcome, "IMPORT.MMF", 123456, "recipe");
  EXPECT_EQ(ReportText(outcome),
            "PLATTERO       1 recipe\n"
            "OTHER          0 recipes\n"
            "MM2PLOUT       5 records (12 in all)\n"
            "IMPORT.MMF123456 recipes\n");
}

TEST(RunOutcome, AFailureNamesTheFileTheReasonTheMessageAndWhatToDo) {
  struct FailureCase {
    Failure failure;
    FailureCause cause;
    std::string text;
  };
  const std::vector<FailureCase> cases = {
      {Failure::kFileNotFound,
       {ENOENT, "DELP.CFG"},
       "recipesort: DELP.CFG: No such file or directory (File not found)\n"
       "recipesort: copy " +
           std::string(kInstalledSettingsFile) + " here, or write one; see recipesort(1)\n"},
      {Failure::kFileNotFound,
       {ENOENT, "CAPTURE.TXT"},
       "recipesort: CAPTURE.TXT: No such file or directory (File not found)\n"
       "recipesort: CAPTURE.TXT must be in the current directory; see recipesort(1)\n"},
      {Failure::kDiskFull,
       {ENOSPC, "MEALMAST"},
       "recipesort: MEALMAST: No space left on device (Disk full)\n"
       "recipesort: free some space on the disk and run again; the files of the pass that stopped "
       "were left as they were\n"},
      {Failure::kInputPastEndOfFile,
       {0, "MEALMAST"},
       "recipesort: MEALMAST: Input past end of file\n"
       "recipesort: MEALMAST is empty or ends too early; see recipesort(1)\n"},
      {Failure::kInputPastEndOfFile,
       {0, "CAPTURE.TXT", ContentFault::kEmpty},
       "recipesort: CAPTURE.TXT: Input past end of file\n"
       "recipesort: CAPTURE.TXT is empty; name the file that holds the captured recipes\n"},
      {Failure::kInputPastEndOfFile,
       {0, "DELP.CFG", ContentFault::kNotANumber, "abc"},
       "recipesort: DELP.CFG: Input past end of file\n"
       "recipesort: \"abc\" in DELP.CFG is not a number; write three numbers, 0 or 1, one to a "
       "line (such as 0, 1 and 0); see recipesort(1)\n"},
      {Failure::kInputPastEndOfFile,
       {0, "DELP.CFG", ContentFault::kNotANumber, "\xEF\x1b[2J\tx"},
       "recipesort: DELP.CFG: Input past end of file\n"
       "recipesort: \"??[2J?x\" in DELP.CFG is not a number; write three numbers, 0 or 1, one to "
       "a line (such as 0, 1 and 0); see recipesort(1)\n"},
      {Failure::kInputPastEndOfFile,
       {0, "DELP.CFG", ContentFault::kIncompleteGroup, "", 1},
       "recipesort: DELP.CFG: Input past end of file\n"
       "recipesort: DELP.CFG holds 1 number, not three; write three numbers, 0 or 1, one to a "
       "line (such as 0, 1 and 0); see recipesort(1)\n"},
      {Failure::kInputPastEndOfFile,
       {0, "DELP.CFG", ContentFault::kIncompleteGroup, "", 4},
       "recipesort: DELP.CFG: Input past end of file\n"
       "recipesort: DELP.CFG holds 4 numbers, not three; write three numbers, 0 or 1, one to a "
       "line (such as 0, 1 and 0); see recipesort(1)\n"},
      {Failure::kIllegalFunctionCall,
       {},
       "recipesort: Illegal function call\n"
       "recipesort: this is a fault of recipesort; please report it\n"},
      {Failure::kPathFileAccessError,
       {0, "MR2PLOUT", ContentFault::kNone, "", 0, OutputFault::kNotRegular},
       "recipesort: MR2PLOUT: not a regular file\n"
       "recipesort: the sorted and converted files are written only over plain files; move "
       "MR2PLOUT away and run again (nothing was changed)\n"},
      {Failure::kFileAlreadyOpen,
       {0, "MM2PLOUT", ContentFault::kNone, "", 0, OutputFault::kSameFile, "IMPORT.MMF"},
       "recipesort: MM2PLOUT: the same file as IMPORT.MMF (File already open)\n"
       "recipesort: MM2PLOUT and IMPORT.MMF are two names of one file; remove one of them and "
       "run again (nothing was changed)\n"},
  };
  for (const FailureCase& test : cases) {
    EXPECT_EQ(FailureText(test.failure, test.cause), test.text);
  }
}

TEST(RunOutcome, ARollBackIsNotedWithTheBytesTakenOut) {
  EXPECT_EQ(RollBackText("MM2PLOUT", 1234),
            "recipesort: MM2PLOUT: rolled back; a run that did not finish had appended 1234 bytes, "
            "now taken out again\n");
  EXPECT_EQ(RollBackText("MM2PLOUT", 1),
            "recipesort: MM2PLOUT: rolled back; a run that did not finish had appended 1 byte, "
            "now taken out again\n");
}

// The example settings file is named where `make install` puts it.
TEST(RunOutcome, TheInstalledSettingsFileIsAnAbsolutePathToDelpCfg) {
  EXPECT_EQ(kInstalledSettingsFile.front(), '/');
  EXPECT_TRUE(kInstalledSettingsFile.ends_with("/share/recipesort/DELP.CFG"))
      << kInstalledSettingsFile;
}

TEST(RunOutcome, EveryFailureHasAdviceWithTheFileFilledIn) {
  for (int failure = 0; failure <= static_cast<int>(Failure::kOutOfMemory); ++failure) {
    const std::string text = FailureText(static_cast<Failure>(failure), {EACCES, "NAME"});
    EXPECT_EQ(text.find("%s"), std::string::npos) << text;
    EXPECT_EQ(text.rfind("recipesort: NAME: "), 0U) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
  }
}

TEST(RunOutcome, ASignalIsNamed) {
  EXPECT_EQ(SignalText(SIGQUIT).rfind("recipesort: ended by SIGQUIT (", 0), 0U);
  EXPECT_EQ(SignalText(SIGINT).rfind("recipesort: ended by SIGINT (", 0), 0U);
}

// The messages other than the failures' and the signals', each spelt out whole.
TEST(Messages, EachMessageInFull) {
  struct MessageCase {
    std::string text;
    std::string expected;
  };
  const std::vector<MessageCase> cases = {
      {RecipeErrorText("CAPTURE.TXT", 12, "a recipe has no end line"),
       "recipesort: CAPTURE.TXT:12: a recipe has no end line\n"
       "recipesort: mend the recipe at line 12 in a text editor and run again, or run with "
       "--keep-going to set it aside\n"},
      {SetAsideText(1, "REJECTS"),
       "recipesort: 1 recipe set aside in REJECTS, each after a line that says why; mend them "
       "and run again\n"},
      {SetAsideText(3, "REJECTS"),
       "recipesort: 3 recipes set aside in REJECTS, each after a line that says why; mend them "
       "and run again\n"},
      {WriteErrorText(ENOSPC), "recipesort: write error: No space left on device\n"},
      {UsageErrorText(UsageError::kUnrecognizedOption, "--frobnicate"),
       "recipesort: unrecognized option '--frobnicate'"},
      {UsageErrorText(UsageError::kArgumentNotAllowed, "--keep-going"),
       "recipesort: option '--keep-going' doesn't allow an argument"},
      {UsageErrorText(UsageError::kInvalidOption, "v"), "recipesort: invalid option -- 'v'"},
      {UsageErrorText(UsageError::kExtraOperand, "B.TXT"), "recipesort: extra operand 'B.TXT'"},
      {UsageText("recipesort: extra operand 'B.TXT'"),
       "recipesort: extra operand 'B.TXT'\nTry 'recipesort --help' for more information.\n"},
  };
  for (const MessageCase& each : cases) EXPECT_EQ(each.text, each.expected);
}

}  // namespace
}  // namespace recipesort
