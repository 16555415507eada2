// Tests of the plain-text outcome: the report of a finished run and the failure messages.
#include "console/outcome.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/settings_file.h"

namespace recipesort {
namespace {

// The report says what to import into which program, grouped by program, with "none" for a file
// without recipes; then the files sorted on the way, and REJECTS.
TEST(RunOutcome, TheReportSaysWhatToImportIntoWhat) {
  RunOutcome outcome;
  // The lambda holds outcome by reference, so the order of the calls below is the order in which
  // the files are noted. The views passed in point at string literals, which outlive outcome. An
  // empty program means that nothing is to import the file, and REJECTS has an empty kind as well.
  const auto note = [&](std::string name, std::int64_t count, std::string_view unit,
                        std::string_view kind, FileUse use, std::string_view program) {
    NoteFileWritten(outcome, WrittenFile{std::move(name), count, unit, kind, use, program});
  };
  // Kind and program are the same word here, and the report then leaves the kind out: "1 record
  // for Plattero", against "1 MRS record for Plattero" for MR2PLOUT. IMPORT.MMF is shortened in
  // the same way, to "3 recipes for Meal-Master".
  note("PLATTERO", 1, "record", "Plattero", FileUse::kImport, "Plattero");
  note("COMPCHEF", 0, "recipe", "CompuChef", FileUse::kSortedOnTheWay, {});
  note("MEALMAST", 2, "recipe", "Meal-Master", FileUse::kSortedOnTheWay, {});
  note("MRS-MAST", 1, "recipe", "MRS", FileUse::kSortedOnTheWay, {});
  note("VITTLES", 0, "recipe", "Vittles", FileUse::kSortedOnTheWay, {});
  note("OTHER", 12345, "recipe", "Other", FileUse::kSortedOnTheWay, {});
  note("STEVENS", 0, "recipe", "Stevens", FileUse::kSortedOnTheWay, {});
  // Noted before CC2PLOUT, MM2PLOUT and MR2PLOUT but expected after them: the report keeps the
  // files of one program together, and Plattero, whose first file was noted earlier, comes first.
  note("IMPORT.MMF", 3, "recipe", "Meal-Master", FileUse::kImport, "Meal-Master");
  // Noted in the middle of the run, yet expected on the last line, after the files sorted on the
  // way.
  note("REJECTS", 2, "recipe", {}, FileUse::kSetAside, {});
  note("CC2PLOUT", 0, "record", "CompuChef", FileUse::kImport, "Plattero");
  note("MM2PLOUT", 3, "record", "Meal-Master", FileUse::kImport, "Plattero");
  // A name that was noted before adds to the earlier count instead of getting a line of its own: 3
  // + 2 gives the 5 records expected for MM2PLOUT.
  note("MM2PLOUT", 2, "record", "Meal-Master", FileUse::kImport, "Plattero");  // a second one
  // Both figures must be set before the next note: back() is MM2PLOUT only as long as it is the
  // file noted last. They give the part in brackets on its line; MR2PLOUT, for which they are not
  // set, has no brackets.
  outcome.files.back().held_in_all = 12;
  outcome.files.back().already_held = 2;
  note("MR2PLOUT", 1, "record", "MRS", FileUse::kImport, "Plattero");
  // A count of 0 reads "none", without a unit or a program. The list of sorted files is broken
  // between entries: its first line has 71 characters up to the comma after VITTLES, and " OTHER
  // 12345," would bring it to 84, so OTHER starts a second line that is indented by two blanks.
  EXPECT_EQ(ReportText(outcome),
            "PLATTERO: 1 record for Plattero\n"
            "CC2PLOUT: none\n"
            "MM2PLOUT: 5 Meal-Master records for Plattero (12 in all, with earlier runs; 2 of this "
            "run's already held)\n"
            "MR2PLOUT: 1 MRS record for Plattero\n"
            "IMPORT.MMF: 3 recipes for Meal-Master\n"
            "Sorted on the way: COMPCHEF none, MEALMAST 2, MRS-MAST 1, VITTLES none,\n"
            "  OTHER 12345, STEVENS none\n"
            "REJECTS: 2 recipes set aside, to mend and run again\n");
}

TEST(RunOutcome, TheReportCountsTheSubsPassedOverInsideTheCapture) {
  struct SubCase {
    std::int64_t passed_over;
    std::string after_files;
  };
  // 0 must add no line at all, 1 takes the singular "mark", and 11 the plural.
  const SubCase cases[] = {
      {0, ""},
      {1, "1 end-of-file mark (Ctrl-Z) inside the capture passed over\n"},
      {11, "11 end-of-file marks (Ctrl-Z) inside the capture passed over\n"},
  };
  // Each case starts from a fresh outcome and takes the report without the count first. The second
  // report must then be that same text with only the case's line added at the end, so the wording
  // of the file lines is not tested again here.
  for (const SubCase& sub_case : cases) {
    RunOutcome outcome;
    NoteFileWritten(outcome,
                    WrittenFile{"OT2PLOUT", 2, "record", "Other", FileUse::kImport, "Plattero"});
    const std::string files_only = ReportText(outcome);
    // Makes sure the text compared against is a real report: with an empty one, the comparison
    // below would no longer show that the line comes after the files.
    ASSERT_NE(files_only.find("OT2PLOUT"), std::string::npos);
    outcome.subs_passed_over = sub_case.passed_over;
    EXPECT_EQ(ReportText(outcome), files_only + sub_case.after_files);
  }
}

TEST(RunOutcome, TheReportEndsWithTheExportsDirectoryAndItsCounts) {
  RunOutcome outcome;
  NoteFileWritten(outcome,
                  WrittenFile{"OT2PLOUT", 2, "record", "Other", FileUse::kImport, "Plattero"});
  const std::string files_only = ReportText(outcome);
  ASSERT_NE(files_only.find("OT2PLOUT"), std::string::npos);
  // The values are the directory, the recipes exported and how many of those have no ingredient
  // list. They are set after files_only was taken, so the comparison shows that the export line
  // follows the file lines and leaves them unchanged.
  outcome.exported = ExportReport{"cookbook", 2, 1};
  EXPECT_EQ(
      ReportText(outcome),
      files_only +
          "cookbook: 2 recipes, 1 without an ingredient list; recipes.zip for Tandoor, Mealie, "
          "Nextcloud Cookbook; recipes.json for RecipeSage\n");
  // Replaces the first export. One recipe takes the singular, and the second count is written as
  // 0, not as the "none" that a file without recipes gets.
  outcome.exported = ExportReport{"one", 1, 0};
  EXPECT_NE(ReportText(outcome).find("one: 1 recipe, 0 without"), std::string::npos);
}

TEST(RunOutcome, AFailureNamesTheFileTheReasonTheMessageAndWhatToDo) {
  // The cause is written as a braced list: the errno (0 when no system call failed), the file's
  // name, then, where needed, the fault in the content, the text found there, the count of numbers
  // read, the fault of an output file and the name of the other file. Fields left off the end keep
  // their defaults.
  struct FailureCase {
    Failure failure;
    FailureCause cause;
    std::string text;
  };
  // The first line of a text is the name, the system's error and the message in brackets; without
  // an errno the message stands alone, and without a name that part is left out. The second line
  // is the advice, which can depend on more than the failure: kFileNotFound differs for DELP.CFG,
  // "." and other names, and kDiskFull for ENOSPC, EDQUOT and EFBIG. Text quoted from a file has
  // its control and non-ASCII bytes replaced one for one, so the bytes EF and 1B and the tab each
  // become "?". The system's errors are expected in the C library's English wording.
  const std::vector<FailureCase> cases = {
      {Failure::kFileNotFound,
       {ENOENT, "DELP.CFG"},
       "recipesort: DELP.CFG: No such file or directory (File not found)\n"
       "recipesort: copy " +
           std::string(kInstalledSettingsFile) + " here, or write one; see recipesort(1)\n"},
      {Failure::kFileNotFound,
       {ENOENT, "CAPTURE.TXT"},
       "recipesort: CAPTURE.TXT: No such file or directory (File not found)\n"
       "recipesort: there is no CAPTURE.TXT here; check the spelling and run again (without a "
       "name, recipesort lists the files here)\n"},
      // The listing of a current directory that has been removed, and of an empty one.
      {Failure::kFileNotFound,
       {ENOENT, "."},
       "recipesort: .: No such file or directory (File not found)\n"
       "recipesort: the current directory has been removed; change to an existing directory and "
       "run again\n"},
      {Failure::kFileNotFound,
       {0, "."},
       "recipesort: .: File not found\n"
       "recipesort: the current directory is empty; put the capture and DELP.CFG in it and run "
       "again\n"},
      {Failure::kPathNotFound,
       {ENOENT, "recipes/CAPTURE.TXT"},
       "recipesort: recipes/CAPTURE.TXT: No such file or directory (Path not found)\n"
       "recipesort: the directory of recipes/CAPTURE.TXT does not exist; check the path and run "
       "again\n"},
      // Enter on an empty name: the user's mistake, not the program's.
      {Failure::kBadFileNameOrNumber,
       {},
       "recipesort: Bad file name or number\n"
       "recipesort: no capture was named; type its name at the question, or give it on the "
       "command line (recipesort CAPTURE.TXT)\n"},
      {Failure::kBadFileName,
       {ENAMETOOLONG, "AAAA"},
       "recipesort: AAAA: File name too long (Bad file name)\n"
       "recipesort: AAAA is too long for a file name; name the capture by a shorter name\n"},
      {Failure::kBadFileName,
       {0, "A"},
       "recipesort: A: Bad file name\n"
       "recipesort: A cannot be a file's name; type the name as the listing shows it\n"},
      {Failure::kPermissionDenied,
       {ETXTBSY, "OTHER"},
       "recipesort: OTHER: Text file busy (Permission denied)\n"
       "recipesort: OTHER is busy or locked; close what uses it and run again\n"},
      // REJECTS as a directory; -k in a read-only directory; an unreadable capture.
      {Failure::kPathFileAccessError,
       {EISDIR, "REJECTS"},
       "recipesort: REJECTS: Is a directory (Path/File access error)\n"
       "recipesort: REJECTS is a directory, where a file must be; move the directory away, or "
       "name a file, and run again\n"},
      {Failure::kPathFileAccessError,
       {EROFS, "REJECTS"},
       "recipesort: REJECTS: Read-only file system (Path/File access error)\n"
       "recipesort: REJECTS is on a read-only file system; run recipesort in a directory you can "
       "write to\n"},
      {Failure::kPathFileAccessError,
       {EACCES, "CAPTURE.TXT"},
       "recipesort: CAPTURE.TXT: Permission denied (Path/File access error)\n"
       "recipesort: you may not open CAPTURE.TXT; check its permissions and those of the current "
       "directory, where the run writes its files\n"},
      {Failure::kPathFileAccessError,
       {0, "OTHER"},
       "recipesort: OTHER: Path/File access error\n"
       "recipesort: OTHER is a symbolic link, a device or a socket, not a plain file; name a "
       "plain file, or move it away, and run again\n"},
      {Failure::kPathFileAccessError,
       {EIO, "CAPTURE.TXT"},
       "recipesort: CAPTURE.TXT: Input/output error (Path/File access error)\n"
       "recipesort: the system refused CAPTURE.TXT; check it and the current directory, and run "
       "again\n"},
      {Failure::kTooManyFiles,
       {EMFILE, "OTHER"},
       "recipesort: OTHER: Too many open files (Too many files)\n"
       "recipesort: no more files could be opened for OTHER; close some files or raise the limit "
       "(ulimit -n) and run again\n"},
      // The capture is a file that the run writes: a sorted file, or REJECTS with -k.
      {Failure::kFileAlreadyOpen,
       {0, "REJECTS"},
       "recipesort: REJECTS: File already open\n"
       "recipesort: the capture REJECTS is also a file that this run writes; copy it to another "
       "name and run that\n"},
      {Failure::kDiskFull,
       {ENOSPC, "MEALMAST"},
       "recipesort: MEALMAST: No space left on device (Disk full)\n"
       "recipesort: the disk ran full while MEALMAST was written; free some space on it and run "
       "again (the files of the pass that stopped were left as they were)\n"},
      {Failure::kDiskFull,
       {EDQUOT, "MEALMAST"},
       "recipesort: MEALMAST: Disk quota exceeded (Disk full)\n"
       "recipesort: the disk quota ran out while MEALMAST was written; free some of your space "
       "and run again (the files of the pass that stopped were left as they were)\n"},
      // ulimit -f: no disk is full.
      {Failure::kDiskFull,
       {EFBIG, "MEALMAST"},
       "recipesort: MEALMAST: File too large (Disk full)\n"
       "recipesort: MEALMAST reached the largest file size allowed (ulimit -f); raise the limit "
       "and run again (the files of the pass that stopped were left as they were)\n"},
      {Failure::kOutOfMemory,
       {ENOMEM, ""},
       "recipesort: Cannot allocate memory (Out of memory)\n"
       "recipesort: close other programs or raise the memory limit, and run again\n"},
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
  // The count of bytes is written without a thousands separator, and 1 takes the singular "byte"
  // in the case below.
  EXPECT_EQ(RollBackText("MM2PLOUT", 1234),
            "recipesort: MM2PLOUT: rolled back; a run that did not finish had appended 1234 bytes, "
            "now taken out again\n");
  EXPECT_EQ(RollBackText("MM2PLOUT", 1),
            "recipesort: MM2PLOUT: rolled back; a run that did not finish had appended 1 byte, "
            "now taken out again\n");
}

// The example settings file is named where `make install` puts it.
TEST(RunOutcome, TheInstalledSettingsFileIsAnAbsolutePathToDelpCfg) {
  // Only the leading slash and the tail are checked, because the directory in front of /share
  // depends on where the program is installed.
  EXPECT_EQ(kInstalledSettingsFile.front(), '/');
  EXPECT_TRUE(kInstalledSettingsFile.ends_with("/share/recipesort/DELP.CFG"))
      << kInstalledSettingsFile;
}

// Whatever the system's error, the advice names the file a failure concerns (the error screen
// shows only the advice), and only the program's own fault is called one.
TEST(RunOutcome, EveryFailureHasAdviceThatNamesTheFile) {
  // 0 stands for a failure without a system error. Each errno is paired with each failure,
  // including pairs that would hardly meet in a run, such as kDiskFull with ENOENT, so the advice
  // for an errno that a failure has no special words for is tested too.
  const int errors[] = {0,      ENOENT, ENOTDIR, EACCES, EPERM,  EROFS,  EISDIR,      EIO,
                        EMFILE, ENOSPC, EDQUOT,  EFBIG,  ENOMEM, EAGAIN, ENAMETOOLONG};
  // The loop counts through the enum's values from 0 up to kOutOfMemory. A failure given a value
  // above that one would not be visited, so the upper bound has to move with it.
  for (int failure = 0; failure <= static_cast<int>(Failure::kOutOfMemory); ++failure) {
    const auto each = static_cast<Failure>(failure);
    for (const int error : errors) {
      const std::string text = FailureText(each, {error, "NAME"});
      // The name used here has no percent sign, so one in the text could only come from the
      // wording of a message, such as a placeholder that was not filled in.
      EXPECT_EQ(text.find('%'), std::string::npos) << text;
      // rfind with position 0 matches only at the start of the text. The first line carries the
      // name for every failure, even for those whose advice names no file.
      EXPECT_EQ(text.rfind("recipesort: NAME: "), 0U) << text;
      // Exactly two line ends: the line of the error and the line of the advice, each closed, and
      // the advice not broken over several lines.
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2) << text;
      const std::string advice = FailureAdvice(each, {error, "NAME"});
      // FailureAdvice gives the bare sentence, without the program's name or a line end, as the
      // error screen needs it. What follows the first line end must be that same sentence with
      // both added, so the screen and standard error cannot drift apart.
      EXPECT_EQ(text.substr(text.find('\n') + 1), "recipesort: " + advice + "\n");
      // The advice for these three is about an empty answer, the program itself or the memory, so
      // there is no file for it to name.
      const bool names_no_file = each == Failure::kBadFileNameOrNumber ||
                                 each == Failure::kIllegalFunctionCall ||
                                 each == Failure::kOutOfMemory;
      if (!names_no_file) {
        EXPECT_NE(advice.find("NAME"), std::string::npos) << advice;
      }
      // Comparing the two truth values tests both directions: the illegal function call must be
      // called a fault of the program, and no other failure may be.
      EXPECT_EQ(advice.find("fault of recipesort") != std::string::npos,
                each == Failure::kIllegalFunctionCall)
          << advice;
    }
  }
}

TEST(RunOutcome, ASignalIsNamed) {
  // Only the beginning of each text is compared. Real-time signals are named by their distance
  // from SIGRTMIN, whose value is not the same everywhere, and the description after the bracket
  // is left open for that case.
  const std::vector<std::pair<int, std::string>> named = {
      {SIGQUIT, "recipesort: ended by SIGQUIT (Quit)"},
      {SIGINT, "recipesort: ended by SIGINT (Interrupt)"},
      {SIGUSR1, "recipesort: ended by SIGUSR1 (User defined signal 1)"},
      {SIGXCPU, "recipesort: ended by SIGXCPU (CPU time limit exceeded)"},
      {SIGPIPE, "recipesort: ended by SIGPIPE (Broken pipe)"},
      {SIGRTMIN + 2, "recipesort: ended by SIGRTMIN+2 ("},
  };
  for (const auto& [signal_number, begins] : named) {
    EXPECT_EQ(SignalText(signal_number).rfind(begins, 0), 0U) << SignalText(signal_number);
  }
}

// A closed pipe ends the run as SIGPIPE would; any other failed write of the screen or the
// report as a failed file.
TEST(RunOutcome, AnUnwritableScreenEndsWithTheStatusOfItsCause) {
  struct Case {
    int error_number;
    std::string message;
    int status;
  };
  // A closed pipe borrows the text of SIGPIPE and the status a shell reports for it, 128 + 13 =
  // 141. The other errors get the write error's text and 255.
  const std::vector<Case> cases = {
      {EPIPE, SignalText(SIGPIPE), 141},
      {ENOSPC, "recipesort: write error: No space left on device\n", 255},
      {EIO, "recipesort: write error: Input/output error\n", 255},
  };
  for (const Case& each : cases) {
    const OutputFailure failure = OutputFailureOf(each.error_number);
    EXPECT_EQ(failure.message, each.message);
    EXPECT_EQ(failure.status, each.status) << each.message;
  }
}

TEST(RunOutcome, AReportThatCannotBeWrittenGivesItsErrno) {
  // On Linux this device can be opened for writing, but each write to it fails with ENOSPC, which
  // gives a full disk without filling one.
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  RunOutcome outcome;
  // One file is noted so that there is a report to write; with nothing to write, no write could
  // fail.
  NoteFileWritten(outcome,
                  WrittenFile{"OT2PLOUT", 1, "record", "Other", FileUse::kImport, "Plattero"});
  // The same descriptor serves for both outputs, so the write fails whichever of them the report
  // goes to. The flag asks for the report: with false and no error text set in the outcome, the
  // expected result is 0 although the device is still full.
  EXPECT_EQ(PrintOutcome(outcome, true, full, full), ENOSPC);
  EXPECT_EQ(PrintOutcome(outcome, false, full, full), 0) << "no report, nothing that failed";
  close(full);
}

// The messages other than the failures' and the signals', each spelt out whole.
TEST(Messages, EachMessageInFull) {
  struct MessageCase {
    std::string text;
    std::string expected;
  };
  // The usage errors end without a line end because UsageText takes such a line and adds the line
  // end and the hint about --help itself. An invalid option is given as its bare letter, a long
  // option with its dashes. The recipe error shows the line number twice, after the file's name
  // and again in the advice.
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
