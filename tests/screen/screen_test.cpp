// Tests of the screen model: where printed text lands, the number forms, scrolling, colours and
// the transcript's text form.
#include "screen/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace recipesort {
namespace {

// Calls the Screen's printing operations and reads back cells, row texts and the cursor on a grid
// of 25 rows and 80 columns, where rows 1 to 24 scroll and row 25 stays. Placement and number
// forms are tables of small functions, each run on a new screen. The count tests keep two screens
// side by side, one using ShowCountAt and the other MoveCursor, PrintText and PrintInteger, and
// both must look the same. RowText drops trailing blanks, so blanks that matter are checked
// through the cursor or single cells.
std::string Repeat(char character, int count) {
  return std::string(static_cast<std::size_t>(count), character);
}

// Writes a marker text at the start of every row, so that scrolling shows.
void LabelRows(Screen& screen) {
  for (int row = 1; row <= kScreenRows; ++row) {
    // Moving to each row, instead of ending lines, keeps the labels from scrolling. The cursor is
    // left on row 25, so a case moves it before it prints.
    screen.MoveCursor(row, 1);
    screen.WriteCharacters("row " + std::to_string(row));
  }
}

struct PlacementCase {
  // Also the test's name in GoogleTest: unique, and only letters and digits.
  std::string_view name;
  // Gets a new screen, blank and with the cursor in row 1, column 1.
  std::function<void(Screen&)> act;
  int cursor_row;
  // 81 stands for the pending state: column 80 is written, but the move to the next row waits
  // until something more is printed.
  int cursor_column;
  // Only the rows listed are compared, so a case names those that its rule could disturb.
  std::vector<std::pair<int, std::string>> rows;  // row number and its expected text
};

// Lets GoogleTest print the case's name; the function object in the struct has no readable form.
void PrintTo(const PlacementCase& each, std::ostream* out) {
  *out << each.name;
}

class PlacementTest : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementTest, PutsTextAndCursorWhereThePrintingRulesSay) {
  const PlacementCase& test = GetParam();
  Screen screen;
  test.act(screen);
  EXPECT_EQ(screen.CursorRow(), test.cursor_row);
  EXPECT_EQ(screen.CursorColumn(), test.cursor_column);
  for (const auto& [row, text] : test.rows) EXPECT_EQ(screen.RowText(row), text) << "row " << row;
}

