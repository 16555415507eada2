// Whole runs of the built program in transcript mode: a capture with one recipe of every kind
// that the conversion pass reads, from the typed file name to the converted files byte for byte,
// the conversion screen, the screen left behind and the exit status; and MM2PLOUT over two runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/settings_file.h"
#include "tests/support/run_program.h"

namespace recipesort::testing {
namespace {

// These two lines open and close each expected record below. Keeping them in one place means a
// change to the header text that the conversion pass writes needs one edit here, not one per kind.
const std::string kBegin = "-Begin Recipe Export- Plattero version 0.96 Beta A";
const std::string kEnd = "-End Recipe Export-";

std::string Repeat(char character, std::size_t count) {
  return std::string(count, character);
}

// A CompuChef title line: the title in a box of 61 columns between five asterisks on each side.
std::string CompuChefTitleLine(const std::string& title) {
  // The prefix is 12 characters wide (4 blanks, 5 asterisks, 3 blanks), so the title starts in
  // column 13. Padding to 60 puts the closing asterisks in columns 61 to 65, flush with the star
  // rule of 4 + 61 columns. A title longer than 48 characters would be cut by the resize.
  std::string line = "    *****   " + title;
  line.resize(60, ' ');
  return line + "*****";
}

// Chatter, quoted replies and tear lines around one recipe of each kind. The extracted
// Meal-Master recipe comes before the importable one.
std::vector<std::string> Capture(const std::string& run) {
  // `run` goes into the subject, the CompuChef title and the importable Meal-Master title. The
  // other records are the same for any run, which is why their expected values are constants while
  // CompuChefRecords and MealMasterRecords are functions of `run`.
  const std::string stars = "    " + Repeat('*', 61);
  const std::string percents = Repeat('%', 30);
  // The quoted ---Start block near the top must not count as an OTHER recipe: the conversion
  // screen is expected to show 1 for that kind, and a sorted quotation would make it 2. Chatter
  // after the last tear line keeps that terminator away from the end of the capture.
  return {
      "From: Kitchen Echo moderator",
      "Subject: recipes for the weekend (" + run + ")",
      "",
      "> ---Start",
      "> quoted soup that must not be sorted",
      "> ---End",
      "",
      // OTHER
      "---Start",
      "simple SOUP",
      "1 qt water",
      "Boil.",
      "---End",
      "--- Tear line of the mail reader",
      // CompuChef
      stars,
      CompuChefTitleLine("GARLIC BREAD " + run),
      stars,
      "",
      "    Categories: Breads          Side-dishes",
      "",
      "      1 loaf French bread",
      "      4 cloves garlic",
      "",
      "    *** Recipe Via Compu-Chef ***",
      ":: quoted chatter",
      // Meal-Master, extracted form of version 6.15
      "------------- Recipe Extracted from Meal-Master (tm) v6.15 --------------------",
      "",
      "     Title: Apple Crumble",
      "Categories: Desserts Fruit",
      "     Yield: 6 servings",
      "",
      "      4 ea apples, sliced",
      "    1/2 c  brown sugar",
      "",
      Repeat('-', 47),
      // Meal-Master, importable form
      "MMMMM----- Recipe via Meal-Master (tm) v8.05",
      "",
      "      Title: Lentil Soup " + run,
      " Categories: Soups, Vegetarian",
      "   Servings: 4",
      "",
      "      1 c  dried lentils",
      "      1 qt water",
      "",
      "MMMMM",
      // MRS
      "MRS: MASTER RECIPE SYSTEM Export",
      "",
      "TITLE:     quick PANCAKES",
      "KEYWORDS:  breakfast Quick",
      " ",
      "  1 c  flour",
      "  1 ea egg",
      "Mix and fry.",
      "--- MRS",
      // Stevens
      percents,
      "%%%%%  Baked Beans  %%%%%",
      percents,
      "2 cans beans",
      "Bake 1 hour.",
      "--- Stevens",
      // Vittles
      "=====< RECIPE EXTRACTED FROM VITTLES >=====",
      "",
      "   Yield: 2 servings",
      "",
      "    RECIPE NAME: iced TEA",
      "KEY INGREDIENTS: tea lemon",
      "  4 bags tea",
      "Steep.",
      "--- Vittles",
      "",
      "Enjoy, and post your own!",
      "--- the last line is never examined",
  };
}

// The records that the capture gives with the CaseStyle (0, 1, 0).
std::vector<std::string> CompuChefRecords(const std::string& run) {
  // The title comes back with word capitals, so `run` has to be written that way already: "One"
  // survives, "one" would not match. The wide gap between the two categories turns into a comma
  // and a blank.
  return {kBegin,
          " ",
          "Title: Garlic Bread " + run,
          "Keywords: Breads, Side-dishes",
          "",
          "      1 loaf French bread",
          "      4 cloves garlic",
          " ",
          kEnd};
}

std::vector<std::string> MealMasterRecords(const std::string& run) {
  // The order is the reverse of the capture: the importable recipe is expected first. "Desserts
  // Fruit" gains a comma at its blank, and "Soups, Vegetarian", which has a comma already, comes
  // out as "Soups, , Vegetarian"; the comparison pins those exact bytes. The importable "Servings"
  // line has lost its leading blanks, while the extracted "Yield" line keeps them.
  return {
      // importable
      kBegin,
      "",
      "Title: Lentil Soup " + run,
      "Keywords: Soups, , Vegetarian",
      "Servings: 4",
      "",
      "      1 c  dried lentils",
      "      1 qt water",
      "",
      kEnd,
      // extracted
      kBegin,
      "",
      "Title: Apple Crumble",
      "Keywords: Desserts, Fruit",
      "     Yield: 6 servings",
      "",
      "      4 ea apples, sliced",
      "    1/2 c  brown sugar",
      "",
      kEnd,
  };
}

const std::vector<std::string> kMrsRecords = {kBegin,
                                              "",
                                              "Title: Quick Pancakes",
                                              "Keywords: Breakfast, Quick",
                                              " ",
                                              "  1 c  flour",
                                              "  1 ea egg",
                                              "Mix and fry.",
                                              " ",
                                              kEnd};
const std::vector<std::string> kOtherRecords = {
    kBegin, " ", "Title: Simple Soup", "Keywords: Misc", "1 qt water", "Boil.", " ", kEnd};
const std::vector<std::string> kStevensRecords = {
    kBegin, " ", "Title: Baked Beans", "Keywords: Misc", "2 cans beans", "Bake 1 hour.", " ", kEnd};
const std::vector<std::string> kVittlesRecords = {
    kBegin, "", "Title: Iced Tea", "Keywords: Tea Lemon", "", "  4 bags tea", "Steep.", " ", kEnd};

// Screen rows count from 1. The tests look for the count in the four columns from 22 and for the
// label from column 28 of the same row.
struct ConverterRow {
  int row;
  std::string label;
};
// The seven kinds stand on every second row from 5 to 17. Meal-Master takes two of them, one for
// the importable and one for the extracted form, although both end up in MM2PLOUT. The labels are
// compared in full, so their spelling and capitals matter.
const std::vector<ConverterRow> kConverterRows = {
    {5, "CompuChef recipes converted"},      {7, "MealMaster Recipes 6.2 & ABOVE"},
    {9, "MealMaster Recipes LESS than 6.2"}, {11, "MRS recipes converted"},
    {13, "OTHER recipes converted"},         {15, "Stevens recipes converted"},
    {17, "Vittles recipes converted"},
};

// The typed file name, the key after the summary and the key at the end.
constexpr std::string_view kKeyboard = "CAPTURE.TXT\n\n\n";

// Rewrites the capture but leaves the rest of the directory alone, so a second call on the same
// directory meets the output files of the first. The caller must have written DELP.CFG before,
// since a run without it fails.
ProgramRun RunOn(const ScratchDirectory& directory, const std::string& run) {
  directory.WriteFile("CAPTURE.TXT", CrLfLines(Capture(run)));
  return RunRecipesort(directory, kKeyboard);
}

TEST(ProgramRun, ConvertsEveryKindFromTheCaptureByteForByte) {
  ScratchDirectory directory;
  // One digit per line. This setting gives word capitals in titles and "Misc" for absent keywords,
  // which is what the expected records above are written for; another setting would need other
  // records.
  directory.WriteFile("DELP.CFG", CrLfLines({"0", "1", "0"}));

  const ProgramRun run = RunOn(directory, "One");

  // Fatal, because a run that was cut short would only add a long list of misleading differences
  // in the file comparisons that follow.
  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0) << run.standard_output;
  // Whole files are compared, with CR LF ends, so an additional record, a missing blank line or a
  // stray byte at the end fails as well as a wrong title.
  EXPECT_EQ(directory.ReadFile("CC2PLOUT"), CrLfLines(CompuChefRecords("One")));
  EXPECT_EQ(directory.ReadFile("MM2PLOUT"), CrLfLines(MealMasterRecords("One")));
  EXPECT_EQ(directory.ReadFile("MR2PLOUT"), CrLfLines(kMrsRecords));
  EXPECT_EQ(directory.ReadFile("OT2PLOUT"), CrLfLines(kOtherRecords));
  EXPECT_EQ(directory.ReadFile("SS2PLOUT"), CrLfLines(kStevensRecords));
  EXPECT_EQ(directory.ReadFile("VT2PLOUT"), CrLfLines(kVittlesRecords));

