// The seven converters of the conversion pass, the export record they write, and the record cycle
// that all of them run: the start steps, the line loop with its look-ahead end test, and the
// writing and counting of each completed record. A converter supplies only its own line tests and
// rewrites, as a line handler.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/finished_record.h"
#include "common/line_block.h"
#include "common/recipe_files.h"
#include "common/recipe_lines.h"
#include "common/settings.h"
#include "console/console.h"
#include "convert/held_records.h"
#include "convert/record_keeper.h"
#include "platform/channels.h"

namespace recipesort {

class EarlyConversions;

// Where a converter runs. In the conversion pass: on the console, which shows its label and
// count and notes its file for the report, with the sinks, the held records and the early
// conversions to adopt that the pass has. On a converter thread: on a table of its own, with no
// screen, writing `output` in its converted file's place.
struct ConverterHost {
  ChannelTable& files;
  Console* console = nullptr;
  RecordHandOver* hand_over = nullptr;
  HeldRecords* held = nullptr;
  EarlyConversions* early = nullptr;
  std::string_view output;
};

// What a converter run found: the case style it read and the records it wrote.
struct ConverterResult {
  CaseStyle style;
  std::int64_t record_count = 0;
};

// The converters. Each reads DELP.CFG, converts its sorted file into its converted file and
// shows its count; its files stay open.
ConverterResult ConvertCompuChef(ConverterHost& host);
// The two Meal-Master converters append to MM2PLOUT; with held records, each record is checked
// against the records it held before the run.
ConverterResult ConvertMealMasterImportable(ConverterHost& host);
ConverterResult ConvertMealMasterExtracted(ConverterHost& host);
ConverterResult ConvertMrs(ConverterHost& host);
ConverterResult ConvertOther(ConverterHost& host);
ConverterResult ConvertStevens(ConverterHost& host);
ConverterResult ConvertVittles(ConverterHost& host);

// The converters in the order the conversion pass runs them, each with the sorted file it reads.
struct ConverterEntry {
  SortedFile sorted_file;
  ConverterResult (*run)(ConverterHost&);
};
inline constexpr std::array<ConverterEntry, 7> kConverterOrder = {{
    {SortedFile::kCompuChef, ConvertCompuChef},
    {SortedFile::kImportableMealMaster, ConvertMealMasterImportable},
    {SortedFile::kMealMaster, ConvertMealMasterExtracted},
    {SortedFile::kMrs, ConvertMrs},
    {SortedFile::kOther, ConvertOther},
    {SortedFile::kStevens, ConvertStevens},
    {SortedFile::kVittles, ConvertVittles},
}};

// The same on the console.
void ConvertCompuChef(Console& console, RecordHandOver* hand_over = nullptr);
void ConvertMealMasterImportable(Console& console, RecordHandOver* hand_over = nullptr);
void ConvertMealMasterExtracted(Console& console, RecordHandOver* hand_over = nullptr);
void ConvertMealMasterImportable(Console& console, RecordHandOver* hand_over, HeldRecords* held);
void ConvertMealMasterExtracted(Console& console, RecordHandOver* hand_over, HeldRecords* held);
void ConvertMrs(Console& console, RecordHandOver* hand_over = nullptr);
void ConvertOther(Console& console, RecordHandOver* hand_over = nullptr);
void ConvertStevens(Console& console, RecordHandOver* hand_over = nullptr);
void ConvertVittles(Console& console, RecordHandOver* hand_over = nullptr);

// Where a converter's count and label stand on its screen row.
inline constexpr int kCountColumn = 22;
inline constexpr int kLabelColumn = 28;

// The column of the label once `record_count` stands from column 22 in the form "####": column 28
// while a blank is left between them, else one blank after the count.
int LabelColumnFor(std::int64_t record_count);

// The lines of the record being built, counted from 0. Their storage is reused from record to
// record; a record longer than any before makes it grow.
using RecordLines = LineBlock;

enum class ConvertedMode { kWrite, kAppend };

// The three steps before a converter's first read. Their order only shows when one of them
// stops the program (which message stands where on the screen), and each converter keeps its own.
enum class StartStep { kReadSettings, kOpenFiles, kShowLabel };
using StartOrder = std::array<StartStep, 3>;

// One converter's files, screen row and label. The sorted file names its converted file.
struct ConverterPlace {
  SortedFile sorted_file;
  ConvertedMode converted_mode;
  int row;
  std::string_view label;
  StartOrder start_order;
};

// What a line handler tells the cycle after examining a line.
enum class LineOutcome {
  kNext,            // go on with the next line
  kRecordComplete,  // the line was the terminator: store the end line and write the record
  kConverterEnds,   // the sorted file ended among the handler's own reads: stop, write nothing
};

// The state of one converter run: the case style read at its start, the record being built, the
// record count, and the sorted file for the lines that a handler reads on its own.
class RecordCycle {
 public:
  // With the host's sinks, each record completed also goes to them; with its held records, it
  // is checked against the records that the converted file held before the run.
  RecordCycle(ConverterHost& host, const ConverterPlace& place);