// The cases follow from one rule: an item that does not fit in the rest of its row starts on the
// next row, and only one longer than a whole row is split. A character written in column 80 does
// not move the cursor down by itself, which keeps a following line end from skipping a row.
INSTANTIATE_TEST_SUITE_P(
    Screen, PlacementTest,
    ::testing::Values(
        PlacementCase{"CharacterInColumn80LeavesThePendingColumn",
                      [](Screen& s) {
                        // The one character fits exactly, so row 4 stays empty and the cursor
                        // reads 81.
                        s.MoveCursor(3, 80);
                        s.PrintText("X", false);
                      },
                      3,
                      81,
                      {{3, Repeat(' ', 79) + "X"}, {4, ""}}},
        PlacementCase{"CharacterInThePendingStateStartsTheNextRow",
                      [](Screen& s) {
                        s.MoveCursor(3, 80);
                        // "X" fills column 80; "Y" finds the cursor pending, goes to row 4, column
                        // 1, and leaves it in column 2.
                        s.WriteCharacters("XY");
                      },
                      4,
                      2,
                      {{3, Repeat(' ', 79) + "X"}, {4, "Y"}}},
        PlacementCase{"LineEndFromThePendingStateMovesOnce",
                      [](Screen& s) {
                        // The line end resolves the pending move and adds none of its own, so "B"
                        // lands on row 2, not on row 3.
                        s.PrintText(Repeat('A', 80), true);
                        s.PrintText("B", false);
                      },
                      2,
                      2,
                      {{1, Repeat('A', 80)}, {2, "B"}}},
        PlacementCase{"ItemThatWouldNotFitStartsOnTheNextRow",
                      [](Screen& s) {
                        s.MoveCursor(5, 75);
                        // Ten characters from column 75 would reach column 84, so the whole item
                        // moves down and row 5 stays empty.
                        s.PrintText("0123456789", false);
                      },
                      6,
                      11,
                      {{5, ""}, {6, "0123456789"}}},
        PlacementCase{"ItemEndingInColumn80StaysOnItsRow",
                      [](Screen& s) {
                        s.MoveCursor(5, 71);
                        // From column 71 the same ten characters end exactly in column 80: the
                        // last start at which they still fit.
                        s.PrintText("0123456789", false);
                      },
                      5,
                      81,
                      {{5, Repeat(' ', 70) + "0123456789"}, {6, ""}}},
        PlacementCase{"ItemLongerThanARowInColumn1IsSplit",
                      [](Screen& s) { s.PrintText(Repeat('L', 100), false); },
                      2,
                      21,
                      {{1, Repeat('L', 80)}, {2, Repeat('L', 20)}}},
        PlacementCase{"ItemLongerThanARowElsewhereStartsOnTheNextRowFirst",
                      [](Screen& s) {
                        s.MoveCursor(1, 5);
                        // 90 characters do not fit from column 5, so the item first moves to row 2
                        // and is split only there, into 80 and 10.
                        s.PrintText(Repeat('L', 90), false);
                      },
                      3,
                      11,
                      {{1, ""}, {2, Repeat('L', 80)}, {3, Repeat('L', 10)}}},
        PlacementCase{"EmptyItemInThePendingStateDoesNotMove",
                      [](Screen& s) {
                        s.MoveCursor(7, 80);
                        s.PrintText("X", false);
                        // An empty item has no character to place, so it must not trigger the
                        // waiting move to row 8.
                        s.PrintText("", false);
                      },
                      7,
                      81,
                      {{8, ""}}},
        PlacementCase{"OneCharacterWithLineEndAtRow23Column80DoesNotScroll",
                      [](Screen& s) {
                        LabelRows(s);
                        s.MoveCursor(23, 80);
                        // The character leaves the cursor pending and the line end moves it once,
                        // to row 24. A second move would scroll and push "row 1" off the screen.
                        s.PrintText("Z", true);
                      },
                      24,
                      1,
                      {{1, "row 1"}, {23, "row 23" + Repeat(' ', 73) + "Z"}, {24, "row 24"}}},
        PlacementCase{"LineEndOnRow24ScrollsRows1To24AndKeepsRow25",
                      [](Screen& s) {
                        LabelRows(s);
                        s.MoveCursor(24, 10);
                        // An empty text with a line end is a bare line end. On row 24 there is no
                        // row to go down to within the scrolling part, so rows 1 to 24 move up and
                        // the cursor stays on row 24.
                        s.PrintText("", true);
                      },
                      24,
                      1,
                      {{1, "row 2"}, {23, "row 24"}, {24, ""}, {25, "row 25"}}},
        PlacementCase{"TextRunningPastRow24ScrollsAndKeepsRow25",
                      [](Screen& s) {
                        LabelRows(s);
                        s.MoveCursor(24, 1);
                        // 80 characters overwrite the label on row 24, the scroll carries them to
                        // row 23, and the last five start the new row 24. That is why "row 23" is
                        // found on row 22 and "row 24" nowhere.
                        s.PrintText(Repeat('W', 85), false);
                      },
                      24,
                      6,
                      {{22, "row 23"}, {23, Repeat('W', 80)}, {24, "WWWWW"}, {25, "row 25"}}},
        PlacementCase{"LineEndOnRow25StaysOnRow25",
                      [](Screen& s) {
                        LabelRows(s);
                        s.MoveCursor(25, 40);
                        // Row 25 lies outside the scrolling part: the cursor only returns to
                        // column 1 and "row 1" stays where it is.
                        s.PrintText("", true);
                      },
                      25,
                      1,
                      {{1, "row 1"}, {25, "row 25"}}},
        PlacementCase{"NumberIsPlacedAsOneItemWithItsTrailingBlank",
                      [](Screen& s) {
                        s.MoveCursor(1, 77);
                        // The trailing blank counts for the fit. Without it " 123" would end
                        // exactly in column 80 and stay on row 1.
                        s.PrintInteger(123, false);  // " 123 " needs columns 77 to 81
                      },
                      2,
                      6,
                      {{1, ""}, {2, " 123"}}},
        PlacementCase{"ClearScreenBlanksEverythingAndHomesTheCursor",
                      [](Screen& s) {
                        LabelRows(s);
                        s.ClearScreen();
                      },
                      1,
                      1,
                      {{1, ""}, {25, ""}}}),
    [](const ::testing::TestParamInfo<PlacementCase>& param_info) {
      return std::string(param_info.param.name);
    });