  // The prompt, the summary, the conversion screen and the screen left behind.
  const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
  // Fatal because screens[2] and screens[3] are indexed below. The order is 0 for the prompt, 1
  // for the summary, 2 for the conversion screen and 3 for what is left behind.
  ASSERT_EQ(screens.size(), 4U) << run.standard_output;
  const Snapshot& conversion = screens[2];
  for (const ConverterRow& converter : kConverterRows) {
    // The count is right-aligned in a field of four columns, so 1 reads as three blanks and the
    // digit.
    EXPECT_EQ(conversion.At(converter.row, 22, 4), "   1") << conversion.Text();
    EXPECT_EQ(conversion.At(converter.row, 28, static_cast<int>(converter.label.size())),
              converter.label);
  }
  EXPECT_EQ(conversion.At(19, 26, 28), "Press any key to Exit to DOS");
  // Two opposite corners of the frame. They are checked for being drawn at all, not for a certain
  // glyph.
  EXPECT_NE(conversion.At(4, 20, 1), " ");
  EXPECT_NE(conversion.At(18, 61, 1), " ");
  const Snapshot& final_screen = screens[3];
  // The program has to leave an empty screen, so each of the 25 rows must read as an empty string.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(final_screen.Row(row), "") << row;
}

// MM2PLOUT is extended by a second run, while CC2PLOUT starts anew. The titles that contain the
// run's name tell the two runs apart in both files.
TEST(ProgramRun, Mm2ploutGrowsOverRunsWhileTheOtherFilesAreReplaced) {
  ScratchDirectory directory;
  directory.WriteFile("DELP.CFG", CrLfLines({"0", "1", "0"}));

  // The first run has to succeed before the second means anything, because the expected MM2PLOUT
  // is the sum of both.
  ASSERT_EQ(RunOn(directory, "One").exit_status, 0);
  ASSERT_EQ(RunOn(directory, "Two").exit_status, 0);

  // "Apple Crumble" carries no run name, so it is expected twice in identical form: existing
  // records are not compared or merged when new ones are added.
  std::vector<std::string> both = MealMasterRecords("One");
  const std::vector<std::string> second = MealMasterRecords("Two");
  both.insert(both.end(), second.begin(), second.end());
  EXPECT_EQ(directory.ReadFile("MM2PLOUT"), CrLfLines(both));
  EXPECT_EQ(directory.ReadFile("CC2PLOUT"), CrLfLines(CompuChefRecords("Two")));
}

// The capture with LF line ends, as Linux writes text files, sorts and converts to the very files
// of the same capture with CR LF line ends.
TEST(ProgramRun, LfLineEndsGiveTheFilesOfCrLfLineEnds) {
  // The eight files of the sorting pass and then the six of the conversion pass, so a difference
  // shows whether the lines were already read wrongly or only converted differently.
  const std::vector<std::string> names = {
      "PLATTERO",   "COMPCHEF", "MEALMAST", "MRS-MAST", "VITTLES",  "OTHER",    "STEVENS",
      "IMPORT.MMF", "CC2PLOUT", "MM2PLOUT", "MR2PLOUT", "OT2PLOUT", "SS2PLOUT", "VT2PLOUT"};
  // The reference run. Its own contents are pinned elsewhere, so this test has to show only that
  // both kinds of line end lead to the same bytes.
  ScratchDirectory crlf;
  crlf.WriteFile("DELP.CFG", CrLfLines({"0", "1", "0"}));
  ASSERT_EQ(RunOn(crlf, "One").exit_status, 0);

  ScratchDirectory lf;
  lf.WriteFile("DELP.CFG", CrLfLines({"0", "1", "0"}));
  std::string capture;
  // RunOn cannot be used here because it writes CR LF. Every line, the last included, gets a
  // single LF.
  for (const std::string& line : Capture("One")) capture += line + "\n";
  lf.WriteFile("CAPTURE.TXT", capture);
  const ProgramRun run = RunRecipesort(lf, kKeyboard);
  EXPECT_EQ(run.exit_status, 0);
  for (const std::string& name : names) EXPECT_EQ(lf.ReadFile(name), crlf.ReadFile(name)) << name;
  const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
  ASSERT_EQ(screens.size(), 4U);
  // screens[1] is the summary; the note is the one visible sign that the other rule for line ends
  // was chosen.
  EXPECT_EQ(screens[1].Row(24), "Note: this file's lines end in LF alone, and were read that way.");
}

TEST(ProgramRun, CaptureWithoutRecipesLeavesEmptyConvertedFiles) {
  ScratchDirectory directory;
  directory.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));
  // Two files from before with opposite expectations: this one must keep its line although nothing
  // is added, and CC2PLOUT must lose its line although nothing replaces it.
  directory.WriteFile("MM2PLOUT", CrLfLines({"kept from before"}));
  directory.WriteFile("CC2PLOUT", CrLfLines({"replaced"}));
  // The quoted header stands in the middle on purpose. As the last line it would not be examined
  // at all, and the test would say nothing about quotations.
  directory.WriteFile("CAPTURE.TXT", CrLfLines({"just chatter", "> ---Start", "more chatter"}));

  const ProgramRun run = RunRecipesort(directory, kKeyboard);

  EXPECT_EQ(run.exit_status, 0);
  EXPECT_EQ(directory.ReadFile("MM2PLOUT"), CrLfLines({"kept from before"}));
  for (const char* name : {"CC2PLOUT", "MR2PLOUT", "OT2PLOUT", "SS2PLOUT", "VT2PLOUT"}) {
    EXPECT_EQ(directory.ReadFile(name), "") << name;
  }
  const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
  // All four screens appear even when there is nothing to convert.
  ASSERT_EQ(screens.size(), 4U);
  for (const ConverterRow& converter : kConverterRows) {
    // A count of zero leaves the field blank instead of showing 0, while the label is still drawn.
    EXPECT_EQ(screens[2].At(converter.row, 22, 4), "    ");
    EXPECT_EQ(screens[2].At(converter.row, 28, static_cast<int>(converter.label.size())),
              converter.label);
  }
}

