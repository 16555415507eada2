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
#include "screen/line_editor.h"
#include "sorter/capture_cycle.h"
#include "sorter/capture_name.h"
#include "sorter/duplicates.h"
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
constexpr std::string_view kEveryLineFeedNote =
    "Note: this file's lines end in LF alone, and were read that way.";
constexpr std::string_view kSomeLineFeedNote =
    "Note: some of this file's lines end in LF alone, and were read that way.";
constexpr int kLineFeedNoteRow = 24;
constexpr std::string_view kSetAsideText = "Recipes set aside in REJECTS, to mend and run again:";
constexpr int kSetAsideRow = 25;
// Both notes share row 24, so that rows 24 and 25 are never both taken: a window of 24 rows
// leaves a blank row out and shows the rest.
constexpr std::string_view kEveryLineFeedAndSetAsideText =
    "Note: lines end in LF alone and were read so; set aside in REJECTS:";
constexpr std::string_view kSomeLineFeedAndSetAsideText =
    "Note: some lines end in LF alone, read so; set aside in REJECTS:";
constexpr int kLabelColumn = 6;
constexpr std::string_view kClosingLine = "\r";
constexpr int kCaptureRow = 2;
constexpr std::string_view kCapturesText = "captures";

void StartScreen(Console& console) {
  console.ClearScreen();
  console.SetCursorShape(true, 0, 7);
  console.SetColours(kStartColour, kSortingBackground);
  console.ClearScreen();
}

// The question asked again after a name that found no file: the listing anew (a file copied in
// meanwhile shows), the question on the row after it, and why on the row below. A listing that
// reaches row 24 moves up one more row to make room.
void AskAgain(Console& console, const CaptureLookup& lookup) {
  console.ClearScreen();
  ListDirectory(console);
  if (console.ScreenModel().CursorRow() == kScreenRows - 1) {
    console.PrintText("", true);
    console.MoveCursor(kScreenRows - 2, 1);
  }
  const int question_row = console.ScreenModel().CursorRow();
  console.MoveCursor(question_row + 1, 1);
  console.PrintText(NotFoundRow(lookup), false);
  console.MoveCursor(question_row, 1);
}

// The person left the question with Escape: nothing has been opened, so nothing is changed.
[[noreturn]] void LeaveAtTheQuestion(Console& console) {
  console.Outcome().error = LeftTheQuestionText();
  console.EndProgram(kExitLeftTheQuestion);
}

// The capture's name: the one given on the command line, or else the one typed after the
// listing. At a terminal a name that finds no file (or none typed) is asked for again until one
// does, or the person leaves with Escape or Ctrl-C; unattended, or once nothing more can be
// typed, it is opened as typed and fails as the open does, so that a run never loops.
std::string AskForInputFile(Console& console, const std::optional<std::string>& given_name) {
  if (given_name) {
    console.SetCursorShape(true, 7, 7);
    console.ClearScreen();
    return *given_name;
  }
  ListDirectory(console);
  for (;;) {
    console.SetCursorShape(true, 7, 7);
    std::string typed = console.ReadTextItem(kInputFilePrompt);
    if (typed == LineEditor::kLeaveLine) LeaveAtTheQuestion(console);
    CaptureLookup lookup = FindCapture(console.Files().System(), typed);
    if (!lookup.failure || !console.Output().IsInteractive() || console.TypingEnded()) {
      console.ClearScreen();
      // Unattended, a name that finds no file goes to the open as typed, which stops with its
      // failure.
      if (lookup.failure) return typed;
      return std::move(lookup.name);
    }
    AskAgain(console, lookup);
  }
}

// Opens the input and the sorted files. Every file that either pass writes is checked first:
// an input that is one of them, an output name that is not a regular file, or two outputs that
// are one file stop the run before anything changes; with --keep-going, REJECTS too. REJECTS
// of an earlier run is removed at the end of the run: only a run that sets a recipe aside
// leaves one.
void OpenFiles(Console& console, std::string_view input_name, bool keep_going) {
  ChannelTable& files = console.Files();
  files.OpenForReading(kInputChannel, input_name, LineEnds::kCapture);
  const std::span<const std::string_view> outputs(kRunOutputs);
  files.CheckOutputs(kInputChannel, keep_going ? outputs : outputs.first(outputs.size() - 1));
  if (keep_going) files.RemoveWhenCommitted(kRejectsFile);
  for (const SortBin& bin : kSortBins) files.OpenForWriting(bin.channel, bin.name);
}

