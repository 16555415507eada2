// The sorting pass: start-up screen, the prompt for the input file, the main loop over the input
// lines, the captures, and the end-of-input summary.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/finished_record.h"
#include "console/console.h"
#include "platform/capture_list.h"
#include "sorter/duplicates.h"

namespace recipesort {

struct SortingOptions {
  // A recipe that would stop the run with an error screen is set aside in REJECTS instead.
  bool keep_going = false;
  // The capture's name from the command line, used as if it had been typed: the listing and
  // the question are skipped.
  std::optional<std::string> capture_name;
  // A run of a collection: every capture, in run order, read one after another into the one
  // pass (capture_name is not used then). Messages name FILE:LINE, the screen shows which
  // capture is read, and the copies among the recipes are listed in DUPLICATES.
  Captures captures;
  // The recipes of a collection whose copies are looked for in memory, at most; the others are
  // sorted in a scratch file.
  std::size_t duplicates_in_memory = kDuplicatesInMemory;
};

// What the conversion pass needs to know of the sorting pass.
struct SortingOutcome {
  std::int64_t recipes_set_aside = 0;
  // The captures' names, which the origins of the recipes name: the one as given or typed, or
  // a collection's in run order; a collection's only when the pass was given a log.
  std::vector<std::string> capture_names;
};

// "Capture 3 of 12: BEEF.TXT", the sorting screen's row 2 while a run of many captures reads
// `name`, into `row`, whose buffer is reused: at most 79 columns, the end of a long name kept.
void CaptureRowText(std::size_t number, std::size_t count, std::string_view name, std::string& row);

// Runs the whole pass; returns after the key press at the summary. An error screen ends the
// program instead (through Console::EndProgram). Every recipe written to a sorted file is noted
// in `log`, when there is one.
SortingOutcome RunSortingPass(Console& console, const SortingOptions& options = {},
                              SortedRecipeLog* log = nullptr);

// The column of a kind's label on the summary, where `count` stands from column 1 in free form:
// column 6 while the count leaves room for it, else right after the count's blank.
int SummaryLabelColumn(std::int64_t count);

}  // namespace recipesort
