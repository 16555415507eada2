// With --keep-going, a recipe that would end the run with an error screen is set aside in the
// file REJECTS instead, unchanged, with the lines after it up to the next header; REJECTS is
// then itself a capture, to be mended and run again. Here are the faults, the choice between the
// error screen and setting aside, and the writing of REJECTS.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/line_block.h"
#include "common/recipe_files.h"
#include "console/console.h"
#include "sorter/error_screens.h"
#include "sorter/input_lines.h"
#include "sorter/recipe_kinds.h"
#include "sorter/recipe_origin.h"

namespace recipesort {

// Why a recipe cannot be sorted: the causes of the error screens, and the end of the input.
enum class FaultCause {
  kTooLong,        // 200 lines without the terminator
  kTearLine,       // a tear line inside a CompuChef recipe
  kShiftedHeader,  // a CompuChef header one column too far right
  kTextInColumns,  // text in columns 1 and 2 of an extracted Meal-Master line
  kUnfinished,     // the input ended inside the recipe (no error screen: set aside only)
  kRunsIntoNext,  // another recipe's header inside an extracted Meal-Master recipe (set aside only)
};

struct RecipeFault {
  RecipeKind kind;
  FaultCause cause;
  std::int64_t line_no;  // the line at fault: the one read last when it was found
};

// Without --keep-going: shows `screen` naming `screen_number` (and `capture`, in a run of many)
// and ends the program. With it: gives `fault` back, for the main loop to set the recipe aside.
RecipeFault StopAtFault(Console& console, bool keep_going, const ErrorScreen& screen,
                        std::int64_t screen_number, const RecipeFault& fault,
                        std::string_view capture);

// The line in REJECTS before a set-aside recipe, naming the place of its first line ("Line 12",
// or "BEEF.TXT:12" in a run of many captures); it begins with "> ", so it starts no recipe.
std::string FaultLine(const RecipeFault& fault, std::string_view place);

// The beginning of the line in REJECTS before a set-aside recipe.
inline constexpr std::string_view kFaultLineStart = "> ";

// The place that a line of REJECTS before a set-aside recipe names ("Line 12", "BEEF.TXT:12");
// nothing for any other line.
std::optional<std::string_view> PlaceInFaultLine(std::string_view line);

// The file REJECTS, opened when the first recipe is set aside.
class Rejects {
 public:
  // `name_captures`: the places in the notes name the capture too (a run of many captures).
  Rejects(Console& console, bool name_captures)
      : console_(console), name_captures_(name_captures) {}

  // A line that the main loop dropped, at `line_no`: when it is the note of an earlier REJECTS
  // (the capture read is such a file), the recipe after it keeps that note's place if it is set
  // aside again. Asked of every dropped line with --keep-going: one that does not begin as a
  // note is passed over inline (5.1% fewer instructions in a whole run with the option on the
  // 1M-line mixed capture, callgrind).
  void NoteDroppedLine(std::string_view line, std::int64_t line_no) {
    if (line.starts_with(kFaultLineStart)) [[unlikely]] {
      NoteFaultLine(line, line_no);
    }
  }
  // A new capture starts: no note read before stands before its lines.
  void StartCapture() { old_note_line_ = 0; }

  // Sets aside the recipe whose capture stopped at `fault`: the line naming its first line and
  // the fault, then its lines as read (kept by `input`), go to REJECTS, up to the line before
  // the next header. That header is found among the lines already read (which are then read
  // again) or further on; the main loop goes on with it, or at the end of the input.
  void SetAside(const RecipeFault& fault, InputLines& input);

  std::int64_t RecipesSetAside() const { return recipes_set_aside_; }

 private:
  void NoteFaultLine(std::string_view line, std::int64_t line_no);
  void SetAsideLine(std::string_view line);
  // The place the note of the recipe that starts at `first` names.
  std::string PlaceOfRecipe(const RecipeOrigin& first) const;

  Console& console_;
  bool name_captures_;
  std::string old_place_;           // the place that the last note of an earlier REJECTS named
  std::int64_t old_note_line_ = 0;  // the line that note stands on in the capture being read
  std::int64_t recipes_set_aside_ = 0;
  LineBlock piece_;   // what goes to REJECTS in one write
  std::string rest_;  // a piece of a long line after a set-aside recipe
};

}  // namespace recipesort
