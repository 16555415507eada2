// The conversion pass: the framed conversion screen, the seven converters in their order, the
// closing prompt and the end of the program; and the record cycle that every converter runs.
#include "convert/conversion_pass.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "common/frames.h"
#include "common/recipe_files.h"
#include "common/text.h"
#include "convert/converters.h"
#include "convert/early_conversions.h"
#include "platform/ending.h"
#include "platform/line_count.h"

namespace recipesort {
namespace {

constexpr int kFrameTop = 4;
constexpr int kFrameBottom = 18;
constexpr int kFrameLeft = 20;
constexpr int kFrameRight = 61;

constexpr int kPromptRow = 19;
constexpr int kPromptColumn = 26;
constexpr std::string_view kExitPrompt = "Press any key to Exit to DOS";

// White on blue for the labels and counts; bright white on black for the screen left behind.
constexpr int kLabelForeground = 15;
constexpr int kLabelBackground = 1;
constexpr int kFinalForeground = 15;
constexpr int kFinalBackground = 8;

// The report's line for the file that is appended to says how many records it holds in all:
// those of earlier runs, counted by their begin lines before this run appends, and this run's.
// Only the terminal shows the report. A FIFO or device cannot be read back, and gets no figure.
std::int64_t RecordsOfEarlierRuns(Console& console) {
  if (!console.Output().IsInteractive()) return -1;
  const std::int64_t count =
      CountLinesBeginningWith(console.Files().System(), std::string(kMealMasterConvertedFile),
                              kBeginLine, console.Output().Keyboard());
  console.PollSignals();  // a count given up for a signal ends the run here
  return count;
}

// The records MM2PLOUT held before this run, as hashes, when the report is shown and there are
// any: nothing is read, and nothing checked, otherwise.
std::optional<HeldRecords> ReadHeldRecords(Console& console, std::int64_t earlier) {
  if (earlier <= 0) return std::nullopt;
  std::optional<HeldRecords> held(std::in_place);
  held->ReadFrom(console.Files(), kConvertedChannel, kMealMasterConvertedFile);
  return held;
}

void NoteRecordsInAll(Console& console, std::int64_t earlier, const HeldRecords* held) {
  if (earlier < 0) return;
  for (WrittenFile& file : console.Outcome().files) {
    if (file.name != kMealMasterConvertedFile) continue;
    file.held_in_all = earlier + file.count;
    file.already_held = held != nullptr ? held->AlreadyHeld() : 0;
  }
}

// The recipes of PLATTERO, already in the export form, go to the sinks too; then the sinks end.
// Nothing of it shows on the screen.
void HandOverToTheEnd(Console& console, RecordHandOver& hand_over) {
  HandOverPlatteroRecipes(console, hand_over);
  for (RecordSink* const sink : hand_over.sinks) sink->Finish();
}

}  // namespace

void RunConversionPass(Console& console, int exit_status, RecordHandOver* hand_over,
                       EarlyConversions* early) {
  ChannelTable& files = console.Files();
  files.CloseAll();
  console.ClearScreen();
  console.MoveCursor(1, 1);
  console.SetCursorVisible(false);
  DrawFrame(console, kFrameTop, kFrameBottom, kFrameLeft, kFrameRight);

  const std::int64_t earlier_records = RecordsOfEarlierRuns(console);
  std::optional<HeldRecords> held = ReadHeldRecords(console, earlier_records);
  HeldRecords* const held_records = held ? &*held : nullptr;
  ConverterHost host{files, &console, hand_over, held_records, early, {}};
  for (std::size_t index = 0; index < kConverterOrder.size(); ++index) {
    kConverterOrder[index].run(host);
    if (index + 1 < kConverterOrder.size()) files.CloseAll();
  }

  files.CloseAll();
  // The early conversions that were not adopted leave nothing behind.
  if (early != nullptr) early->GiveUpAll();
  if (hand_over != nullptr) HandOverToTheEnd(console, *hand_over);
  // The run's work is done: the converted files (and REJECTS) take their places, the export
  // becomes its directory, and MM2PLOUT's records are committed, in that order and before the
  // key wait, so that a run stopped there keeps them.
  files.CommitOutputs();
  NoteRecordsInAll(console, earlier_records, held_records);

  console.MoveCursor(kPromptRow, kPromptColumn);
  console.PrintText(kExitPrompt, true);
  console.WaitForKeyWithNothingLeft();

  console.SetColours(kFinalForeground, kFinalBackground);
  console.ClearScreen();
  console.MoveCursor(1, 1);
  console.SetCursorVisible(true);
  console.Outcome().finished = true;
  console.EndProgram(exit_status);
}

RecordCycle::RecordCycle(ConverterHost& host, const ConverterPlace& place)
    : host_(host),
      files_(host.files),
      place_(place),
      // Only the converted file appended to held records before the run.
      held_(place.converted_mode == ConvertedMode::kAppend ? host.held : nullptr) {
  if (host.hand_over != nullptr) keeper_.emplace(*host.hand_over, place.sorted_file);
}

void RecordCycle::Start() {
  for (const StartStep step : place_.start_order) {
    switch (step) {
      case StartStep::kReadSettings:
        style_ = ReadSettings(files_);
        title_case_ = CaseFor(CaseRule::kRecordTitle, style_);
        keywords_case_ = CaseFor(CaseRule::kRecordKeywords, style_);
        break;
      case StartStep::kOpenFiles:
        OpenFiles();
        break;
      case StartStep::kShowLabel:
        ShowLabel();
        break;
    }
  }
}

// A converter thread writes its own hidden file in the converted file's place.
void RecordCycle::OpenFiles() {
  const SortBin& bin = BinOf(place_.sorted_file);
  files_.OpenForReading(kSortedChannel, bin.name);
  if (!host_.output.empty()) {
    files_.OpenForWriting(kConvertedChannel, host_.output);
  } else if (place_.converted_mode == ConvertedMode::kAppend) {
    files_.OpenForAppending(kConvertedChannel, bin.converted_file);
  } else {
    files_.OpenForWriting(kConvertedChannel, bin.converted_file);
  }
}

void RecordCycle::ShowLabel() {
  if (host_.console == nullptr) return;
  Console& console = *host_.console;
  console.SetColours(kLabelForeground, kLabelBackground);
  console.MoveCursor(place_.row, kLabelColumn);
  console.PrintText(place_.label, true);
}

void RecordCycle::CompleteRecord() {
  record_.Store(kEndLine);
  files_.WriteLines(kConvertedChannel, record_.Text());
  if (held_ != nullptr) held_->Check(record_.Text());
  ++record_count_;
  if (keeper_) keeper_->HandOver();
  if (host_.console != nullptr) ShowCount();
  record_.Clear();
}

// A count that grows into the label pushes the label right, with the blank before it.
void RecordCycle::ShowCount() {
  Console& console = *host_.console;
  console.MoveCursor(place_.row, kCountColumn);
  console.PrintCount4(record_count_);
  const int label_column = LabelColumnFor(record_count_);
  if (label_column == label_column_) return;
  label_column_ = label_column;
  console.MoveCursor(place_.row, label_column - 1);
  console.PrintText(std::string(" ").append(place_.label), false);
}

bool RecordCycle::AdoptEarlyConversion() {
  if (host_.early == nullptr || host_.console == nullptr || host_.hand_over != nullptr ||
      held_ != nullptr)
    return false;
  const std::optional<struct stat> sorted = files_.StatusOf(kSortedChannel);
  if (!sorted) return false;
  const std::optional<EarlyConversions::Output> early =
      host_.early->Take(place_.sorted_file, style_, *sorted);
  if (!early) return false;
  if (!files_.AdoptOutput(kConvertedChannel, early->path)) {
    host_.early->Discard(place_.sorted_file);
    return false;
  }
  ShowCountsUpTo(early->record_count);
  host_.console->PollSignals();
  return true;
}

// The screen the line loop leaves: every count it shows is printed over the one before in the
// same columns, so only the counts at which the label moves and the last one show.
void RecordCycle::ShowCountsUpTo(std::int64_t record_count) {
  for (std::int64_t count = 10; count <= record_count; count *= 10) {
    if (LabelColumnFor(count) != label_column_) {
      record_count_ = count;
      ShowCount();
    }
    if (count > record_count / 10) break;
  }
  record_count_ = record_count;
  if (record_count > 0) ShowCount();
}

void NoteConvertedFile(Console& console, const ConverterPlace& place, std::int64_t record_count) {
  const SortBin& bin = BinOf(place.sorted_file);
  NoteFileWritten(console.Outcome(),
                  WrittenFile{std::string(bin.converted_file), record_count, "record",
                              bin.kind_name, FileUse::kImport, kPlatteroProgram});
}

// The converters on the console, as the conversion pass runs them.
namespace {
void RunOnConsole(ConverterResult (*convert)(ConverterHost&), Console& console,
                  RecordHandOver* hand_over, HeldRecords* held = nullptr) {
  ConverterHost host{console.Files(), &console, hand_over, held, nullptr, {}};
  convert(host);
}
}  // namespace

void ConvertCompuChef(Console& console, RecordHandOver* hand_over) {
  RunOnConsole(ConvertCompuChef, console, hand_over);
}
void ConvertMealMasterImportable(Console& console, RecordHandOver* hand_over, HeldRecords* held) {
  RunOnConsole(ConvertMealMasterImportable, console, hand_over, held);
}
void ConvertMealMasterExtracted(Console& console, RecordHandOver* hand_over, HeldRecords* held) {
  RunOnConsole(ConvertMealMasterExtracted, console, hand_over, held);
}
void ConvertMealMasterImportable(Console& console, RecordHandOver* hand_over) {
  RunOnConsole(ConvertMealMasterImportable, console, hand_over);
}
void ConvertMealMasterExtracted(Console& console, RecordHandOver* hand_over) {
  RunOnConsole(ConvertMealMasterExtracted, console, hand_over);
}
void ConvertMrs(Console& console, RecordHandOver* hand_over) {
  RunOnConsole(ConvertMrs, console, hand_over);
}
void ConvertOther(Console& console, RecordHandOver* hand_over) {
  RunOnConsole(ConvertOther, console, hand_over);
}
void ConvertStevens(Console& console, RecordHandOver* hand_over) {
  RunOnConsole(ConvertStevens, console, hand_over);
}
void ConvertVittles(Console& console, RecordHandOver* hand_over) {
  RunOnConsole(ConvertVittles, console, hand_over);
}

int LabelColumnFor(std::int64_t record_count) {
  constexpr std::size_t kFieldWidth = 4;
  const std::size_t digits = std::to_string(record_count).size();
  // More digits than the field holds are written whole after a percent sign.
  const std::size_t count_width = digits <= kFieldWidth ? kFieldWidth : digits + 1;
  return std::max(kLabelColumn, kCountColumn + static_cast<int>(count_width) + 1);
}

}  // namespace recipesort