// The advice on the screen: the rows after the stop's message, joined, up to the blank row.
std::string ScreenAdvice(const Snapshot& screen, std::string_view message) {
  std::string advice;
  for (int row = 1; row < 25; ++row) {
    if (screen.Row(row).rfind(message, 0) != 0) continue;
    for (int next = row + 1; next <= 25 && !screen.Row(next).empty(); ++next) {
      advice += (advice.empty() ? "" : " ") + screen.Row(next);
    }
  }
  return advice;
}

// A failure says on standard error which file it concerns, the system's reason, the program's
// own message and what to do; the screen keeps the stop's message and names the file below it,
// with what to do. Unattended, a name that finds no file ends the run: it is never asked again.
TEST(ProgramRun, AFailureIsExplainedOnStandardError) {
  struct FailureCase {
    const char* what;
    std::optional<std::string> settings;  // DELP.CFG's bytes; nothing: there is none
    std::string_view typed;
    std::string error;
    std::string_view screen_message;  // the stop's message on the screen left behind
  };
  const std::string good_settings = CrLfLines({"0", "0", "0"});
  const FailureCase cases[] = {
      {"a missing capture", good_settings, "MISSING.TXT\nCAPTURE.TXT\n\n\n",
       "recipesort: MISSING.TXT: No such file or directory (File not found)\n"
       "recipesort: there is no MISSING.TXT here; check the spelling and run again (without a "
       "name, recipesort lists the files here)\n",
       "File not found"},
      {"Enter on an empty name", good_settings, "\nCAPTURE.TXT\n\n\n",
       "recipesort: Bad file name or number\n"
       "recipesort: no capture was named; type its name at the question, or give it on the "
       "command line (recipesort CAPTURE.TXT)\n",
       "Bad file name or number"},
      {"the end of the input at the question", good_settings, "",
       "recipesort: Bad file name or number\n"
       "recipesort: no capture was named; type its name at the question, or give it on the "
       "command line (recipesort CAPTURE.TXT)\n",
       "Bad file name or number"},
      {"an empty capture", good_settings, "EMPTY.TXT\n\n\n",
       "recipesort: EMPTY.TXT: Input past end of file\n"
       "recipesort: EMPTY.TXT is empty; name the file that holds the captured recipes\n",
       "Input past end of file"},
      {"no settings file", std::nullopt, "CAPTURE.TXT\n\n\n",
       "recipesort: DELP.CFG: No such file or directory (File not found)\n"
       "recipesort: copy " +
           std::string(kInstalledSettingsFile) + " here, or write one; see recipesort(1)\n",
       "File not found"},
      {"a word in the settings file", "abc\r\n", "CAPTURE.TXT\n\n\n",
       "recipesort: DELP.CFG: Input past end of file\n"
       "recipesort: \"abc\" in DELP.CFG is not a number; write three numbers, 0 or 1, one to a "
       "line (such as 0, 1 and 0); see recipesort(1)\n",
       "Input past end of file"},
      {"two numbers in the settings file", CrLfLines({"1", "0"}), "CAPTURE.TXT\n\n\n",
       "recipesort: DELP.CFG: Input past end of file\n"
       "recipesort: DELP.CFG holds 2 numbers, not three; write three numbers, 0 or 1, one to a "
       "line (such as 0, 1 and 0); see recipesort(1)\n",
       "Input past end of file"},
      {"a converted file as the capture", good_settings, "CC2PLOUT\n",
       "recipesort: CC2PLOUT: File already open\n"
       "recipesort: the capture CC2PLOUT is also a file that this run writes; copy it to another "
       "name and run that\n",
       "File already open"},
      {"a directory as the capture", good_settings, "FOLDER\n",
       "recipesort: FOLDER: Is a directory (Path/File access error)\n"
       "recipesort: FOLDER is a directory, where a file must be; move the directory away, or "
       "name a file, and run again\n",
       "Path/File access error"},
  };
  for (const FailureCase& test : cases) {
    SCOPED_TRACE(test.what);
    ScratchDirectory directory;
    if (test.settings) directory.WriteFile("DELP.CFG", *test.settings);
    directory.WriteFile("CAPTURE.TXT", CrLfLines({"chatter", "more"}));
    directory.WriteFile("EMPTY.TXT", "");
    directory.WriteFile("CC2PLOUT", "");
    std::filesystem::create_directory(std::filesystem::path(directory.Path()) / "FOLDER");
    const ProgramRun run = RunRecipesort(directory, test.typed);
    EXPECT_EQ(run.exit_status, 255);
    EXPECT_EQ(run.standard_error, test.error);
    EXPECT_EQ(run.standard_output.find("recipesort: "), std::string::npos);
    const std::string message =
        std::string(test.screen_message) + " in module recipesort at address ";
    EXPECT_NE(run.standard_output.find(message), std::string::npos)
        << "the screen keeps its message";
    const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
    ASSERT_FALSE(screens.empty());
    const std::string advice = test.error.substr(test.error.rfind("recipesort: ") + 12);
    EXPECT_EQ(ScreenAdvice(screens.back(), message) + "\n", advice) << screens.back().Text();
  }
}