struct NumberCase {
  std::string_view name;
  std::function<void(Screen&)> print;
  std::string expected;  // the characters written from column 1
};

void PrintTo(const NumberCase& each, std::ostream* out) {
  *out << each.name;
}

class NumberFormTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormTest, WritesTheNumberForm) {
  const NumberCase& test = GetParam();
  Screen screen;
  test.print(screen);
  // Row text drops trailing blanks, so the written length is read from the cursor instead.
  std::string written;
  // Everything before the cursor was written by the call, since the screen is new. This holds
  // while the form stays on row 1; the longest here has 21 characters.
  for (int column = 1; column < screen.CursorColumn(); ++column) {
    written += static_cast<char>(screen.At(1, column).glyph);
  }
  EXPECT_EQ(written, test.expected);
}

constexpr std::int64_t kLargest = std::numeric_limits<std::int64_t>::max();
// Its magnitude has no positive 64-bit counterpart, so digits cannot be taken from a plain
// negation of it.
constexpr std::int64_t kSmallest = std::numeric_limits<std::int64_t>::min();

// The free form is a blank or a minus, the digits and one blank. PrintCount4 aligns to the right
// in four places, counts the minus as one of them and adds no blank. A number that needs more is
// written in full behind a percent sign: -999 just fits, while -1000 needs five places and gives
// "%-1000".
INSTANTIATE_TEST_SUITE_P(
    Screen, NumberFormTest,
    ::testing::Values(
        NumberCase{"FreeFormZero", [](Screen& s) { s.PrintInteger(0, false); }, " 0 "},
        NumberCase{"FreeFormSeven", [](Screen& s) { s.PrintInteger(7, false); }, " 7 "},
        NumberCase{"FreeFormMinusTwelve", [](Screen& s) { s.PrintInteger(-12, false); }, "-12 "},
        NumberCase{"FreeFormSmallest16Bit", [](Screen& s) { s.PrintInteger(-32768, false); },
                   "-32768 "},
        NumberCase{"FreeFormBeyond16Bit", [](Screen& s) { s.PrintInteger(1234567, false); },
                   " 1234567 "},
        NumberCase{"FreeFormLargest64Bit", [](Screen& s) { s.PrintInteger(kLargest, false); },
                   " 9223372036854775807 "},
        NumberCase{"FreeFormSmallest64Bit", [](Screen& s) { s.PrintInteger(kSmallest, false); },
                   "-9223372036854775808 "},
        NumberCase{"Count4One", [](Screen& s) { s.PrintCount4(1); }, "   1"},
        NumberCase{"Count4Zero", [](Screen& s) { s.PrintCount4(0); }, "   0"},
        NumberCase{"Count4FourDigits", [](Screen& s) { s.PrintCount4(9999); }, "9999"},
        NumberCase{"Count4MinusFive", [](Screen& s) { s.PrintCount4(-5); }, "  -5"},
        NumberCase{"Count4MinusThreeDigits", [](Screen& s) { s.PrintCount4(-999); }, "-999"},
        NumberCase{"Count4TooWideGetsAPercentSign", [](Screen& s) { s.PrintCount4(12345); },
                   "%12345"},
        NumberCase{"Count4TooWideNegative", [](Screen& s) { s.PrintCount4(-1000); }, "%-1000"},
        NumberCase{"Count4Smallest64Bit", [](Screen& s) { s.PrintCount4(kSmallest); },
                   "%-9223372036854775808"}),
    [](const ::testing::TestParamInfo<NumberCase>& param_info) {
      return std::string(param_info.param.name);
    });

