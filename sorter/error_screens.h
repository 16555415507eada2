// The eight screens that stop the sorting pass at a malformed recipe, as constant data, and the
// one operation that shows any of them and ends the program.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "console/console.h"

namespace recipesort {

struct ErrorScreenLine {
  int row;
  std::string_view text;
};

struct ErrorScreen {
  std::string_view heading;
  int heading_row;
  int heading_column;
  int box_top;
  int box_bottom;
  int box_left;
  int box_right;
  int message_column;                      // where every message line starts
  std::span<const ErrorScreenLine> lines;  // from top to bottom, without the line-number line
  int number_row;                          // the line-number line
  std::string_view before_number;
  std::string_view after_number;
  std::string_view problem;  // the plain-text message printed after the screen is given back
};

extern const ErrorScreen kCompuChefError;
extern const ErrorScreen kMealMasterColumnError;
extern const ErrorScreen kMealMasterEndError;
extern const ErrorScreen kMrsError;
extern const ErrorScreen kOtherError;
extern const ErrorScreen kPlatteroError;
extern const ErrorScreen kStevensError;
extern const ErrorScreen kVittlesError;

// Draws `screen` in yellow on blue with `line_number` in its line-number line, sounds the alert,
// waits for a key at a terminal (none in a transcript), and ends the program with the status of
// a recipe error.
[[noreturn]] void ShowRecipeError(Console& console, const ErrorScreen& screen,
                                  std::int64_t line_number);

// Draws the screen as ShowRecipeError does, without the alert and without ending the program.
void DrawRecipeError(Console& console, const ErrorScreen& screen, std::int64_t line_number);

}  // namespace recipesort