// OpenFiles for a run of many captures, before any of them is opened: the identities that the
// listing found are compared with every output's, and the outputs are checked as OpenFiles
// checks them. DUPLICATES of an earlier run is removed at the end of the run too.
void OpenFilesAmong(Console& console, const Captures& captures, bool keep_going) {
  ChannelTable& files = console.Files();
  std::vector<std::string_view> outputs(kRunOutputs.begin(), kRunOutputs.end());
  if (!keep_going) outputs.pop_back();  // REJECTS
  outputs.push_back(kDuplicatesFile);
  for (const std::string_view output : outputs) files.CheckOutputNameAmong(captures, output);
  files.CheckOutputs(kInputChannel, outputs);
  files.RemoveWhenCommitted(kDuplicatesFile);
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
  SortingParts(Console& pass_console, bool keep_going_on, const CaseStyle& style, bool many,
               SortedRecipeLog* log, std::size_t copies_in_memory = kDuplicatesInMemory)
      : console(pass_console),
        keep_going(keep_going_on),
        case_style(style),
        input(console, keep_going),
        progress(console),
        cycle(console, input, progress, keep_going, log),
        rejects(console, many),
        duplicates(&console.Files(), copies_in_memory) {
    if (!many) return;
    hashing.emplace(console.Files(), duplicates);
    cycle.NoteCopiesThrough(*hashing);
  }

  Console& console;
  bool keep_going;
  CaseStyle case_style;
  InputLines input;
  SortingProgress progress;
  CaptureCycle cycle;
  Rejects rejects;
  Duplicates duplicates;                 // a run of many captures only
  std::optional<RecipeHashing> hashing;  // the same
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
                         {RecipeKind::kCompChef, FaultCause::kShiftedHeader, line_no},
                         parts.input.CaptureToName());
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

// A line outside a recipe that starts none; with --keep-going it may be a note of an earlier
// REJECTS.
void DropLine(SortingParts& parts, std::string_view line) {
  if (parts.keep_going) parts.rejects.NoteDroppedLine(line, parts.input.LineNo());
}

// Most lines start no recipe and are dropped, so they are only looked at, not copied, and only
// as far as the header tests look: a line of any length outside a recipe costs no memory of its
// length. A header's line reaches the capture through the match. With --keep-going a recipe's
// lines as read are kept from its header on, for setting it aside, and a dropped line that is a
// note of an earlier REJECTS is noted. True when a recipe header was found.
bool SortInput(SortingParts& parts) {
  bool header_found = false;
  for (;;) {
    const LineOrEnd line = parts.input.ReadOutsideRecipe(kHeaderTestColumns);
    if (!line) return header_found;
    // RecogniseHeader in its two steps, so that a line that MayStartHeader drops builds no match:
    // 1.1% fewer instructions in the sorting pass on the mixed capture (callgrind).
    if (!MayStartHeader(*line)) {
      DropLine(parts, *line);
      continue;
    }
    const HeaderMatch match = MatchHeaderTests(*line);
    if (match.outcome == HeaderOutcome::kDrop) {
      DropLine(parts, *line);
      continue;
    }
    header_found = true;
    parts.input.KeepAsRecipeHeader(*line);
    const std::optional<RecipeFault> fault = RunCapture(parts, match, *line);
    if (fault) parts.rejects.SetAside(*fault, parts.input);
  }
}

// What the summary shows and reports once the input has ended.
struct SortingFigures {
  std::int64_t input_line_no;  // in a run of many captures, the lines of all of them
  const SortingProgress& progress;
  std::int64_t recipes_set_aside;
  std::size_t captures = 0;           // a run of a collection: its captures; 0 for a run of one
  std::int64_t subs_passed_over = 0;  // in a run of a collection: in all its captures
};

// What a run of many captures adds to the pass: the count of lines over all of them, and of
// those with no recipe header.
struct CollectionFigures {
  std::int64_t lines = 0;
  std::int64_t without_header = 0;
  std::int64_t subs_passed_over = 0;
};

