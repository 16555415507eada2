// The eight error screens: their data fits their boxes, and each is drawn exactly where it
// belongs, compared with a golden rendering of the whole screen.
#include "sorter/error_screens.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "platform/ending.h"
#include "platform/signals.h"
#include "tests/support/fake_device.h"

namespace recipesort {
namespace {

// Checks the recipe error screens in three ways: as layout data, as drawn screens and as endings
// of a run. The data tests walk this table and compare positions without drawing, apart from the
// one that looks at the two bottom rows. The drawing tests put a screen through DrawRecipeError on
// a Console over a fake device and read the result back from ScreenModel. The ending tests call
// ShowRecipeError, catch the ProgramEnd it throws, and compare its status with what the device and
// the console's outcome recorded. Each pass builds its own device and console, but a pending
// signal outlives them and has to be cleared by hand.
const ErrorScreen* const kAllScreens[] = {
    &kCompuChefError, &kMealMasterColumnError, &kMealMasterEndError, &kMrsError,
    &kOtherError,     &kPlatteroError,         &kStevensError,       &kVittlesError,
};

// Works on the numbers in the screen data alone, so a text that would run over a frame is reported
// by its own wording, not as a row of differing characters in the golden comparison.
TEST(ErrorScreenDataTest, TextsStandInsideTheirBoxes) {
  for (const ErrorScreen* screen : kAllScreens) {
    SCOPED_TRACE(std::string(screen->heading));
    // Strictly above: a heading on the row of the top edge would share that row with the frame. In
    // the Vittles golden the heading is on row 1 and the frame starts on row 2.
    EXPECT_LT(screen->heading_row, screen->box_top);
    // The last column is start plus length minus one. The Vittles heading starts in column 18 and
    // has 42 characters, so it ends in column 59. The cast keeps the sum in int, as size() is
    // unsigned.
    EXPECT_LE(screen->heading_column + static_cast<int>(screen->heading.size()) - 1, 80);
    // Starting from the top edge makes the first comparison demand that the first text lies below
    // the frame. After that each text must lie below the one before, so two entries with the same
    // row fail as well.
    int previous_row = screen->box_top;
    for (const ErrorScreenLine& line : screen->lines) {
      EXPECT_GT(line.row, previous_row) << line.text;
      // The row with the line number is kept apart from the fixed texts, because its wording
      // depends on the number passed in. A fixed text on the same row would collide with it.
      EXPECT_NE(line.row, screen->number_row) << line.text;
      EXPECT_LT(line.row, screen->box_bottom) << line.text;
      // The last character must stay left of the right edge, not on it. In the Vittles golden the
      // longest text has 51 characters and runs from column 14 to 64, while the edge stands in
      // column 66.
      EXPECT_LT(screen->message_column + static_cast<int>(line.text.size()) - 1, screen->box_right)
          << line.text;
      previous_row = line.row;
    }
    // The number row is not an entry of lines, so the loop above has not checked it against the
    // two edges.
    EXPECT_GT(screen->number_row, screen->box_top);
    EXPECT_LT(screen->number_row, screen->box_bottom);
  }
}

// Finds the rules by content, not by a mark in the data, so a changed sentence whose rule was left
// at its old length fails here. The line above means the previous entry in lines, whatever its
// row.
TEST(ErrorScreenDataTest, EachDashedRuleIsAsLongAsTheLineAbove) {
  for (const ErrorScreen* screen : kAllScreens) {
    // Starts at 1 because entry 0 has no entry above it to be measured against.
    for (std::size_t i = 1; i < screen->lines.size(); ++i) {
      const std::string_view text = screen->lines[i].text;
      // A text with no character other than a hyphen counts as a rule. An empty text would count
      // too and be held to the length of its neighbour. In the Vittles screen both the sentence
      // and its rule have 40 characters.
      if (text.find_first_not_of('-') != std::string_view::npos) continue;
      EXPECT_EQ(text.size(), screen->lines[i - 1].text.size()) << screen->heading;
    }
  }
}

// One screen, the line number to draw in it, and the expected picture. The numbers in the table
// run from one digit (5) to five (40123), which shows that the words after the number move along
// with its length.
struct GoldenCase {
  const ErrorScreen* screen;
  std::int64_t line_number;
  const char* rows;  // rows 1 to 25, trailing blanks removed
};

// The raw strings are compared byte for byte, so blanks inside them count. Where a newline follows
// the opening parenthesis, row 1 is empty; where the heading follows it directly, the heading is
// row 1. The newline before the closing parenthesis makes row 25 the empty text after it. When
// rows are added or removed, 24 newlines must remain.
const GoldenCase kGoldenScreens[] = {
    {&kCompuChefError, 812,
     R"(
                    -=< ERROR IN COMPUCHEF RECIPE >=-
           ┌────────────────────────────────────────────────────┐
           │                                                    │
           │   We have a problem with a CompChef Recipe.        │
           │   -----------------------------------------        │
           │                                                    │
           │   There are three possibilites for this error:     │
           │                                                    │
           │   1)  The recipe is longer than 200 lines, or      │
           │                                                    │
           │   2)  The program failed to locate the correct     │
           │       termination code, which is '    *** Recipe ' │
           │                                                    │
           │   3)  OR the complete recipe has an extra space    │
           │       in COLUMN 1 of each line of the Recipe.      │
           │                                                    │
           │   This recipe starts on line 812  in your          │
           │   INPUT text file.  Use your text editor to fix    │
           │   the problem.                                     │
           │                                                    │
           └────────────────────────────────────────────────────┘


)"},
    {&kMealMasterColumnError, 1234,
     R"(


                  -=< ERROR FOUND IN A MEALMASTER RECIPE >=-

        ┌───────────────────────────────────────────────────────────┐
        │                                                           │
        │   Found text in column 1 & 2 of MealMaster Recipe.        │
        │   This recipe will not import into MealMaster!            │
        │   --------------------------------------------            │
        │                                                           │
        │   You must edit this recipe and correct the wordwrap      │
        │   problem that is causing characters to show up in the    │
        │   first two characters of LINE 1234 , these two must be   │
        │   blank characters.  Use your text editor to correct      │
        │   the error in this MealMaster recipe.                    │
        │                                                           │
        └───────────────────────────────────────────────────────────┘






)"},
    {&kMealMasterEndError, 40123,
     R"(                   -=< ERROR FOUND IN MEALMASTER RECIPE >=-
         ┌─────────────────────────────────────────────────────────┐
         │  We have a problem with a MealMaster Recipe.            │
         │  -------------------------------------------            │
         │                                                         │
         │  There are two possibilites for this error:             │
         │                                                         │
         │   1)  The recipe is longer than 200 lines, or           │
         │                                                         │
         │   2)  The program failed to locate the correct          │
         │       termination code, which is a string of dashes     │
         │       out to Column 78.  The first 3 characters need    │
         │       not be dashes, they can be any characters.        │
         │                                                         │
         │  Please read the .DOC file for the strict format        │
         │  requirements for Meal Master Recipes.  Additional      │
         │  editing will be required before being able to import   │
         │  these recipes into the MealMaster program.             │
         │                                                         │
         │  This recipe starts on line 40123  in your              │
         │  INPUT text file.  Use your text editor to fix          │
         │  the problem.                                           │
         └─────────────────────────────────────────────────────────┘

)"},
    {&kMrsError, 5,
     R"(                  -=< ERROR IN MRS: TYPE RECIPE >=-
         ┌───────────────────────────────────────────────────────┐
         │                                                       │
         │   We have a problem with an MRS: Recipe.              │
         │   --------------------------------------              │
         │                                                       │
         │   There are two possibilites for this error:          │
         │                                                       │
         │   1)  The recipe is longer than 200 lines, or         │
         │                                                       │
         │   2)  The program failed to locate the correct        │
         │       termination code, which is '--- '               │
         │                                                       │
         │   NOTE: Some EchoMail systems have Tear lines that    │
         │   DO NOT have a space after the third '-', you        │
         │   might have to enter a space to eliminate the error. │
         │                                                       │
         │   This recipe starts on line 5  in your               │
         │   INPUT text file.  Use your text editor to fix       │
         │   the problem.                                        │
         │                                                       │
         └───────────────────────────────────────────────────────┘


)"},
    {&kOtherError, 99,
     R"(
                      -=< ERROR IN OTHER TYPE RECIPE >=-

              ┌────────────────────────────────────────────────┐
              │                                                │
              │  We seem have a problem with an OTHER Recipe.  │
              │  --------------------------------------------  │
              │                                                │
              │   There are two possibilites for this error:   │
              │                                                │
              │   1)  The recipe is longer than 200 lines, or  │
              │                                                │
              │   2)  The program failed to locate the correct │
              │       termination code, which is '---End'.     │
              │                                                │
              │  This recipe starts on line 99  in your        │
              │  INPUT text file. Use your text editor to fix  │
              │  the problem.                                  │
              │                                                │
              └────────────────────────────────────────────────┘




)"},
    {&kPlatteroError, 7,
     R"(

                      -=< ERROR IN PLATTERO RECIPE >=-
             ┌────────────────────────────────────────────────┐
             │                                                │
             │  We have a problem with a Plattero Recipe.     │
             │  -----------------------------------------     │
             │                                                │
             │  There are two possibilites for this error:    │
             │                                                │
             │  1)  The recipe is longer than 200 lines, or   │
             │                                                │
             │  2)  The program failed to locate the correct  │
             │      termination code, which is '-End'.        │
             │                                                │
             │  This recipe starts on line 7  in your         │
             │  INPUT text file. Use your text editor to fix  │
             │  the problem.                                  │
             │                                                │
             └────────────────────────────────────────────────┘




)"},
    {&kStevensError, 300,
     R"(
                  -=< ERROR FOUND IN A STEVENS RECIPE >=-

             ┌─────────────────────────────────────────────────┐
             │                                                 │
             │  We have a problem with a STEVENS type Recipe.  │
             │  ---------------------------------------------  │
             │                                                 │
             │  There are two possibilites for this error:     │
             │                                                 │
             │  1)  The recipe is longer than 200 lines, or    │
             │                                                 │
             │  2)  The program failed to locate the correct   │
             │  termination code, which is '--- '.             │
             │                                                 │
             │  This recipe starts on line 300  in your        │
             │  INPUT text file.  Use your text editor to fix  │
             │  the problem.                                   │
             │                                                 │
             └─────────────────────────────────────────────────┘




)"},
    {&kVittlesError, 57,
     R"(                 -=< ERROR FOUND IN VITTLES TYPE RECIPE >=-
         ┌───────────────────────────────────────────────────────┐
         │                                                       │
         │   We have a problem with a Vittles Recipe.            │
         │   ----------------------------------------            │
         │                                                       │
         │   There are two possibilites for this error:          │
         │                                                       │
         │   1)  The recipe is longer than 200 lines, or         │
         │                                                       │
         │   2)  The program failed to locate the correct        │
         │       termination code, which is '--- '               │
         │                                                       │
         │   NOTE: Some EchoMail systems have Tear lines that    │
         │   DO NOT have a space after the third '-', you        │
         │   might have to enter a space to eliminate the error. │
         │                                                       │
         │   This recipe starts on line 57  in your              │
         │   INPUT text file.  Use your text editor to fix       │
         │   the problem.                                        │
         │                                                       │
         └───────────────────────────────────────────────────────┘


)"},
};