// The free form of a number printed after another: one more (the line count after every read,
// carried across every digit), a jump, a step back, through zero from below, and the ends of the
// 64-bit range. Each reads as its sign place (a blank, or the minus), its decimal digits and one
// blank, whatever was printed before it.
TEST(ScreenNumberForms, EverySequenceOfNumbersGivesEachItsOwnFreeForm) {
  // Builds the expected form from std::to_string, independently of the screen's own way of making
  // digits.
  const auto free_form = [](std::int64_t number) {
    return (number < 0 ? "" : " ") + std::to_string(number) + " ";
  };
  // Checks the helper against forms written out by hand, since a mistake in it would affect every
  // comparison below.
  ASSERT_EQ(free_form(-12), "-12 ");
  ASSERT_EQ(free_form(1000), " 1000 ");
  std::vector<std::int64_t> numbers;
  // Runs from -12 through zero and past 10, 100 and 1000, where a digit is added or the sign place
  // changes.
  for (std::int64_t number = -12; number <= 1100; ++number) numbers.push_back(number);
  for (const std::int64_t number : {99998, 99999, 100000, 100001, 7, 7, 5, 1000, 999, 1000}) {
    numbers.push_back(number);
  }
  // Stops below the largest value, which is added on its own: counting on past it would overflow
  // the loop variable.
  for (std::int64_t number = kLargest - 2; number < kLargest; ++number) numbers.push_back(number);
  numbers.push_back(kLargest);
  numbers.push_back(kSmallest);
  numbers.push_back(kSmallest + 1);
  // One screen serves the whole list, so anything it keeps from the number before could spoil the
  // next one and would be noticed.
  Screen screen;
  for (const std::int64_t number : numbers) {
    screen.ClearScreen();
    screen.PrintInteger(number, false);
    const std::string expected = free_form(number);
    // RowText drops the trailing blank; the cursor shows it.
    ASSERT_EQ(screen.RowText(1) + " ", expected) << number;
    // The cursor stands one past the last character: " 7 " has three, which gives column 4.
    ASSERT_EQ(screen.CursorColumn(), static_cast<int>(expected.size()) + 1) << number;
  }
  screen.ClearScreen();
  screen.PrintInteger(kLargest, false);
  // The two ends of the range are compared with literals too, which do not depend on the helper.
  EXPECT_EQ(screen.RowText(1), " 9223372036854775807");
  screen.ClearScreen();
  screen.PrintInteger(kSmallest, false);
  EXPECT_EQ(screen.RowText(1), "-9223372036854775808");
}

// The line count's way: a count shown at a place lands as MoveCursor, PrintText and PrintInteger
// do, in the row (with the colours in force) and across the row end alike.
TEST(ScreenNumberForms, ACountLandsAsTextThenInteger) {
  // The text has 17 characters, so these columns lie on both sides of the fit. From column 61 the
  // form " 1 " ends exactly in column 80, while " 42 " has to move to row 4. From column 70 the
  // text itself no longer fits.
  for (const int column : {1, 25, 57, 58, 59, 60, 61, 70, 78, 80}) {
    for (const std::int64_t number : {1, 42, 9999999, -3}) {
      Screen together;
      Screen apart;
      // Colours unlike those of a new screen make a cell written in the wrong colours differ from
      // its counterpart.
      for (Screen* screen : {&together, &apart}) screen->SetColours(14, 1);
      together.ShowCountAt(3, column, "Input File Line #", number);
      apart.MoveCursor(3, column);
      apart.PrintText("Input File Line #", false);
      apart.PrintInteger(number, false);
      // Text and number together have at most 26 characters, so from row 3 they reach no further
      // than row 4.
      for (int row = 3; row <= 4; ++row) {
        for (int cell_column = 1; cell_column <= kScreenColumns; ++cell_column) {
          ASSERT_EQ(together.At(row, cell_column), apart.At(row, cell_column))
              << column << " " << number << " " << row << "," << cell_column;
        }
      }
      EXPECT_EQ(together.CursorRow(), apart.CursorRow()) << column << " " << number;
      EXPECT_EQ(together.CursorColumn(), apart.CursorColumn()) << column << " " << number;
    }
  }
}

