// The sorting pass: start-up screen, the prompt for the input file, the main loop over the input
// lines, the captures, and the end-of-input summary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/finished_record.h"
#include "console/console.h"

namespace recipesort {

struct SortingOptions {
  // A recipe that would stop the run with an error screen is set aside in REJECTS instead.
  bool keep_going = false;
  // The capture's name from the command line, used as if it had been typed: the listing and
  // the question are skipped.
  std::optional<std::string> capture_name;
};

// What the conversion pass needs to know of the sorting pass.
struct SortingOutcome {
  std::int64_t recipes_set_aside = 0;
  std::string capture_name;  // as given or typed
};

// Runs the whole pass; returns after the key press at the summary. An error screen ends the
// program instead (through Console::EndProgram). Every recipe written to a sorted file is noted
// in `log`, when there is one.
SortingOutcome RunSortingPass(Console& console, const SortingOptions& options = {},
                              SortedRecipeLog* log = nullptr);

// The column of a kind's label on the summary, where `count` stands from column 1 in free form:
// column 6 while the count leaves room for it, else right after the count's blank.
int SummaryLabelColumn(std::int64_t count);

}  // namespace recipesort