  const CaseStyle& Style() const { return style_; }
  void Store(std::string_view line) { record_.Store(line); }
  // Stores "Title: " and the title text; "Keywords: " and the keywords.
  void StoreTitle(std::string_view title) { record_.Store(kTitlePrefix, title); }
  void StoreKeywords(std::string_view keywords) { record_.Store(kKeywordsPrefix, keywords); }
  // The same with `title` in the case of the record title rule, cased as it is stored.
  void StoreTitleInCase(std::string_view title) {
    record_.Store(kTitlePrefix, title.size(), [&](char* out) {
      ApplyCaseTo(title_case_, title, out);
      return title.size();
    });
  }
  // Stores "Keywords: " and the keywords that write(out) writes from `out` on (at most `most`
  // bytes; it returns how many), in the case of the record keywords rule.
  template <typename KeywordsWrite>
  void StoreKeywordsInCase(std::size_t most, KeywordsWrite&& write) {
    record_.Store(kKeywordsPrefix, most, [&](char* out) {
      const std::size_t size = write(out);
      ApplyCaseTo(keywords_case_, std::string_view(out, size), out);
      return size;
    });
  }
  // Stores the line that the handler is examining as it was read.
  void StoreAsRead() { record_.Store(line_); }

  // Reads the next line of the sorted file for the handler, with the line loop's end test: false
  // when nothing is left after it (the line is then not examined, and the handler returns
  // kConverterEnds). The line is FurtherLine() until the next read.
  bool ReadFurtherLine() { return ReadNextLine(); }
  std::string_view FurtherLine() const { return line_; }

  // Reads and drops up to `count` lines that the record does not take, so that a recipe shorter
  // than they are still ends in its own record: a line that `is_terminator` holds for closes the
  // record there (kRecordComplete), and the end of the sorted file among them ends the converter
  // (kConverterEnds). No other test is made on them.
  template <typename TerminatorTest>
  LineOutcome DropFurtherLines(int count, TerminatorTest&& is_terminator) {
    for (int dropped = 0; dropped < count; ++dropped) {
      if (!ReadNextLine()) return LineOutcome::kConverterEnds;
      if (is_terminator(line_)) return LineOutcome::kRecordComplete;
    }
    return LineOutcome::kNext;
  }

  const RecordLines& Record() const { return record_; }
  std::int64_t RecordCount() const { return record_count_; }

  // The start steps, in the place's order.
  void Start();
  // After the start steps in the conversion pass: takes the output of the converter's early
  // conversion, when there is one that converted the very sorted file just opened with the very
  // style just read, and shows its count as the line loop would have. False when the line loop
  // is to run.
  bool AdoptEarlyConversion();

  // The line loop until the sorted file is used up. The handler, called as
  // handler(cycle, line) for every line read (after its end test), examines the line, stores
  // what it gives, and returns what the cycle does next. The line (and StoreAsRead) may not be
  // used once the handler has read a further line.
  template <typename LineHandler>
  void Loop(LineHandler&& handler) {
    while (ReadNextLine()) {
      switch (handler(*this, line_)) {
        case LineOutcome::kNext:
          break;
        case LineOutcome::kRecordComplete:
          CompleteRecord();
          break;
        case LineOutcome::kConverterEnds:
          return;
      }
    }
  }

 private:
  // Reads the next line of the sorted file; false when nothing is left after it (the line is
  // then not examined).
  bool ReadNextLine() {
    line_ = files_.ReadLineView(kSortedChannel);
    if (keeper_) [[unlikely]] {
      keeper_->Keep(line_);
    }
    return !files_.AtEndOfFile(kSortedChannel);
  }
  void OpenFiles();
  void ShowLabel();
  void ShowCount();
  void ShowCountsUpTo(std::int64_t record_count);
  void CompleteRecord();

  ConverterHost& host_;
  ChannelTable& files_;
  const ConverterPlace& place_;
  CaseStyle style_;
  // The cases of the record title and keywords rules for style_.
  LetterCase title_case_ = LetterCase::kLower;
  LetterCase keywords_case_ = LetterCase::kLower;
  RecordLines record_;
  std::int64_t record_count_ = 0;
  int label_column_ = kLabelColumn;
  // The line read last, as a view into the sorted file's buffer: the end test after the read
  // leaves it valid, a further line read ends it.
  std::string_view line_;
  std::optional<RecordKeeper> keeper_;  // with sinks only
  HeldRecords* held_;                   // for the appended-to file, when it was read
};

// Notes the converted file that a converter on the console wrote, for the report.
void NoteConvertedFile(Console& console, const ConverterPlace& place, std::int64_t record_count);

// Runs one converter: the record cycle over its sorted file with its line handler, unless its
// early conversion is adopted. The files stay open; the caller closes them.
template <typename LineHandler>
ConverterResult RunRecordCycle(ConverterHost& host, const ConverterPlace& place,
                               LineHandler&& handler) {
  RecordCycle cycle(host, place);
  cycle.Start();
  if (!cycle.AdoptEarlyConversion()) cycle.Loop(handler);
  if (host.console != nullptr) NoteConvertedFile(*host.console, place, cycle.RecordCount());
  return ConverterResult{cycle.Style(), cycle.RecordCount()};
}

}  // namespace recipesort