constexpr std::string_view kCountText = "Input File Line #";

// What happens to a screen between two counts, and the step of the number after it.
struct Between {
  // Shown through SCOPED_TRACE, so a failure tells which step came before it.
  const char* what;
  // Run once on each of the two screens, so it must do the same to both and keep no state of its
  // own.
  std::function<void(Screen&)> act;
  std::int64_t step;  // added to the number before the next count
};

// Every cell (glyph and colours) and the cursor of two screens.
void ExpectSameScreens(const Screen& held, const Screen& printed, std::int64_t number) {
  // The snapshot compares the text of the whole screen first; the loop then compares single cells,
  // where colours count as well. A failed ASSERT leaves this function only, not the test that
  // called it.
  ASSERT_EQ(held.Snapshot(), printed.Snapshot()) << number;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      ASSERT_EQ(held.At(row, column), printed.At(row, column))
          << number << " at " << row << "," << column;
    }
  }
  ASSERT_EQ(held.CursorRow(), printed.CursorRow()) << number;
  ASSERT_EQ(held.CursorColumn(), printed.CursorColumn()) << number;
}

// The line count is printed again and again at one place. Whatever happens between two prints
// (another write over its digits, a colour change, a scroll, a cleared screen, another text or
// number), each print leaves the cells and cursor as PrintText and PrintInteger would.
TEST(ScreenNumberForms, ARepeatedCountLandsAsTextThenIntegerWhateverHappensBetween) {
  const std::vector<Between> steps = {
      {"nothing", [](Screen&) {}, 1},
      {"a write over the last digit",
       [](Screen& s) {
         // The text fills columns 25 to 41 and the number's sign place is column 42. In the first
         // round 98 stands in columns 43 and 44, so the "X" replaces its last digit, which the
         // next print must write again.
         s.MoveCursor(24, 44);
         s.PrintText("X", false);
       },
       1},
      {"nothing", [](Screen&) {}, 1},
      {"a colour change", [](Screen& s) { s.SetColours(12, 1); }, 1},
      {"a scroll", [](Screen& s) { s.LineEnd(); }, 1},
      {"nothing, up to a carry", [](Screen&) {}, 1},
      {"a print elsewhere", [](Screen& s) { s.PrintInteger(5, true); }, 1},
      {"the same number again", [](Screen&) {}, 0},
      {"a jump", [](Screen&) {}, 7},
      {"a step back", [](Screen&) {}, -3},
      {"a cleared screen", [](Screen& s) { s.ClearScreen(); }, 1},
      {"nothing", [](Screen&) {}, 1},
  };
  // Both screens live through all the rounds, so each count is printed over what the earlier steps
  // left.
  Screen together;
  Screen apart;
  std::int64_t number = 97;
  for (int round = 0; round < 3; ++round) {
    for (const Between& step : steps) {
      SCOPED_TRACE(step.what);
      // The step comes before the count on both screens, so it disturbs a count already shown.
      for (Screen* screen : {&together, &apart}) step.act(*screen);
      // A step of 0 repeats the same number. The first count is 98, since the step is added before
      // printing.
      number += step.step;
      // In row 24 from column 25 the count fits its row, so only the scroll step moves it up.
      together.ShowCountAt(24, 25, kCountText, number);
      apart.MoveCursor(24, 25);
      apart.PrintText(kCountText, false);
      apart.PrintInteger(number, false);
      ExpectSameScreens(together, apart, number);
    }
    number = 9999 - 3;  // the next rounds cross a carry into a fifth digit
  }
}

