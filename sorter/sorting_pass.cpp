// The sorting pass: start-up screen and prompt, the main loop that offers every line outside a
// recipe to header recognition and runs the capture it names, and the end-of-input summary.
#include "sorter/sorting_pass.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/recipe_files.h"
#include "common/settings.h"
#include "common/text.h"
#include "sorter/capture_cycle.h"
#include "sorter/error_screens.h"
#include "sorter/header_recognition.h"
#include "sorter/input_lines.h"
#include "sorter/listing.h"
#include "sorter/meal_master_capture.h"
#include "sorter/plattero_capture.h"
#include "sorter/progress.h"
#include "sorter/set_aside.h"
#include "sorter/simple_capture.h"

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

// Opens the input and the sorted files. Every file that either pass writes is checked first:
// an input that is one of them, an output name that is not a regular file, or two outputs that
// are one file stop the run before anything changes; with --keep-going, REJECTS too. REJECTS
// of an earlier run is removed at the end of the run: only a run that sets a recipe aside
// leaves one.
void OpenFiles(Console& console, std::string_view input_name, bool keep_going) {
  ChannelTable& files = console.Files();
  files.OpenForReading(kInputChannel, input_name, LineEnds::kFirstLineEndDecides);
  const std::span<const std::string_view> outputs(kRunOutputs);
  files.CheckOutputs(kInputChannel, keep_going ? outputs : outputs.first(outputs.size() - 1));
  if (keep_going) files.RemoveWhenCommitted(kRejectsFile);
  for (const SortBin& bin : kSortBins) files.OpenForWriting(bin.channel, bin.name);
}

void ShowLabels(Console& console) {
  for (const RecipeKind kind : kAllRecipeKinds) {
    const RecipeKindInfo& info = KindInfo(kind);
    console.MoveCursor(info.first_row, kLabelColumn);
    console.PrintText(info.label, true);
  }
}

// The parts of the pass while it reads the input: the read step, the progress counts, the
// capture cycle and REJECTS, with the options and the case style that they share.
struct SortingParts {
  SortingParts(Console& pass_console, bool keep_going_on, const CaseStyle& style)
      : console(pass_console),
        keep_going(keep_going_on),
        case_style(style),
        input(console, keep_going),
        progress(console),
        cycle(console, input, progress, keep_going),
        rejects(console) {}

  Console& console;
  bool keep_going;
  CaseStyle case_style;
  InputLines input;
  SortingProgress progress;
  CaptureCycle cycle;
  Rejects rejects;
};

// Runs the capture of the kind that the header `line` names; gives the fault that stopped it
// with --keep-going. A header line read only in part is the recipe's own: it is read whole
// first.
std::optional<RecipeFault> RunCapture(SortingParts& parts, const HeaderMatch& match,
                                      std::string_view line) {
  CaptureCycle& cycle = parts.cycle;
  cycle.BeginWith(match, line);
  switch (match.outcome) {
    case HeaderOutcome::kShiftedCompuChef: {
      const std::int64_t line_no = parts.input.LineNo();
      return StopAtFault(parts.console, parts.keep_going, kCompuChefError, line_no,
                         {RecipeKind::kCompChef, FaultCause::kShiftedHeader, line_no});
    }
    case HeaderOutcome::kPlattero:
      return CapturePlatteroRecipe(cycle, parts.case_style);
    case HeaderOutcome::kCompuChef:
      return CaptureRecipe(cycle, RecipeKind::kCompChef);
    case HeaderOutcome::kMrs:
      return CaptureRecipe(cycle, RecipeKind::kMrsMast);
    case HeaderOutcome::kVittles:
      return CaptureRecipe(cycle, RecipeKind::kVittles);
    case HeaderOutcome::kOther:
      return CaptureRecipe(cycle, RecipeKind::kOther);
    case HeaderOutcome::kStevens:
      return CaptureRecipe(cycle, RecipeKind::kStevens);
    case HeaderOutcome::kExtractedMealMaster:
      return CaptureExtractedMealMaster(cycle, match.variant);
    case HeaderOutcome::kImportableMealMaster:
      return CaptureImportableMealMaster(cycle);
    case HeaderOutcome::kDrop:
      break;
  }
  return std::nullopt;  // not reached: a dropped line runs no capture
}