void ShowCaptureRow(Console& console, std::size_t number, std::size_t count, std::string_view name,
                    std::string& row) {
  CaptureRowText(number, count, name, row);
  row.resize(kScreenColumns - 1, ' ');  // blanks over a longer name shown before
  console.MoveCursor(kCaptureRow, 1);
  console.PrintText(row, false);
}

// Reads every capture of the run in turn on the input channel, each by its own line-end rule and
// with its own line numbers, into the one pass.
CollectionFigures SortCaptures(SortingParts& parts, const Captures& captures) {
  ChannelTable& files = parts.console.Files();
  CollectionFigures figures;
  std::string row;  // one for every capture, so that showing it allocates nothing
  for (std::size_t index = 0; index < captures.size(); ++index) {
    const Capture capture = captures[index];
    const std::string_view name = capture.name;
    files.OpenCaptureForReading(kInputChannel, capture, LineEnds::kCapture);
    ShowCaptureRow(parts.console, index + 1, captures.size(), name, row);
    parts.input.StartCapture(name, true, static_cast<std::int64_t>(index));
    parts.rejects.StartCapture();
    if (!SortInput(parts)) ++figures.without_header;
    figures.lines += parts.input.LineNo();
    figures.subs_passed_over += files.SubsPassedOver(kInputChannel);
    files.CloseReading(kInputChannel);
  }
  return figures;
}

// The report's lines of a run of many captures.
void NoteCollection(RunOutcome& outcome, std::size_t captures, const CollectionFigures& read,
                    const DuplicateFigures& copies) {
  std::string line = std::to_string(captures) + " captures read";
  if (read.without_header > 0) {
    line += ", " + std::to_string(read.without_header) + " of them with no recipe header";
  }
  outcome.notes.push_back(line);
  if (copies.groups == 0) {
    outcome.notes.emplace_back("no recipe occurs more than once");
    return;
  }
  outcome.notes.push_back(
      std::to_string(copies.groups) + (copies.groups == 1 ? " recipe occurs" : " recipes occur") +
      " more than once, in " + std::to_string(copies.copies) +
      " copies, each sorted and converted; " + std::string(kDuplicatesFile) + " lists where");
}

// Below the key prompt, with no line end (one on row 24 would scroll): a capture with lines that
// end in LF alone was read with those LFs as line ends, so that nobody converts it first (row
// 24); how many recipes went to REJECTS (row 25, which nothing else uses). When both are said,
// they share row 24. A run of many captures says nothing of line ends (`lone` is kNone).
void ShowNotes(Console& console, LoneLineFeeds lone, std::int64_t recipes_set_aside) {
  const bool every = lone == LoneLineFeeds::kEvery;
  if (lone != LoneLineFeeds::kNone && recipes_set_aside > 0) {
    console.MoveCursor(kLineFeedNoteRow, 1);
    console.PrintText(every ? kEveryLineFeedAndSetAsideText : kSomeLineFeedAndSetAsideText, false);
    console.PrintInteger(recipes_set_aside, false);
    return;
  }
  if (lone != LoneLineFeeds::kNone) {
    console.MoveCursor(kLineFeedNoteRow, 1);
    console.PrintText(every ? kEveryLineFeedNote : kSomeLineFeedNote, false);
  }
  if (recipes_set_aside > 0) {
    console.MoveCursor(kSetAsideRow, 1);
    console.PrintText(kSetAsideText, false);
    console.PrintInteger(recipes_set_aside, false);
  }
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
  if (pass.captures > 0) {
    // The capture row gives way to the count of captures, left of the line count.
    console.MoveCursor(kCaptureRow, 1);
    console.PrintText(std::string(kScreenColumns - 1, ' '), false);
    console.MoveCursor(kCaptureRow, 1);
    console.PrintInteger(static_cast<std::int64_t>(pass.captures), false);
    console.PrintText(kCapturesText, false);
  }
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
    // PLATTERO holds export records, to import as they are; IMPORT.MMF imports into Meal-Master.
    const bool imported = !bin.imported_by.empty();
    NoteFileWritten(
        console.Outcome(),
        WrittenFile{std::string(bin.name), pass.progress.RecipesIn(bin.file),
                    bin.file == SortedFile::kPlattero ? "record" : "recipe", bin.kind_name,
                    imported ? FileUse::kImport : FileUse::kSortedOnTheWay, bin.imported_by});
  }
  console.Outcome().subs_passed_over =
      pass.captures == 0 ? console.Files().SubsPassedOver(kInputChannel) : pass.subs_passed_over;
  if (pass.recipes_set_aside > 0) {
    NoteFileWritten(console.Outcome(), WrittenFile{std::string(kRejectsFile),
                                                   pass.recipes_set_aside,
                                                   "recipe",
                                                   {},
                                                   FileUse::kSetAside,
                                                   {}});
    console.Outcome().error = SetAsideText(pass.recipes_set_aside, kRejectsFile);
  }
  console.MoveCursor(23, 17);
  console.PrintText(kPressAnyKey, true);
  ShowNotes(
      console,
      pass.captures == 0 ? console.Files().LoneLineFeedEnds(kInputChannel) : LoneLineFeeds::kNone,
      pass.recipes_set_aside);
  console.WaitForKey();
}

}  // namespace