// Splits at each newline and keeps empty pieces, so a text with n newlines gives n + 1 rows:
// "a\n\nb" becomes "a", "" and "b". The empty rows matter, since a row's place in the vector is
// its place on the screen.
std::vector<std::string> GoldenRows(std::string_view text) {
  std::vector<std::string> rows;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find('\n', start);
    // For the last row end is npos and end - start is a huge count, which substr cuts down to what
    // is left of the text. The row is therefore stored before the test for npos leaves the loop.
    rows.emplace_back(text.substr(start, end - start));
    if (end == std::string_view::npos) break;
    // After a final newline start equals the length of the text. substr accepts that position and
    // gives an empty string, which becomes the last row.
    start = end + 1;
  }
  return rows;
}

// Compares characters and positions over the whole screen, so stray output outside the box fails
// too. Colours are left to the next test, as RowText carries none.
TEST(ErrorScreenDrawingTest, MatchesGoldenScreens) {
  for (const GoldenCase& golden : kGoldenScreens) {
    SCOPED_TRACE(std::string(golden.screen->heading));
    testing::FakeDevice device;
    Console console(device);
    console.SetColours(15, 1);
    console.ClearScreen();
    DrawRecipeError(console, *golden.screen, golden.line_number);
    const std::vector<std::string> rows = GoldenRows(golden.rows);
    // Has to be an ASSERT: the loop below indexes rows up to kScreenRows - 1, and a golden text
    // with too few newlines would make it read past the end of the vector.
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kScreenRows));
    for (int row = 1; row <= kScreenRows; ++row) {
      // Screen rows count from 1 and the vector from 0, hence the minus one.
      EXPECT_EQ(console.ScreenModel().RowText(row), rows[static_cast<std::size_t>(row - 1)])
          << "row " << row;
    }
  }
}