// Most lines start no recipe and are dropped, so they are only looked at, not copied, and only
// as far as the header tests look: a line of any length outside a recipe costs no memory of its
// length. A header's line reaches the capture through the match. With --keep-going a recipe's
// lines as read are kept from its header on, for setting it aside.
void SortInput(SortingParts& parts) {
  for (;;) {
    parts.input.KeepFromNextLine();
    const LineOrEnd line = parts.input.Read(kHeaderTestColumns);
    if (!line) return;
    const HeaderMatch match = RecogniseHeader(*line);
    if (match.outcome == HeaderOutcome::kDrop) continue;
    const std::optional<RecipeFault> fault = RunCapture(parts, match, *line);
    if (fault) parts.rejects.SetAside(*fault, parts.input);
  }
}

// What the summary shows and reports once the input has ended.
struct SortingFigures {
  std::int64_t input_line_no;
  const SortingProgress& progress;
  std::int64_t recipes_set_aside;
};

// A capture whose lines end in LF alone was read with LF line ends: say so below the key
// prompt, so that nobody converts it first. No line end after it: one on row 24 would scroll.
void ShowLineFeedNote(Console& console) {
  if (!console.Files().ReadsLineFeedEnds(kInputChannel)) return;
  console.MoveCursor(kLineFeedNoteRow, 1);
  console.PrintText(kLineFeedNote, false);
}

// The one row that nothing else uses: how many recipes went to REJECTS.
void ShowRecipesSetAside(Console& console, std::int64_t recipes_set_aside) {
  if (recipes_set_aside == 0) return;
  console.MoveCursor(kSetAsideRow, 1);
  console.PrintText(kSetAsideText, false);
  console.PrintInteger(recipes_set_aside, false);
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

void ShowSummary(Console& console, const SortingFigures& pass) {
  console.MoveCursor(2, 25);
  console.PrintText(kEndOfInputText);
  console.PrintInteger(pass.input_line_no, true);
  for (const RecipeKind kind : kAllRecipeKinds) {
    ShowKindCount(console, kind, pass.progress.RecipesSorted(kind));
  }
  for (const SortBin& bin : kSortBins) console.Files().WriteLine(bin.channel, kClosingLine);
  // The pass has ended: the sorted files take their places before the key wait, so that a run
  // stopped at the summary leaves them whole.
  console.Files().CommitOutputs(kSortedFiles);
  for (const SortBin& bin : kSortBins) {
    NoteFileWritten(console.Outcome(), bin.name, pass.progress.RecipesIn(bin.file), "recipe");
  }
  if (pass.recipes_set_aside > 0) {
    NoteFileWritten(console.Outcome(), kRejectsFile, pass.recipes_set_aside, "recipe");
    console.Outcome().error = SetAsideText(pass.recipes_set_aside, kRejectsFile);
  }
  console.MoveCursor(23, 17);
  console.PrintText(kPressAnyKey, true);
  ShowLineFeedNote(console);
  ShowRecipesSetAside(console, pass.recipes_set_aside);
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
  const std::string input_name = AskForInputFile(console, options.capture_name);
  OpenFiles(console, input_name, options.keep_going);
  ShowLabels(console);
  SortingParts parts(console, options.keep_going, ReadSettings(console.Files()));
  SortInput(parts);
  const std::int64_t recipes_set_aside = parts.rejects.RecipesSetAside();
  ShowSummary(console, {parts.input.LineNo(), parts.progress, recipes_set_aside});
  return SortingOutcome{recipes_set_aside};
}

}  // namespace recipesort