// Where a count is shown, and the number it showed last.
struct CountAt {
  int row;
  int column;
  std::int64_t last;
};

// What happens to a screen between two runs of counts at one place, and the step of the number
// after it.
struct BetweenRuns {
  const char* what;
  std::function<void(Screen&, const CountAt&)> act;
  std::int64_t step;  // added to the number before the next count
};

// Another text of the count's length.
constexpr std::string_view kOtherCountText = "Input File Page #";
static_assert(kOtherCountText.size() == kCountText.size());

// Runs of counts of several lengths, with each kind of operation between them: the screen looks as
// if every count had been printed in full. A count shown between two runs with the last number
// again ends the holding only by its place or text: the next run's first number is one more.
TEST(ScreenHeldCount, TheScreenIsAsIfEveryCountWerePrinted) {
  const std::vector<BetweenRuns> steps = {
      {"nothing", [](Screen&, const CountAt&) {}, 1},
      {"a look at the screen", [](Screen& c, const CountAt&) { static_cast<void>(c.Snapshot()); },
       1},
      {"the same colours again", [](Screen& c, const CountAt&) { c.SetColours(14, 1); }, 1},
      {"other colours", [](Screen& c, const CountAt&) { c.SetColours(12, 1); }, 1},
      {"a write over the last digit",
       [](Screen& c, const CountAt&) {
         c.MoveCursor(3, 44);
         c.PrintText("X", false);
       },
       1},
      {"a scroll",
       [](Screen& c, const CountAt&) {
         c.MoveCursor(24, 1);
         c.PrintText("bottom", true);
       },
       1},
      {"a cleared screen", [](Screen& c, const CountAt&) { c.ClearScreen(); }, 1},
      {"the same number again", [](Screen&, const CountAt&) {}, 0},
      {"a jump", [](Screen&, const CountAt&) {}, 7},
      {"a step back", [](Screen&, const CountAt&) {}, -3},
      {"a count elsewhere",
       [](Screen& c, const CountAt& at) { c.ShowCountAt(5, 1, kCountText, at.last); }, 1},
      {"a count in another row",
       [](Screen& c, const CountAt& at) {
         c.ShowCountAt(at.row == 5 ? 6 : 5, at.column, kCountText, at.last);
       },
       1},
      {"a count in another column",
       [](Screen& c, const CountAt& at) {
         c.ShowCountAt(at.row, at.column + 1, kCountText, at.last);
       },
       1},
      {"another text at the same place",
       [](Screen& c, const CountAt& at) {
         c.ShowCountAt(at.row, at.column, kOtherCountText, at.last);
       },
       1},
  };
  struct Place {
    int row;
    int column;
  };
  // In its row; and where the text or the number reaches past the row end, so that every print
  // moves on to the next row (and on row 24 scrolls the screen).
  for (const Place place : {Place{3, 25}, Place{24, 60}, Place{12, 50}}) {
    Screen held;
    Screen printed;
    std::int64_t number = 9999 - 70;  // the runs cross a carry into a fifth digit
    for (const int run : {1, 2, 3, 64, 200}) {
      for (const BetweenRuns& step : steps) {
        SCOPED_TRACE(std::string(step.what) + ", run of " + std::to_string(run) + " at " +
                     std::to_string(place.row) + "," + std::to_string(place.column));
        const CountAt at{place.row, place.column, number};
        step.act(held, at);
        step.act(printed, at);
        number += step.step;
        for (int call = 0; call < run; ++call, ++number) {
          held.ShowCountAt(place.row, place.column, kCountText, number);
          printed.MoveCursor(place.row, place.column);
          printed.PrintText(kCountText, false);
          printed.PrintInteger(number, false);
        }
        --number;
        ExpectSameScreens(held, printed, number);
      }
    }
  }
}