void CaptureRowText(std::size_t number, std::size_t count, std::string_view name,
                    std::string& row) {
  constexpr std::string_view kCut = "...";
  row.assign("Capture ").append(std::to_string(number)).append(" of ");
  row.append(std::to_string(count)).append(": ");
  const std::size_t room = kScreenColumns - 1 - row.size();
  if (name.size() > room) {
    row.append(kCut).append(name.substr(name.size() - (room - kCut.size())));
  } else {
    row.append(name);
  }
}

int SummaryLabelColumn(std::int64_t count) {
  // The free form: a blank, the digits and a blank.
  const int count_width = static_cast<int>(std::to_string(count).size()) + 2;
  return std::max(kLabelColumn, 1 + count_width);
}

namespace {

SortingOutcome SortOneCapture(Console& console, const SortingOptions& options,
                              SortedRecipeLog* log) {
  const std::string input_name = AskForInputFile(console, options.capture_name);
  OpenFiles(console, input_name, options.keep_going);
  ShowLabels(console);
  SortingParts parts(console, options.keep_going, ReadSettings(console.Files()), false, log);
  parts.input.StartCapture(console.Files().FileName(kInputChannel), false);
  SortInput(parts);
  const std::int64_t recipes_set_aside = parts.rejects.RecipesSetAside();
  ShowSummary(console, {parts.input.LineNo(), parts.progress, recipes_set_aside});
  return SortingOutcome{recipes_set_aside, {input_name}};
}

SortingOutcome SortCollection(Console& console, const SortingOptions& options,
                              SortedRecipeLog* log) {
  const Captures& captures = options.captures;
  console.SetCursorShape(true, 7, 7);
  console.ClearScreen();
  OpenFilesAmong(console, captures, options.keep_going);
  ShowLabels(console);
  SortingParts parts(console, options.keep_going, ReadSettings(console.Files()), true, log,
                     options.duplicates_in_memory);
  const CollectionFigures read = SortCaptures(parts, captures);
  parts.hashing->Finish();
  const DuplicateFigures copies =
      parts.duplicates.Write(console.Files(), kDuplicatesChannel, kDuplicatesFile, captures);
  NoteCollection(console.Outcome(), captures.size(), read, copies);
  const std::int64_t recipes_set_aside = parts.rejects.RecipesSetAside();
  ShowSummary(console, {read.lines, parts.progress, recipes_set_aside, captures.size(),
                        read.subs_passed_over});
  SortingOutcome outcome{recipes_set_aside, {}};
  if (log != nullptr) {  // for the records' origins, which only a log hands over
    outcome.capture_names.reserve(captures.size());
    for (const Capture capture : captures) outcome.capture_names.emplace_back(capture.name);
  }
  return outcome;
}

}  // namespace

SortingOutcome RunSortingPass(Console& console, const SortingOptions& options,
                              SortedRecipeLog* log) {
  StartScreen(console);
  if (!options.captures.empty()) return SortCollection(console, options, log);
  return SortOneCapture(console, options, log);
}

}  // namespace recipesort
