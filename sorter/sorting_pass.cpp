// The sorting pass: start-up screen and prompt, the main loop that offers every line outside a
// recipe to header recognition and runs the capture it names, and the end-of-input summary.
#include "sorter/sorting_pass.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "common/recipe_files.h"
#include "common/settings.h"
#include "common/text.h"
#include "sorter/capture.h"
#include "sorter/error_screens.h"
#include "sorter/header_recognition.h"
#include "sorter/listing.h"
#include "sorter/meal_master_capture.h"
#include "sorter/plattero_capture.h"
#include "sorter/progress.h"
#include "sorter/set_aside.h"
#include "sorter/sorting_state.h"

namespace recipesort {
namespace {

constexpr std::string_view kInputFilePrompt = "What is the name of the Input File? =*---> ";
constexpr std::string_view kEndOfInputText = "  E.O.F. at Line ";
constexpr std::string_view kPressAnyKey = "Press ANY key to begin conversion to Plattero";
constexpr std::string_view kLineFeedNote =
    "Note: this file's lines end in LF alone, and were read that way.";
constexpr int kLineFeedNoteRow = 24;
constexpr std::string_view kSetAsideText = "Recipes set aside in REJECTS, to mend and run again:";
constexpr int kSetAsideRow = 25;
constexpr int kLabelColumn = 6;
constexpr std::string_view kClosingLine = "\r";

void StartScreen(Console& console) {
  console.ClearScreen();
  console.SetCursorShape(true, 0, 7);
  console.SetColours(kStartColour, kSortingBackground);
  console.ClearScreen();
}

// The capture's name: the one given on the command line, or else the one typed after the
// listing.
std::string AskForInputFile(Console& console, const std::optional<std::string>& given_name) {
  if (!given_name) ListDirectory(console);
  console.SetCursorShape(true, 7, 7);
  std::string name = given_name ? *given_name : console.ReadTextItem(kInputFilePrompt);
  console.ClearScreen();
  return name;
}

// Opens the input and creates the sorted files. Every file that either pass writes is checked
// first: an input that is one of them, or an output name that is a symbolic link, stops the run
// before any file is created or emptied; with --keep-going, REJECTS too. REJECTS of an earlier
// run is removed then: only a run that sets a recipe aside leaves one.
void OpenFiles(Console& console, std::string_view input_name, bool keep_going) {
  ChannelTable& files = console.Files();
  files.OpenForReading(kInputChannel, input_name, LineEnds::kFirstLineEndDecides);
  for (const SortBin& bin : kSortBins) files.CheckOutputName(kInputChannel, bin.name);
  for (const std::string_view converted : kConvertedFiles) {
    files.CheckOutputName(kInputChannel, converted);
  }
  if (keep_going) {
    files.CheckOutputName(kInputChannel, kRejectsFile);
    files.RemoveFile(kRejectsFile);
  }
  for (const SortBin& bin : kSortBins) files.OpenForWriting(bin.channel, bin.name);
}

void ShowLabels(Console& console) {
  for (const RecipeKind kind : kAllRecipeKinds) {
    const RecipeKindInfo& info = KindInfo(kind);
    console.MoveCursor(info.first_row, kLabelColumn);
    console.PrintText(info.label, true);
  }
}

// Runs the capture that the header `line` names, with `pass.line` holding the line it starts
// with; gives the kind of recipe it gathered. A header line read only in part is the recipe's
// own: it is read whole first.
RecipeKind RunCapture(SortingPass& pass, const HeaderMatch& match, std::string_view line) {
  const bool begins_with_line = BeginsWithTestedLine(match, line);
  pass.line.assign(match.line);
  TakeRestOfHeaderLine(pass, begins_with_line);
  pass.line.append(match.continued);
  if (match.outcome == HeaderOutcome::kShiftedCompuChef) {
    StopAtFault(pass, kCompuChefError, pass.input_line_no,
                {RecipeKind::kCompChef, FaultCause::kShiftedHeader, pass.input_line_no});
    return RecipeKind::kCompChef;
  }
  switch (match.outcome) {
    case HeaderOutcome::kPlattero:
      CapturePlatteroRecipe(pass);
      return RecipeKind::kPlattero;
    case HeaderOutcome::kCompuChef:
      CaptureRecipe(pass, RecipeKind::kCompChef);
      return RecipeKind::kCompChef;
    case HeaderOutcome::kMrs:
      CaptureRecipe(pass, RecipeKind::kMrsMast);
      return RecipeKind::kMrsMast;
    case HeaderOutcome::kVittles:
      CaptureRecipe(pass, RecipeKind::kVittles);
      return RecipeKind::kVittles;
    case HeaderOutcome::kOther:
      CaptureRecipe(pass, RecipeKind::kOther);
      return RecipeKind::kOther;
    case HeaderOutcome::kStevens:
      CaptureRecipe(pass, RecipeKind::kStevens);
      return RecipeKind::kStevens;
    case HeaderOutcome::kExtractedMealMaster:
      CaptureExtractedMealMaster(pass, match.variant);
      return RecipeKind::kMealMast;
    case HeaderOutcome::kImportableMealMaster:
      CaptureImportableMealMaster(pass);
      return RecipeKind::kMealMast;
    case HeaderOutcome::kDrop:
    case HeaderOutcome::kShiftedCompuChef:
      break;
  }
  return RecipeKind::kOther;  // not reached: a dropped line runs no capture
}

// Most lines start no recipe and are dropped, so they are only looked at, not copied, and only
// as far as the header tests look: a line of any length outside a recipe costs no memory of its
// length. A header's line reaches the capture through the match. A recipe's lines as read are
// kept from its header on, for setting it aside.
void SortInput(SortingPass& pass) {
  for (;;) {
    pass.lines_as_read.Start(pass.input_line_no + 1);
    const LineOrEnd line = ReadInputLineView(pass, kHeaderTestColumns);
    if (!line) return;
    const HeaderMatch match = RecogniseHeader(*line);
    if (match.outcome == HeaderOutcome::kDrop) continue;
    const RecipeKind kind = RunCapture(pass, match, *line);
    // With --keep-going a recipe that the end of the input cuts off is set aside as well.
    if (pass.keep_going && pass.input_ended && !pass.fault) {
      pass.fault = RecipeFault{kind, FaultCause::kUnfinished, pass.input_line_no};
    }
    if (pass.fault) SetAsideRecipe(pass);
  }
}

// A capture whose lines end in LF alone was read with LF line ends: say so below the key
// prompt, so that nobody converts it first. No line end after it: one on row 24 would scroll.
void ShowLineFeedNote(Console& console) {
  if (!console.Files().ReadsLineFeedEnds(kInputChannel)) return;
  console.MoveCursor(kLineFeedNoteRow, 1);
  console.PrintText(kLineFeedNote, false);
}

// The one row that nothing else uses: how many recipes went to REJECTS.
void ShowRecipesSetAside(SortingPass& pass) {
  if (pass.recipes_set_aside == 0) return;
  pass.console.MoveCursor(kSetAsideRow, 1);
  pass.console.PrintText(kSetAsideText, false);
  pass.console.PrintInteger(pass.recipes_set_aside, false);
}

// A count too wide for the columns before its label moves the label to its right, in the
// label's own colours, so that neither covers the other. The label's trailing blanks are not
// printed again, so that they blank no progress block.
void ShowKindCount(Console& console, RecipeKind kind, std::int64_t count) {
  const RecipeKindInfo& info = KindInfo(kind);
  console.MoveCursor(info.first_row, 1);
  console.PrintInteger(count, true);
  const int label_column = SummaryLabelColumn(count);
  if (label_column == kLabelColumn) return;
  const int foreground = console.ScreenModel().Foreground();
  const int background = console.ScreenModel().Background();
  console.SetColours(kStartColour, kSortingBackground);
  console.MoveCursor(info.first_row, label_column);
  console.PrintText(TrimTrailingBlanks(info.label), false);
  console.SetColours(foreground, background);
}

void ShowSummary(SortingPass& pass) {
  Console& console = pass.console;
  console.MoveCursor(2, 25);
  console.PrintText(kEndOfInputText);
  console.PrintInteger(pass.input_line_no, true);
  for (const RecipeKind kind : kAllRecipeKinds) {
    ShowKindCount(console, kind, RecipesSorted(pass, kind));
  }
  for (const SortBin& bin : kSortBins) console.Files().WriteLine(bin.channel, kClosingLine);
  for (std::size_t bin = 0; bin < kSortBins.size(); ++bin) {
    NoteFileWritten(console.Outcome(), kSortBins[bin].name, pass.recipes_in_bin[bin], "recipe");
  }
  if (pass.recipes_set_aside > 0) {
    NoteFileWritten(console.Outcome(), kRejectsFile, pass.recipes_set_aside, "recipe");
    console.Outcome().error = SetAsideText(pass.recipes_set_aside, kRejectsFile);
  }
  console.MoveCursor(23, 17);
  console.PrintText(kPressAnyKey, true);
  ShowLineFeedNote(console);
  ShowRecipesSetAside(pass);
  console.WaitForKey();
}

}  // namespace

int SummaryLabelColumn(std::int64_t count) {
  // The free form: a blank, the digits and a blank.
  const int count_width = static_cast<int>(std::to_string(count).size()) + 2;
  return std::max(kLabelColumn, 1 + count_width);
}

SortingOutcome RunSortingPass(Console& console, const SortingOptions& options) {
  StartScreen(console);
  SortingPass pass(console);
  pass.keep_going = options.keep_going;
  const std::string input_name = AskForInputFile(console, options.capture_name);
  OpenFiles(console, input_name, options.keep_going);
  ShowLabels(console);
  pass.case_style = ReadSettings(console.Files());
  SortInput(pass);
  ShowSummary(pass);
  return SortingOutcome{pass.recipes_set_aside};
}

}  // namespace recipesort