TEST(ScreenColours, CellsTakeTheColoursInForceAsShown) {
  Screen screen;
  // The colours of a new screen: 7 on 0, without blinking.
  EXPECT_EQ(screen.At(1, 1), (Cell{' ', 7, 0, false}));
  screen.SetColours(15, 8);  // background 8 shows as black
  screen.ClearScreen();
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 15, 0, false}));
  screen.SetColours(28, 1);  // foreground 28 is 12, blinking
  screen.PrintText("A", false);
  EXPECT_EQ(screen.At(1, 1), (Cell{'A', 12, 1, true}));
  // SetColours recolours no cell that is already there: the neighbour keeps the colours it got
  // from ClearScreen.
  EXPECT_EQ(screen.At(1, 2), (Cell{' ', 15, 0, false}));
  // The getters return the value as it was set, 28, while the cell holds what is shown: 28 less 16
  // is 12, with blinking.
  EXPECT_EQ(screen.Foreground(), 28);
  EXPECT_EQ(screen.Background(), 1);
}

TEST(ScreenColours, ScrolledInRowTakesTheColoursInForce) {
  Screen screen;
  screen.MoveCursor(24, 1);
  screen.SetColours(14, 1);
  screen.LineEnd();
  // Only the row that comes in at the bottom is filled in the new colours; row 25 takes no part in
  // the scroll and keeps its old ones.
  EXPECT_EQ(screen.At(24, 40), (Cell{' ', 14, 1, false}));
  EXPECT_EQ(screen.At(25, 40), (Cell{' ', 7, 0, false}));
}

TEST(ScreenGeneration, RisesWithEveryVisibleChange) {
  Screen screen;
  std::uint64_t last = screen.Generation();
  // The order matters, since each call must change something when its turn comes: the line end,
  // for example, leaves row 4 because the cursor was moved there before.
  const std::vector<std::function<void()>> changes = {
      [&] { screen.PrintText("x", false); },
      [&] { screen.MoveCursor(4, 4); },
      [&] {
        screen.SetCursorShape(CursorShape{false, 0, 7});
      },
      [&] { screen.LineEnd(); },
      [&] { screen.ClearScreen(); },
  };
  for (const auto& change : changes) {
    change();
    EXPECT_GT(screen.Generation(), last);
    // Taken again after each change, so every single one has to raise the number, not just the
    // series as a whole.
    last = screen.Generation();
  }
}

TEST(ScreenSnapshot, IsTwentyFiveTrimmedRowsAndAFormFeedLine) {
  Screen screen;
  // The three blanks at the end are there to be trimmed from the snapshot.
  screen.PrintText("Hello   ", true);
  screen.MoveCursor(3, 5);
  screen.PrintText("\xE4 \xDA\xC4\xBF", false);  // Σ and a frame's top
  // "end" fills columns 78 to 80 and leaves the cursor pending on row 25, which must add no line
  // to the snapshot.
  screen.MoveCursor(25, 78);
  screen.PrintText("end", false);

  std::string expected = "Hello\n\n    \u03A3 \u250C\u2500\u2510\n";
  // Rows 4 to 24 are empty but still give a line each; with rows 1 to 3 and 25 that makes 25 lines
  // before the form feed.
  for (int row = 4; row <= 24; ++row) expected += "\n";
  expected += Repeat(' ', 77) + "end\n\f\n";
  EXPECT_EQ(screen.Snapshot(), expected);
}