// The directory that the child removes once it stands in it, just before the program starts:
// set by the test before the run (the child may only make async-signal-safe calls).
std::array<char, 4096> removed_directory{};
void RemoveTheCurrentDirectory() {
  ::rmdir(removed_directory.data());
}

// Started in a directory that has been removed, the run says so, whether it lists the directory
// or is given a name: the file is not what is missing.
TEST(ProgramRun, ARemovedCurrentDirectoryIsNamedAsSuch) {
  const std::string removed_advice =
      "recipesort: the current directory has been removed; change to an existing directory and "
      "run again\n";
  struct RemovedCase {
    std::vector<std::string> arguments;
    int exit_status;
  };
  const RemovedCase cases[] = {{{}, 255}, {{"CAPTURE.TXT"}, 2}};
  for (const RemovedCase& each : cases) {
    SCOPED_TRACE(each.exit_status);
    ScratchDirectory parent;
    const std::filesystem::path gone = std::filesystem::path(parent.Path()) / "gone";
    std::filesystem::create_directory(gone);
    const std::string path = gone.string();
    ASSERT_LT(path.size(), removed_directory.size());
    std::copy(path.begin(), path.end(), removed_directory.begin());
    removed_directory[path.size()] = '\0';
    const ProgramRun run =
        RunBuiltProgram(RECIPESORT_BINARY, path, "CAPTURE.TXT\n\n\n", kDefaultRunTimeLimit,
                        each.arguments, RemoveTheCurrentDirectory);
    ASSERT_FALSE(std::filesystem::exists(gone));
    EXPECT_EQ(run.exit_status, each.exit_status);
    EXPECT_EQ(run.standard_error,
              "recipesort: .: No such file or directory (File not found)\n" + removed_advice);
  }
}

