// The sorting pass: start-up screen and prompt, the main loop that offers every line outside a
// recipe to header recognition and runs the capture it names, and the end-of-input summary.
#include "sorter/sorting_pass.h"

#include <optional>
#include <string>
#include <string_view>

#include "common/recipe_files.h"
#include "common/settings.h"
#include "sorter/capture.h"
#include "sorter/error_screens.h"
#include "sorter/header_recognition.h"
#include "sorter/listing.h"
#include "sorter/meal_master_capture.h"
#include "sorter/plattero_capture.h"
#include "sorter/progress.h"
#include "sorter/sorting_state.h"

namespace recipesort {
namespace {

constexpr std::string_view kInputFilePrompt = "What is the name of the Input File? =*---> ";
constexpr std::string_view kEndOfInputText = "  E.O.F. at Line ";
constexpr std::string_view kPressAnyKey = "Press ANY key to begin conversion to Plattero";
constexpr std::string_view kLineFeedNote =
    "Note: this file's lines end in LF alone, and were read that way.";
constexpr int kLineFeedNoteRow = 24;
constexpr int kLabelColumn = 6;
constexpr std::string_view kClosingLine = "\r";

void StartScreen(Console& console) {
  console.ClearScreen();
  console.SetCursorShape(true, 0, 7);
  console.SetColours(kStartColour, kSortingBackground);
  console.ClearScreen();
}

std::string AskForInputFile(Console& console) {
  ListDirectory(console);
  console.SetCursorShape(true, 7, 7);
  std::string name = console.ReadTextItem(kInputFilePrompt);
  console.ClearScreen();
  return name;
}

// Opens the input and creates the sorted files. Every file that either pass writes is checked
// first: an input that is one of them, or an output name that is a symbolic link, stops the run
// before any file is created or emptied.
void OpenFiles(Console& console, std::string_view input_name) {
  ChannelTable& files = console.Files();
  files.OpenForReading(kInputChannel, input_name, LineEnds::kFirstLineEndDecides);
  for (const SortBin& bin : kSortBins) files.CheckOutputName(kInputChannel, bin.name);
  for (const std::string_view converted : kConvertedFiles) {
    files.CheckOutputName(kInputChannel, converted);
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

// Runs the capture that a header names, with `pass.line` holding the line it starts with.
void RunCapture(SortingPass& pass, const HeaderMatch& match) {
  if (match.outcome == HeaderOutcome::kShiftedCompuChef) {
    ShowRecipeError(pass.console, kCompuChefError, pass.input_line_no);
  }
  pass.line.assign(match.line).append(match.continued);
  switch (match.outcome) {
    case HeaderOutcome::kPlattero:
      CapturePlatteroRecipe(pass);
      break;
    case HeaderOutcome::kCompuChef:
      CaptureRecipe(pass, RecipeKind::kCompChef);
      break;
    case HeaderOutcome::kMrs:
      CaptureRecipe(pass, RecipeKind::kMrsMast);
      break;
    case HeaderOutcome::kVittles:
      CaptureRecipe(pass, RecipeKind::kVittles);
      break;
    case HeaderOutcome::kOther:
      CaptureRecipe(pass, RecipeKind::kOther);
      break;
    case HeaderOutcome::kStevens:
      CaptureRecipe(pass, RecipeKind::kStevens);
      break;
    case HeaderOutcome::kExtractedMealMaster:
      pass.meal_master_variant = match.variant;
      CaptureExtractedMealMaster(pass, match.variant);
      break;
    case HeaderOutcome::kImportableMealMaster:
      CaptureImportableMealMaster(pass);
      break;
    case HeaderOutcome::kDrop:
    case HeaderOutcome::kShiftedCompuChef:
      break;
  }
}

// Most lines start no recipe and are dropped, so they are only looked at, not copied; a header's
// line reaches the capture through the match.
void SortInput(SortingPass& pass) {
  while (const LineOrEnd line = ReadInputLineView(pass)) {
    const HeaderMatch match = RecogniseHeader(*line);
    if (match.outcome != HeaderOutcome::kDrop) RunCapture(pass, match);
  }
}

// A capture whose lines end in LF alone was read with LF line ends: say so below the key
// prompt, so that nobody converts it first. No line end after it: one on row 24 would scroll.
void ShowLineFeedNote(Console& console) {
  if (!console.Files().ReadsLineFeedEnds(kInputChannel)) return;
  console.MoveCursor(kLineFeedNoteRow, 1);
  console.PrintText(kLineFeedNote, false);
}

void ShowSummary(SortingPass& pass) {
  Console& console = pass.console;
  console.MoveCursor(2, 25);
  console.PrintText(kEndOfInputText);
  console.PrintInteger(pass.input_line_no, true);
  for (const RecipeKind kind : kAllRecipeKinds) {
    console.MoveCursor(KindInfo(kind).first_row, 1);
    console.PrintInteger(RecipesSorted(pass, kind), true);
  }
  for (const SortBin& bin : kSortBins) console.Files().WriteLine(bin.channel, kClosingLine);
  console.MoveCursor(23, 17);
  console.PrintText(kPressAnyKey, true);
  ShowLineFeedNote(console);
  console.WaitForKey();
}

}  // namespace

SortingOutcome RunSortingPass(Console& console, const SortingOptions& options) {
  StartScreen(console);
  SortingPass pass(console);
  const std::string input_name =
      options.capture_name ? *options.capture_name : AskForInputFile(console);
  OpenFiles(console, input_name);
  ShowLabels(console);
  pass.case_style = ReadSettings(console.Files());
  SortInput(pass);
  ShowSummary(pass);
  return SortingOutcome{};
}

}  // namespace recipesort