TEST(Cp437, GlyphsThatTheProgramShowsHaveTheirUnicodeForms) {
  const std::vector<std::pair<int, std::string_view>> glyphs = {
      {155, "\u00A2"}, {157, "\u00A5"}, {179, "\u2502"}, {191, "\u2510"}, {192, "\u2514"},
      {196, "\u2500"}, {217, "\u2518"}, {218, "\u250C"}, {220, "\u2584"}, {228, "\u03A3"},
      {232, "\u03A6"}, {234, "\u03A9"}, {238, "\u03B5"}, {251, "\u221A"}, {130, "\u00E9"},
      {1, "\u263A"},   {127, "\u2302"}, {0, " "},        {255, "\u00A0"},
  };
  // The pairs hold int so that the table can list plain numbers; the cast gives the byte type. 0
  // gives an ordinary blank, but 255 a no-break space, which is another character.
  for (const auto& [byte, utf8] : glyphs) {
    EXPECT_EQ(Cp437ToUtf8(static_cast<std::uint8_t>(byte)), utf8) << "byte " << byte;
  }
}

// Every byte's code point in the standard code page 437 mapping, with the classic pictures for
// bytes 1 to 31 and 127. Byte 0 is NUL there; the screen shows it as a blank.
constexpr std::array<char32_t, 256> kStandardCp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  //   0 to   7
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  //   8 to  15
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  //  16 to  23
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  //  24 to  31
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  //  32 to  39
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //  40 to  47
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  //  48 to  55
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //  56 to  63
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  //  64 to  71
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //  72 to  79
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  //  80 to  87
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //  88 to  95
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  //  96 to 103
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 104 to 111
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 112 to 119
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 120 to 127
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 128 to 135
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 136 to 143
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 144 to 151
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 152 to 159
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // 160 to 167
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // 168 to 175
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // 176 to 183
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // 184 to 191
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // 192 to 199
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // 200 to 207
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // 208 to 215
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // 216 to 223
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // 224 to 231
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // 232 to 239
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // 240 to 247
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // 248 to 255
};

// UTF-8 of a code point below U+10000, written out here apart from the screen's own encoder.
std::string Utf8Of(char32_t code_point) {
  const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
  if (code_point < 0x80) return {byte(code_point)};
  if (code_point < 0x800) return {byte(0xC0 | code_point >> 6), byte(0x80 | (code_point & 0x3F))};
  return {byte(0xE0 | code_point >> 12), byte(0x80 | (code_point >> 6 & 0x3F)),
          byte(0x80 | (code_point & 0x3F))};
}

TEST(Cp437, EveryByteShowsAsItsStandardCodePoint) {
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t code_point = kStandardCp437[static_cast<std::size_t>(byte)];
    EXPECT_EQ(Cp437ToUtf8(static_cast<std::uint8_t>(byte)), Utf8Of(code_point))
        << "byte " << byte << ", U+" << std::hex << static_cast<std::uint32_t>(code_point);
  }
}

TEST(Cp437, EveryByteGivesOneDistinctCharacter) {
  std::vector<std::string> seen;
  for (int byte = 1; byte < 256; ++byte) {  // byte 0 shows as a blank, like byte 32
    const std::string_view utf8 = Cp437ToUtf8(static_cast<std::uint8_t>(byte));
    ASSERT_FALSE(utf8.empty()) << "byte " << byte;
    // Printable ASCII must come out unchanged. 127 is left out because this code page shows a
    // glyph there, U+2302.
    if (byte >= 32 && byte < 127) {
      EXPECT_EQ(utf8, std::string(1, static_cast<char>(byte)));
    }
    // One character: a lead byte and only continuation bytes after it.
    for (std::size_t index = 1; index < utf8.size(); ++index) {
      // Continuation bytes have the form 10xxxxxx, so the top two bits must be 0x80. The cast
      // avoids negative values where char is signed.
      EXPECT_EQ(static_cast<unsigned char>(utf8[index]) & 0xC0, 0x80) << "byte " << byte;
    }
    seen.emplace_back(utf8);
  }
  // std::unique finds only equal neighbours, so the list must be sorted first. If it returns the
  // end, no two bytes share a character.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
}

}  // namespace
}  // namespace recipesort