// Several exporters put the title on the line right after the header, with no blank line
// between, and the categories on the line after it or nowhere. Each form of header gives a record
// with its title line (and its keywords line), whichever sorted file the recipe went through.
TEST(ProgramRun, TitleRightAfterTheHeaderGivesATitleLineInEitherForm) {
  struct TitleFirstCase {
    const char* what;
    std::vector<std::string> capture;
    std::vector<std::string> records;  // MM2PLOUT with the CaseStyle (0, 0, 0)
  };
  const TitleFirstCase cases[] = {
      {"old form v6.15, with categories",
       {"------------- Recipe Extracted from Meal-Master (tm) v6.15 --------------------",
        "     Title: Apple Crumble", "Categories: Desserts Fruit", "     Yield: 6 servings", "",
        "      4 ea apples, sliced", Repeat('-', 47), "chatter"},
       {kBegin, "Title: Apple Crumble", "Keywords: desserts, fruit", "     Yield: 6 servings", "",
        "      4 ea apples, sliced", kEnd}},
      {"old form v6.14, without categories",
       {"------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------",
        "     Title: Pickled Beets", "     Yield: 8 servings", Repeat('-', 47), "chatter"},
       {kBegin, "Title: Pickled Beets", "     Yield: 8 servings", kEnd}},
      // The importable capture's repairs go by slot: the categories line of slot 3 gets five
      // blanks, the yield line of slot 4 loses its own.
      {"later MMMMM form, with categories",
       {"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: Lentil Soup",
        " Categories: Soups Vegetarian", "      Yield: 4 servings", "", "      1 c  dried lentils",
        "MMMMM", "chatter"},
       {kBegin, "Title: Lentil Soup", "Keywords: soups, vegetarian", "Yield: 4 servings", "",
        "      1 c  dried lentils", kEnd}},
      // Slot 5 then holds the first ingredient (or a blank line), which is stored as read, not as a
      // servings line.
      {"later MMMMM form, servings and no categories",
       {"MMMMM----- Recipe via Meal-Master (tm) v8.05", "Title: Lentil Soup", "Servings: 4", "",
        "1 c  lentils", "MMMMM", "chatter"},
       {kBegin, "Title: Lentil Soup", "     Servings: 4", "", "1 c  lentils", kEnd}},
      {"later MMMMM form, categories and the first ingredient in slot 5",
       {"MMMMM----- Recipe via Meal-Master (tm) v8.05", "      Title: Lentil Soup",
        " Categories: Soups", "   Servings: 4", "      1 c  dried lentils", "MMMMM", "chatter"},
       {kBegin, "Title: Lentil Soup", "Keywords: soups", "Servings: 4", "      1 c  dried lentils",
        kEnd}},
      {"later dashed form, without categories",
       {"---------- Recipe via Meal-Master (tm) v7.04", "      Title: Onion Soup", "", "-----",
        "chatter"},
       {kBegin, "Title: Onion Soup", "     ", kEnd}},
  };
  for (const TitleFirstCase& test : cases) {
    SCOPED_TRACE(test.what);
    ScratchDirectory directory;
    directory.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));
    directory.WriteFile("CAPTURE.TXT", CrLfLines(test.capture));

    const ProgramRun run = RunRecipesort(directory, kKeyboard);

    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 0) << run.standard_output;
    EXPECT_EQ(directory.ReadFile("MM2PLOUT"), CrLfLines(test.records));
  }
}

