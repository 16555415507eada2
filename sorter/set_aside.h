// With --keep-going, a recipe that would end the run with an error screen is set aside in the
// file REJECTS instead, unchanged, with the lines after it up to the next header; REJECTS is
// then itself a capture, to be mended and run again.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "common/recipe_files.h"
#include "sorter/error_screens.h"
#include "sorter/sorting_state.h"

namespace recipesort {

// Without --keep-going: shows `screen` naming `screen_number` and ends the program. With it:
// notes `fault` for the main loop, which sets the recipe aside; the capture then returns.
void StopAtFault(SortingPass& pass, const ErrorScreen& screen, std::int64_t screen_number,
                 const RecipeFault& fault);

// Sets aside the recipe whose capture stopped at `pass.fault`: the line naming its first line
// and the fault, then its lines as read, go to REJECTS, up to the line before the next header.
// That header is found among the lines already read (which are then read again) or further on;
// the main loop goes on with it, or at the end of the input.
void SetAsideRecipe(SortingPass& pass);

// The line in REJECTS before a set-aside recipe; it begins with "> ", so it starts no recipe.
std::string FaultLine(const RecipeFault& fault, std::int64_t first_line_no);

}  // namespace recipesort
