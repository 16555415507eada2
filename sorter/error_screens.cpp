// The eight error screens of the sorting pass as constant data, and the routine that draws one
// and ends the program.
#include "sorter/error_screens.h"

#include <array>
#include <string>

#include "common/frames.h"
#include "common/recipe_files.h"
#include "platform/ending.h"
#include "sorter/recipe_kinds.h"

namespace recipesort {
namespace {

constexpr std::string_view kRecipeStartsOn = "This recipe starts on line";
constexpr std::string_view kInYour = " in your";

constexpr int kErrorForeground = 14;
constexpr int kErrorBackground = 1;

// At a terminal the screen stays until a key is pressed. Row 24 is empty on every screen (the
// lowest box ends on row 23), and row 25 stays empty, so that a window of 24 rows shows it all.
constexpr std::string_view kLeavePrompt = "Press any key to leave";
constexpr int kLeavePromptRow = 24;
// The 22 characters of the prompt are centred: on a screen of 80 columns, (80 - 22) / 2 = 29
// blanks go before it, and the + 1 turns that count into column 30, as columns count from 1. The
// cast keeps the arithmetic signed.
constexpr int kLeavePromptColumn = (kScreenColumns - static_cast<int>(kLeavePrompt.size())) / 2 + 1;

// Row 18 is left out because the number line goes there; the other missing rows stay blank. The
// array size must equal the number of entries: too many do not compile, but too few leave entries
// with row 0 and an empty text, which the drawing loop would still visit. The widest text, on row
// 13, has 48 characters and so runs from column 16 to 63, inside the frame at 65.
constexpr std::array<ErrorScreenLine, 10> kCompuChefErrorLines = {{
    {5, "We have a problem with a CompChef Recipe."},
    {6, "-----------------------------------------"},
    {8, "There are three possibilites for this error:"},
    {10, "1)  The recipe is longer than 200 lines, or"},
    {12, "2)  The program failed to locate the correct"},
    {13, "    termination code, which is '    *** Recipe '"},
    {15, "3)  OR the complete recipe has an extra space"},
    {16, "    in COLUMN 1 of each line of the Recipe."},
    {19, "INPUT text file.  Use your text editor to fix"},
    {20, "the problem."},
}};

// The number line belongs in the middle of a sentence here: row 13 ends with "show up in the", row
// 14 is put together from the screen's before_number, the number and after_number, and row 15 goes
// on with "blank characters." A change to one of the three rows has to be read with the other two.
constexpr std::array<ErrorScreenLine, 7> kMealMasterColumnErrorLines = {{
    {8, "Found text in column 1 & 2 of MealMaster Recipe."},
    {9, "This recipe will not import into MealMaster!"},
    {10, "--------------------------------------------"},
    {12, "You must edit this recipe and correct the wordwrap"},
    {13, "problem that is causing characters to show up in the"},
    {15, "blank characters.  Use your text editor to correct"},
    {16, "the error in this MealMaster recipe."},
}};

// The text fills the box from row 3 to row 22, directly inside the frame on rows 2 and 23, so a
// further line can only take one of the blank rows between. Row 20 is the number line's.
constexpr std::array<ErrorScreenLine, 14> kMealMasterEndErrorLines = {{
    {3, "We have a problem with a MealMaster Recipe."},
    {4, "-------------------------------------------"},
    {6, "There are two possibilites for this error:"},
    {8, " 1)  The recipe is longer than 200 lines, or"},
    {10, " 2)  The program failed to locate the correct"},
    {11, "     termination code, which is a string of dashes"},
    {12, "     out to Column 78.  The first 3 characters need"},
    {13, "     not be dashes, they can be any characters."},
    {15, "Please read the .DOC file for the strict format"},
    {16, "requirements for Meal Master Recipes.  Additional"},
    {17, "editing will be required before being able to import"},
    {18, "these recipes into the MealMaster program."},
    {21, "INPUT text file.  Use your text editor to fix"},
    {22, "the problem."},
}};

// From row 7 down these entries equal those of kVittlesErrorLines, row for row, so a change of
// wording here usually belongs there too.
constexpr std::array<ErrorScreenLine, 11> kMrsErrorLines = {{
    {4, "We have a problem with an MRS: Recipe."},
    {5, "--------------------------------------"},
    {7, "There are two possibilites for this error:"},
    {9, "1)  The recipe is longer than 200 lines, or"},
    {11, "2)  The program failed to locate the correct"},
    {12, "    termination code, which is '--- '"},
    {14, "NOTE: Some EchoMail systems have Tear lines that"},
    {15, "DO NOT have a space after the third '-', you"},
    {16, "might have to enter a space to eliminate the error."},
    {19, "INPUT text file.  Use your text editor to fix"},
    {20, "the problem."},
}};

// Blanks at the front of a text are its indent, since the drawing loop starts each line at the
// same message_column.
constexpr std::array<ErrorScreenLine, 8> kOtherErrorLines = {{
    {6, "We seem have a problem with an OTHER Recipe."},
    {7, "--------------------------------------------"},
    {9, " There are two possibilites for this error:"},
    {11, " 1)  The recipe is longer than 200 lines, or"},
    {13, " 2)  The program failed to locate the correct"},
    {14, "     termination code, which is '---End'."},
    {17, "INPUT text file. Use your text editor to fix"},
    {18, "the problem."},
}};

constexpr std::array<ErrorScreenLine, 8> kPlatteroErrorLines = {{
    {6, "We have a problem with a Plattero Recipe."},
    {7, "-----------------------------------------"},
    {9, "There are two possibilites for this error:"},
    {11, "1)  The recipe is longer than 200 lines, or"},
    {13, "2)  The program failed to locate the correct"},
    {14, "    termination code, which is '-End'."},
    {17, "INPUT text file. Use your text editor to fix"},
    {18, "the problem."},
}};

constexpr std::array<ErrorScreenLine, 8> kStevensErrorLines = {{
    {6, "We have a problem with a STEVENS type Recipe."},
    {7, "---------------------------------------------"},
    {9, "There are two possibilites for this error:"},
    {11, "1)  The recipe is longer than 200 lines, or"},
    {13, "2)  The program failed to locate the correct"},
    {14, "termination code, which is '--- '."},
    {17, "INPUT text file.  Use your text editor to fix"},
    {18, "the problem."},
}};

constexpr std::array<ErrorScreenLine, 11> kVittlesErrorLines = {{
    {4, "We have a problem with a Vittles Recipe."},
    {5, "----------------------------------------"},
    {7, "There are two possibilites for this error:"},
    {9, "1)  The recipe is longer than 200 lines, or"},
    {11, "2)  The program failed to locate the correct"},
    {12, "    termination code, which is '--- '"},
    {14, "NOTE: Some EchoMail systems have Tear lines that"},
    {15, "DO NOT have a space after the third '-', you"},
    {16, "might have to enter a space to eliminate the error."},
    {19, "INPUT text file.  Use your text editor to fix"},
    {20, "the problem."},
}};

// The cursor is placed once and the three pieces follow one another from there, so after_number
// has to bring its own leading blank or comma.
void DrawNumberLine(Console& console, const ErrorScreen& screen, std::int64_t line_number) {
  console.MoveCursor(screen.number_row, screen.message_column);
  console.PrintText(screen.before_number);
  console.PrintInteger(line_number);
  console.PrintText(screen.after_number, true);
}

// The row under every screen's box (and under the prompt to leave) that names the capture at
// fault in a run of many: the end of a name too long for the row is kept, as it says the most.
void DrawCaptureRow(Console& console, std::string_view capture) {
  constexpr int kCaptureRow = 25;
  constexpr std::string_view kInCapture = "The line number is that of the capture ";
  constexpr std::string_view kCut = "...";
  // What is left for the name: with 80 columns, 80 - 1 - 39 = 40 characters. The last column stays
  // free, as writing in it can make a terminal wrap or scroll. The arithmetic is unsigned, so a
  // label longer than the row would wrap round to a huge room, and the room must also stay larger
  // than kCut.
  constexpr std::size_t kRoom = kScreenColumns - 1 - kInCapture.size();
  std::string text(kInCapture);
  // A name that fills the room exactly is kept whole. With a room of 40, a name of 50 characters
  // loses its first 13: the last 37 follow the three dots, which makes 40 again.
  if (capture.size() > kRoom) {
    text.append(kCut).append(capture.substr(capture.size() - (kRoom - kCut.size())));
  } else {
    text.append(capture);
  }
  console.MoveCursor(kCaptureRow, 1);
  console.PrintText(text, false);
}

}  // namespace

// The extern declaration in the header gives this constant external linkage; a const at namespace
// scope would otherwise be local to its source file. The spans and string views own nothing, so
// what they refer to must last as long as the program, as the constexpr tables and literals above
// do.
const ErrorScreen kCompuChefError = {
    .heading = "-=< ERROR IN COMPUCHEF RECIPE >=-",
    .heading_row = 2,  // on a row of its own above the box
    .heading_column = 21,
    .box_top = 3,
    .box_bottom = 22,
    .box_left = 12,
    .box_right = 65,
    .message_column = 16,
    .lines = kCompuChefErrorLines,
    .number_row = 18,
    .before_number = kRecipeStartsOn,
    .after_number = kInYour,
    .problem =
        "a CompuChef recipe is longer than 200 lines, has no '    *** Recipe ' end line, or has an "
        "extra blank in column 1",
};

// By its wording this screen wants the number of the very line that has text in columns 1 and 2,
// while the other seven want the line on which the recipe starts. The drawing code treats both
// alike, so the caller has to pass the right one.
const ErrorScreen kMealMasterColumnError = {
    .heading = "-=< ERROR FOUND IN A MEALMASTER RECIPE >=-",
    .heading_row = 4,
    .heading_column = 19,
    .box_top = 6,
    .box_bottom = 18,
    .box_left = 9,
    .box_right = 69,
    .message_column = 13,
    .lines = kMealMasterColumnErrorLines,
    .number_row = 14,
    .before_number = "first two characters of LINE",
    .after_number = ", these two must be",
    .problem = "a Meal-Master recipe has text in columns 1 and 2, where it must have blanks",
};

// The box with the lowest bottom edge, row 23: directly below come the prompt on row 24 and the
// capture's name on row 25, so it cannot grow downwards.
const ErrorScreen kMealMasterEndError = {
    .heading = "-=< ERROR FOUND IN MEALMASTER RECIPE >=-",
    .heading_row = 1,
    .heading_column = 20,
    .box_top = 2,
    .box_bottom = 23,
    .box_left = 10,
    .box_right = 68,
    .message_column = 13,
    .lines = kMealMasterEndErrorLines,
    .number_row = 20,
    .before_number = kRecipeStartsOn,
    .after_number = kInYour,
    .problem = "a Meal-Master recipe is longer than 200 lines or has no end line of dashes",
};

const ErrorScreen kMrsError = {
    .heading = "-=< ERROR IN MRS: TYPE RECIPE >=-",
    .heading_row = 1,
    .heading_column = 19,
    .box_top = 2,
    .box_bottom = 22,
    .box_left = 10,
    .box_right = 66,
    .message_column = 14,
    .lines = kMrsErrorLines,
    .number_row = 18,
    .before_number = kRecipeStartsOn,
    .after_number = kInYour,
    .problem = "an MRS recipe is longer than 200 lines or has no '--- ' end line",
};

// The heading is centred over the box: its 34 characters from column 23 end at column 56, which
// leaves 8 columns of the box, 15 to 64, on either side. A new heading text needs a new
// heading_column, as nothing computes it.
const ErrorScreen kOtherError = {
    .heading = "-=< ERROR IN OTHER TYPE RECIPE >=-",
    .heading_row = 2,
    .heading_column = 23,
    .box_top = 4,
    .box_bottom = 20,
    .box_left = 15,
    .box_right = 64,
    .message_column = 18,
    .lines = kOtherErrorLines,
    .number_row = 16,
    .before_number = kRecipeStartsOn,
    .after_number = kInYour,
    .problem = "an OTHER recipe is longer than 200 lines or has no '---End' line",
};

const ErrorScreen kPlatteroError = {
    .heading = "-=< ERROR IN PLATTERO RECIPE >=-",
    .heading_row = 3,
    .heading_column = 23,
    .box_top = 4,
    .box_bottom = 20,
    .box_left = 14,
    .box_right = 63,
    .message_column = 17,
    .lines = kPlatteroErrorLines,
    .number_row = 16,
    .before_number = kRecipeStartsOn,
    .after_number = kInYour,
    .problem = "a Plattero recipe is longer than 200 lines or has no '-End' line",
};

// The blank after the three dashes in .problem is part of the end line it describes, so it must
// survive any rewording.
const ErrorScreen kStevensError = {
    .heading = "-=< ERROR FOUND IN A STEVENS RECIPE >=-",
    .heading_row = 2,
    .heading_column = 19,
    .box_top = 4,
    .box_bottom = 20,
    .box_left = 14,
    .box_right = 64,
    .message_column = 17,
    .lines = kStevensErrorLines,
    .number_row = 16,
    .before_number = kRecipeStartsOn,
    .after_number = kInYour,
    .problem = "a Stevens recipe is longer than 200 lines or has no '--- ' end line",
};

// The box, the message column and the number row are the same as in kMrsError, to suit the nearly
// identical text.
const ErrorScreen kVittlesError = {
    .heading = "-=< ERROR FOUND IN VITTLES TYPE RECIPE >=-",
    .heading_row = 1,
    .heading_column = 18,
    .box_top = 2,
    .box_bottom = 22,
    .box_left = 10,
    .box_right = 66,
    .message_column = 14,
    .lines = kVittlesErrorLines,
    .number_row = 18,
    .before_number = kRecipeStartsOn,
    .after_number = kInYour,
    .problem = "a Vittles recipe is longer than 200 lines or has no '--- ' end line",
};
// Expects a cleared screen, since it clears nothing itself. An empty `capture` leaves out the row
// that names the capture. The colours it sets are not put back, so what the caller prints next,
// such as the prompt to leave, follows in them unless it sets others.
void DrawRecipeError(Console& console, const ErrorScreen& screen, std::int64_t line_number,
                     std::string_view capture) {
  console.SetColours(kErrorForeground, kErrorBackground);
  console.MoveCursor(screen.heading_row, screen.heading_column);
  console.PrintText(screen.heading, true);
  DrawFrame(console, screen.box_top, screen.box_bottom, screen.box_left, screen.box_right);
  bool number_drawn = false;
  for (const ErrorScreenLine& line : screen.lines) {
    // Puts the number line in its turn from top to bottom, which relies on the table being in
    // ascending order of rows. With number_row 16 and rows 14, 17 and 18, nothing happens at 14,
    // the number line is drawn just before 17, and the flag keeps it from being drawn again at 18.
    if (!number_drawn && line.row > screen.number_row) {
      DrawNumberLine(console, screen, line_number);
      number_drawn = true;
    }
    console.MoveCursor(line.row, screen.message_column);
    console.PrintText(line.text, true);
  }
  // Covers a screen whose number line lies below its last message line, where the loop never meets
  // a greater row. The eight screens here each have a later line.
  if (!number_drawn) DrawNumberLine(console, screen, line_number);
  if (!capture.empty()) DrawCaptureRow(console, capture);
}

// The screen is drawn before the alert sounds, so that it is seen meanwhile; a terminal then
// keeps it until a key is pressed. A signal on the way still leaves the plain-text message, and
// the sorted files as the error screen left them.
void ShowRecipeError(Console& console, const ErrorScreen& screen, std::int64_t line_number,
                     std::string_view capture) {
  // A reference, so that the two assignments below reach the console's own record; a copy would be
  // lost.
  RunOutcome& outcome = console.Outcome();
  // This text names the file on the input channel, the line and the screen's .problem; `capture`
  // is not part of it and goes to the drawn screen only.
  outcome.error =
      RecipeErrorText(console.Files().FileName(kInputChannel), line_number, screen.problem);
  outcome.error_ends_run = true;
  console.ClearScreen();
  DrawRecipeError(console, screen, line_number, capture);
  // The error screen ends the sorting pass: the sorted files take their places before its tone
  // and its key wait, so that a run stopped there leaves them as the error screen does.
  console.Files().CommitOutputs(kSortedFiles);
  SoundAlert(console);
  // Without a terminal there is nobody to press a key, so both the prompt and the wait are left
  // out and the program ends at once.
  if (console.Output().IsInteractive()) {
    console.MoveCursor(kLeavePromptRow, kLeavePromptColumn);
    console.PrintText(kLeavePrompt);
    console.WaitForKey();
  }
  // Reached with or without a terminal. The function is declared [[noreturn]], so control must not
  // come back from this call: returning to the caller would be undefined behaviour.
  console.EndProgram(kExitRecipeError);
}

}  // namespace recipesort