// The golden comparison sees text without attributes, so this test samples single cells for their
// colours and then looks at where the cursor was left.
TEST(ErrorScreenDrawingTest, YellowOnBlueWithTheCursorBelowTheLastLine) {
  testing::FakeDevice device;
  Console console(device);
  // The foreground is set to 11 on purpose, different from the 14 expected below. The checks can
  // pass only if the drawing sets its own foreground and does not inherit the caller's.
  console.SetColours(11, 1);
  console.ClearScreen();
  DrawRecipeError(console, kVittlesError, 57);
  const Screen& screen = console.ScreenModel();
  // The cells are the heading's first character, the top left corner of the frame, the start of
  // the number sentence, the last digit of 57, and the screen's bottom right corner outside the
  // box. The sentence starts in column 14 with 27 characters before the number, so the digits
  // stand in columns 41 and 42.
  for (const auto& [row, column] : {std::pair{1, 18}, std::pair{2, 10}, std::pair{18, 14},
                                    std::pair{18, 42}, std::pair{25, 80}}) {
    EXPECT_EQ(screen.At(row, column).background, 1) << row << "," << column;
  }
  EXPECT_EQ(screen.At(1, 18).foreground, 14);
  EXPECT_EQ(screen.At(2, 10).foreground, 14);
  EXPECT_EQ(screen.At(18, 42).foreground, 14);
  // The last text, "the problem.", is on row 20, so the cursor rests on row 21. That is still
  // above the bottom edge on row 22.
  EXPECT_EQ(screen.CursorRow(), 21);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// Row 24 is where a terminal asks for the key that leaves: it must be empty on every screen, and
// row 25 stays empty, so that a window of 24 rows shows the whole screen.
TEST(ErrorScreenDataTest, RowsTwentyFourAndTwentyFiveAreEmptyOnEveryScreen) {
  // Draws each screen for real, so frame and texts are both covered. The tightest one is
  // kMealMasterEndError, whose bottom edge stands on row 23 in its golden; a box one row longer
  // would take the row of the prompt.
  for (const ErrorScreen* screen : kAllScreens) {
    SCOPED_TRACE(std::string(screen->heading));
    testing::FakeDevice device;
    Console console(device);
    console.SetColours(15, 1);
    console.ClearScreen();
    DrawRecipeError(console, *screen, 12345);
    EXPECT_EQ(console.ScreenModel().RowText(24), "");
    EXPECT_EQ(console.ScreenModel().RowText(25), "");
  }
}

// At a terminal the screen is drawn before the alert sounds, then waits for a key under "Press
// any key to leave"; in a transcript nothing waits and the screen is as it always was.
TEST(ShowRecipeErrorTest, DrawnBeforeTheAlertAndKeptUntilAKeyAtATerminal) {
  for (const bool interactive : {true, false}) {
    SCOPED_TRACE(interactive ? "terminal" : "transcript");
    testing::FakeDevice device;
    device.interactive = interactive;
    Console console(device);
    console.SetColours(15, 1);
    console.ClearScreen();
    // ShowRecipeError is expected to end by throwing. If it returned instead, status would stay at
    // -1 and the comparison with kExitRecipeError would fail.
    int status = -1;
    try {
      ShowRecipeError(console, kOtherError, 57);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    EXPECT_EQ(status, kExitRecipeError);
    // The screen as the device kept it at the alert must already hold the heading and the finished
    // number sentence, but not the prompt yet. This fixes the order: draw, sound, then prompt and
    // wait.
    EXPECT_NE(device.screen_at_tones.find("-=< ERROR IN OTHER TYPE RECIPE >=-"), std::string::npos);
    EXPECT_NE(device.screen_at_tones.find("This recipe starts on line 57  in your"),
              std::string::npos);
    EXPECT_EQ(device.screen_at_tones.find("Press any key"), std::string::npos);
    const Screen& screen = console.ScreenModel();
    EXPECT_EQ(device.key_waits, interactive ? 1 : 0);
    // The prompt is centred in 80 columns: it has 22 characters, and (80 - 22) / 2 gives the 29
    // blanks before it.
    EXPECT_EQ(screen.RowText(24),
              interactive ? std::string(29, ' ') + "Press any key to leave" : "");
    // No input is open here: the message names no file before the line.
    EXPECT_EQ(console.Outcome().error.find(
                  ":57: an OTHER recipe is longer than 200 lines or has no '---End' line\n"),
              std::string_view("recipesort: ").size())
        << console.Outcome().error;
  }
}

// A signal during the alert or the key wait ends the run as that signal, and the plain-text
// message still names the line.
TEST(ShowRecipeErrorTest, ASignalDuringTheAlertOrTheWaitKeepsTheMessage) {
  // The two moments at which a signal can arrive. The text only labels the trace; the flag chooses
  // which of the device's two signal fields is set and how many key waits are expected.
  struct SignalCase {
    const char* when;
    bool during_tones;
  };
  for (const SignalCase& test : {SignalCase{"tones", true}, SignalCase{"key wait", false}}) {
    SCOPED_TRACE(test.when);
    testing::FakeDevice device;
    // Both cases run as a terminal, since a transcript has no key wait in which the second signal
    // could arrive.
    device.interactive = true;
    (test.during_tones ? device.signal_during_tones : device.signal_during_key_wait) = SIGINT;
    device.signal_at_key_wait = test.during_tones ? 0 : 1;
    Console console(device);
    int status = -1;
    try {
      ShowRecipeError(console, kVittlesError, 57);
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    // The pending signal belongs to the process, not to this device or console. Left set, it would
    // carry over into the next pass of the loop and into later tests.
    ClearPendingSignal();
    // 130 is 128 + 2, the usual shell status for a run ended by SIGINT, whose number is 2. It
    // replaces the recipe error status that the same call gives without a signal.
    EXPECT_EQ(status, 130);
    // A signal during the alert must end the run before the prompt's wait begins, hence no wait at
    // all in that case. In the other case the wait has started and is counted.
    EXPECT_EQ(device.key_waits, test.during_tones ? 0 : 1);
    const std::string& error = console.Outcome().error;
    // Position 0 means that the recipe message comes first in the error text. The signal's message
    // follows on a line of its own, which the newline in the search below makes sure of.
    EXPECT_EQ(error.find("recipesort: :57: a Vittles recipe is longer than 200 lines"), 0U)
        << error;
    EXPECT_NE(error.find("\nrecipesort: ended by SIGINT"), std::string::npos) << error;
  }
}

TEST(ShowRecipeErrorTest, SoundsTheAlertAndEndsWithStatusOne) {
  testing::FakeDevice device;
  Console console(device);
  console.SetColours(13, 1);
  console.ClearScreen();
  // Leaves text on the screen as if sorting were under way, so that the end of the test can tell
  // whether it was cleared.
  console.MoveCursor(21, 6);
  console.PrintText("Vittles ");
  int status = -1;
  try {
    // This screen suits the check for clearing: its box ends on row 18, so the box cannot cover
    // the text on row 21. Only a clear can remove it.
    ShowRecipeError(console, kMealMasterColumnError, 1234);
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  EXPECT_EQ(status, kExitRecipeError);
  // An ASSERT because front() on an empty vector is undefined; the test must stop here if no tone
  // was recorded.
  ASSERT_EQ(device.tones.size(), 101U);
  EXPECT_EQ(device.tones.front().frequency_hz, 2000);
  EXPECT_EQ(device.key_waits, 0);
  const Screen& screen = console.ScreenModel();
  // The alert cleared the sorting screen in blue before the box was drawn.
  EXPECT_EQ(screen.RowText(21), "");
  // The cell that held the "V" must have the blue background as well, so the clear used the
  // screen's colour and did not just blank the characters.
  EXPECT_EQ(screen.At(21, 6).background, 1);
  EXPECT_NE(screen.RowText(14).find("first two characters of LINE 1234 , these two must be"),
            std::string::npos);
}

}  // namespace
}  // namespace recipesort