// Many old-form recipes end with the later form's end line of five hyphens. Such a recipe ends
// there, and the sorted file gets the form's usual end line in its place: MEALMAST and MM2PLOUT
// are those of the same capture with that end line, with LF line ends as with CR LF.
TEST(ProgramRun, AnOldFormRecipeEndingInFiveHyphensConvertsAsWithItsUsualEndLine) {
  const std::string header =
      "------------- Recipe Extracted from Meal-Master (tm) Database --------------";
  auto capture = [&header](const std::string& end_line) {
    return std::vector<std::string>{header,
                                    "",
                                    "     Title: Bean Soup",
                                    "Categories: Soups",
                                    "  Servings:  4",
                                    "",
                                    "      1 lb beans",
                                    "",
                                    "  Soak the beans overnight.",
                                    "",
                                    end_line,
                                    header,
                                    "",
                                    "     Title: Rice",
                                    "Categories: Sides",
                                    "  Servings:  2",
                                    "",
                                    "      1 c  rice",
                                    "",
                                    Repeat('-', 77),
                                    "chatter"};
  };
  auto run_on = [](const ScratchDirectory& directory, const std::string& text) {
    directory.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));
    directory.WriteFile("CAPTURE.TXT", text);
    const ProgramRun run = RunRecipesort(directory, kKeyboard);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_status, 0) << run.standard_output;
  };
  ScratchDirectory usual;
  run_on(usual, CrLfLines(capture(Repeat('-', 77))));
  const std::string records = usual.ReadFile("MM2PLOUT");
  EXPECT_EQ(records.find(kBegin), 0U);
  EXPECT_NE(records.find(kBegin, 1), std::string::npos) << "two records";
  EXPECT_NE(records.find("Title: Rice"), std::string::npos);
  for (const std::string end_line : {"-----", "-----  "}) {
    for (const bool line_feeds : {false, true}) {
      SCOPED_TRACE(end_line + (line_feeds ? ", LF" : ", CR LF"));
      std::string text = CrLfLines(capture(end_line));
      if (line_feeds) std::erase(text, '\r');
      ScratchDirectory directory;
      run_on(directory, text);
      EXPECT_EQ(directory.ReadFile("MEALMAST"), usual.ReadFile("MEALMAST"));
      EXPECT_EQ(directory.ReadFile("MM2PLOUT"), records);
    }
  }
}

