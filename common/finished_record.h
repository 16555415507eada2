// What passes from the conversion pass to the sinks that the program's entry gives it: each
// finished record with its kind and where it came from; and the log that carries each sorted
// recipe's origin from the sorting pass to the conversion pass, beside the sorted files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/recipe_files.h"
#include "common/recipe_kind.h"

namespace recipesort {

// Where a recipe came from: the capture's name and the input line number of its header.
struct RecordOrigin {
  std::string capture_name;
  std::int64_t header_line = 0;
};

// A finished recipe: its kind, its lines as the conversion pass reads them from its sorted file
// (bytes without line ends, from the header line to the terminator line), and its origin.
struct FinishedRecord {
  RecipeKind kind = RecipeKind::kOther;
  std::vector<std::string> lines;
  RecordOrigin origin;
};

// Takes the finished records of a run. A failure ends the program from inside the sink.
class RecordSink {
 public:
  virtual void Add(const FinishedRecord& record) = 0;
  // After the last record of the run.
  virtual void Finish() = 0;

 protected:
  RecordSink() = default;
  ~RecordSink() = default;
  RecordSink(const RecordSink&) = default;
  RecordSink& operator=(const RecordSink&) = default;
};

// One recipe as the sorting pass appended it to its sorted file.
struct SortedRecipeNote {
  std::int64_t first_line = 0;   // the sorted file's line (from 0) that holds its header
  std::int64_t header_line = 0;  // the input line of its header
};

// The sorting pass notes every recipe it appends to a sorted file; the conversion pass reads the
// notes of each file back in the same order. The notes are kept outside memory, so that a run
// holds a fixed amount however many recipes it sorts. A failure ends the program from inside.
class SortedRecipeLog {
 public:
  // A recipe of `line_count` lines, whose header was the input line `header_line`, was appended
  // to `file`.
  virtual void NoteSorted(SortedFile file, std::int64_t header_line, std::size_t line_count) = 0;
  // The next recipe of `file` in the order noted; none after the last.
  virtual std::optional<SortedRecipeNote> NextSorted(SortedFile file) = 0;

 protected:
  SortedRecipeLog() = default;
  ~SortedRecipeLog() = default;
  SortedRecipeLog(const SortedRecipeLog&) = default;
  SortedRecipeLog& operator=(const SortedRecipeLog&) = default;
};

// What the conversion pass needs to hand its records over: the notes of the sorting pass, the
// capture's name, and the sinks.
struct RecordHandOver {
  SortedRecipeLog& log;
  std::string capture_name;
  std::span<RecordSink* const> sinks;
};

}  // namespace recipesort