// A settings file as an editor of another system saves it, with a byte order mark and an empty
// last line, is read as its three numbers: (1, 0, 1) gives titles in capitals and "Misc".
TEST(ProgramRun, ASettingsFileWithAByteOrderMarkAndAnEmptyLastLineIsRead) {
  ScratchDirectory directory;
  directory.WriteFile("DELP.CFG", "\xEF\xBB\xBF" + CrLfLines({"1", "0", "1", ""}));
  directory.WriteFile("CAPTURE.TXT", CrLfLines({"---Start", "simple soup", "1 qt water", "Boil.",
                                                "---End", "chatter"}));

  const ProgramRun run = RunRecipesort(directory, "CAPTURE.TXT\n\n\n");

  EXPECT_EQ(run.exit_status, 0) << run.standard_error;
  EXPECT_EQ(run.standard_error, "");
  EXPECT_EQ(directory.ReadFile("OT2PLOUT"),
            CrLfLines({kBegin, " ", "Title: SIMPLE SOUP", "Keywords: Misc", "1 qt water", "Boil.",
                       " ", kEnd}));
}

// A count of six digits on the summary and on the conversion screen: each count starts where a
// short one does and its label stands after it, neither covering the other.
TEST(ProgramRun, HundredThousandRecipesOfOneKindKeepCountsAndLabelsReadable) {
  constexpr int kRecipes = 100000;
  std::string capture;
  capture.reserve(kRecipes * 27);
  for (int recipe = 0; recipe < kRecipes; ++recipe)
    capture += "---Start\r\nSoup\r\nx\r\n---End\r\n";
  capture += "the last line is never examined\r\n";
  ScratchDirectory directory;
  directory.WriteFile("DELP.CFG", CrLfLines({"0", "0", "0"}));
  directory.WriteFile("CAPTURE.TXT", capture);

  const ProgramRun run = RunRecipesort(directory, kKeyboard);

  ASSERT_FALSE(run.timed_out);
  EXPECT_EQ(run.exit_status, 0);
  const std::vector<Snapshot> screens = SplitSnapshots(run.standard_output);
  ASSERT_EQ(screens.size(), 4U);
  const Snapshot& summary = screens[1];
  EXPECT_EQ(summary.At(3, 1, 13), " 100000 Other") << summary.Text();
  EXPECT_EQ(summary.At(6, 1, 13), " 0   Plattero") << summary.Text();
  const Snapshot& conversion = screens[2];
  EXPECT_EQ(conversion.At(13, 21, 32), " %100000 OTHER recipes converted") << conversion.Text();
  EXPECT_EQ(conversion.At(13, 61, 1), conversion.At(12, 61, 1));  // the frame's border stays
  EXPECT_EQ(conversion.At(5, 22, 33), "      CompuChef recipes converted");

  const std::string record =
      CrLfLines({kBegin, " ", "Title: Soup", "Keywords: misc", "x", " ", kEnd});
  std::string records;
  for (int recipe = 0; recipe < kRecipes; ++recipe) records += record;
  EXPECT_EQ(directory.ReadFile("OT2PLOUT"), records);
}

}  // namespace
}  // namespace recipesort::testing
