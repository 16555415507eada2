// Tests of the line editor: typed keys edit one line shown on the screen model.
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace recipesort {
namespace {

// Replays key presses through a line editor and checks both of its outputs: the text it holds and
// the cells and cursor of the screen it draws on. The helpers build single keys, and a table of
// key sequences covers plain editing through one parameterized test. Separate tests cover the ways
// a line ends, the length limit, and text that crosses a row end or scrolls the screen. In each
// test the screen is created and its cursor placed before the editor is built, because editing
// starts from where the cursor stands then.
Key Character(std::string_view text) {
  return Key{KeyName::kCharacter, std::string(text), 0};
}
Key Named(KeyName name) {
  return Key{name, {}, 0};
}

// Sends one key per byte, so it suits ASCII text only: a two-byte UTF-8 character would arrive as
// two separate keys. The results of Apply are dropped, so a caller that needs to know whether a
// key ended the line applies that key itself.
void TypeText(LineEditor& editor, std::string_view text) {
  for (const char character : text) editor.Apply(Character(std::string_view(&character, 1)));
}

// One row of the table: the keys are applied in order to an empty line, and the other fields
// describe the state after the last key. The expected column is 5 plus the number of characters,
// not bytes, left of the cursor. In HomeAndEnd three characters precede it, giving 8.
struct EditCase {
  std::string_view name;
  std::vector<Key> keys;
  std::string text;
  int cursor_column;  // on row 10, where typing began in column 5
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to show the parameter;
// without it a failure would print the struct as raw bytes.
void PrintTo(const EditCase& each, std::ostream* out) {
  *out << each.name;
}

class LineEditorTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorTest, EditsTheTextAndShowsIt) {
  const EditCase& test = GetParam();
  Screen screen;
  screen.MoveCursor(10, 5);
  LineEditor editor(screen);
  for (const Key& key : test.keys) editor.Apply(key);
  EXPECT_EQ(editor.Text(), test.text);
  // The four blanks are columns 1 to 4, left of where typing began. RowText drops trailing blanks,
  // so a case whose final text is empty would not match here and needs its own test.
  EXPECT_EQ(screen.RowText(10), "    " + test.text);
  EXPECT_EQ(screen.CursorRow(), 10);
  EXPECT_EQ(screen.CursorColumn(), test.cursor_column);
}

// Cases that expect no effect still check the cursor, since a key could leave the text alone and
// yet move it. In the last case the two bytes C3 A9 form one key: Left must step over both and
// Delete must remove both, or a stray byte would remain beside the "b".
INSTANTIATE_TEST_SUITE_P(
    LineEditor, LineEditorTest,
    ::testing::Values(
        EditCase{"Typing", {Character("a"), Character("b"), Character("c")}, "abc", 8},
        EditCase{"InsertAfterLeft",
                 {Character("a"), Character("c"), Named(KeyName::kLeft), Character("b")},
                 "abc",
                 7},
        EditCase{"BackspaceRemovesTheWrongCharacter",
                 {Character("a"), Character("x"), Named(KeyName::kBackspace), Character("b")},
                 "ab",
                 7},
        EditCase{"BackspaceAtTheStartDoesNothing",
                 {Character("a"), Named(KeyName::kHome), Named(KeyName::kBackspace)},
                 "a",
                 5},
        EditCase{"DeleteUnderTheCursor",
                 {Character("a"), Character("b"), Named(KeyName::kHome), Named(KeyName::kDelete)},
                 "b",
                 5},
        EditCase{"DeleteAtTheEndDoesNothing", {Character("a"), Named(KeyName::kDelete)}, "a", 6},
        EditCase{"HomeAndEnd",
                 {Character("b"), Named(KeyName::kHome), Character("a"), Named(KeyName::kEnd),
                  Character("c")},
                 "abc",
                 8},
        EditCase{"RightStopsAtTheEnd",
                 {Character("a"), Named(KeyName::kRight), Named(KeyName::kRight)},
                 "a",
                 6},
        EditCase{"LeftStopsAtTheStart", {Named(KeyName::kLeft), Character("a")}, "a", 6},
        EditCase{"EscapeEmptiesTheLine",
                 {Character("a"), Character("b"), Named(KeyName::kEscape), Character("c")},
                 "c",
                 6},
        EditCase{"CtrlUDeletesToTheStart",
                 {Character("a"), Character("b"), Character("c"), Named(KeyName::kLeft),
                  Named(KeyName::kDeleteToStart)},
                 "c",
                 5},
        EditCase{"CtrlKDeletesToTheEnd",
                 {Character("a"), Character("b"), Character("c"), Named(KeyName::kLeft),
                  Named(KeyName::kLeft), Named(KeyName::kDeleteToEnd)},
                 "a",
                 6},
        EditCase{"CtrlWDeletesTheBlanksAndTheWordBefore",
                 {Character("G"), Character("O"), Character(" "), Character("O"), Character("N"),
                  Named(KeyName::kLeft), Named(KeyName::kLeft), Named(KeyName::kDeleteWordBack)},
                 "ON",
                 5},
        EditCase{"CtrlWInsideAWordKeepsWhatFollows",
                 {Character("a"), Character(" "), Character("b"), Character("c"),
                  Named(KeyName::kLeft), Named(KeyName::kDeleteWordBack)},
                 "a c",
                 7},
        EditCase{"CtrlWAtTheStartDoesNothing",
                 {Character("a"), Named(KeyName::kHome), Named(KeyName::kDeleteWordBack)},
                 "a",
                 5},
        EditCase{
            "OtherKeysDoNothing",
            {Character("a"), Named(KeyName::kUp), Named(KeyName::kFunction), Named(KeyName::kTab)},
            "a",
            6},
        EditCase{"Utf8CharacterIsEditedWhole",
                 {Character("a"), Character("\xC3\xA9"), Named(KeyName::kLeft),
                  Named(KeyName::kDelete), Character("b")},
                 "ab",
                 7}),
    [](const ::testing::TestParamInfo<EditCase>& param_info) {
      // GoogleTest accepts only letters, digits and underscores in these names and requires them
      // to be unique within the suite, which limits what a new case may be called.
      return std::string(param_info.param.name);
    });

TEST(LineEditor, EnterEndsTheLineWithTheCursorAfterTheText) {
  Screen screen;
  screen.MoveCursor(3, 1);
  LineEditor editor(screen);
  TypeText(editor, "abc");
  editor.Apply(Named(KeyName::kHome));
  // True means the line has ended. Home had put the cursor in column 1, and Enter moves it to 1 +
  // 3 = 4, so later output does not overwrite the text.
  EXPECT_TRUE(editor.Apply(Named(KeyName::kEnter)));
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 4);
}

// Escape empties a line; on an empty line it ends the line as the one that leaves the question.
TEST(LineEditor, EscapeOnAnEmptyLineLeaves) {
  Screen screen;
  LineEditor editor(screen);
  TypeText(editor, "abc");
  // False means editing goes on: the first Escape only empties the line, and the second one ends
  // it.
  EXPECT_FALSE(editor.Apply(Named(KeyName::kEscape)));
  EXPECT_EQ(editor.Text(), "");
  EXPECT_TRUE(editor.Apply(Named(KeyName::kEscape)));
  EXPECT_EQ(editor.Text(), LineEditor::kLeaveLine);
  EXPECT_EQ(screen.RowText(1), "");  // nothing of it is shown
}

TEST(LineEditor, AcceptsAtMost255Bytes) {
  Screen screen;
  LineEditor editor(screen);
  TypeText(editor, std::string(300, 'n'));
  EXPECT_EQ(editor.Text(), std::string(LineEditor::kLongestLine, 'n'));
  EXPECT_EQ(LineEditor::kLongestLine, 255U);
  // Rows 1 to 3 take 240 of the 255 accepted bytes, which leaves 15 on row 4. More would show here
  // if refused keys were still drawn.
  EXPECT_EQ(screen.RowText(4), std::string(15, 'n'));
}

// A device that reads whole lines types them in one step, within the same limit; control bytes
// stay in the text and show as blanks.
TEST(LineEditor, TypesAWholeLineWithinTheLimit) {
  Screen screen;
  LineEditor editor(screen);
  editor.Type("\tab");
  EXPECT_EQ(editor.Text(), "\tab");
  EXPECT_EQ(screen.RowText(1), " ab");
  EXPECT_EQ(screen.CursorColumn(), 4);
  // Three bytes are already held, so 252 of the 300 fit and the rest are dropped.
  editor.Type(std::string(300, 'n'));
  EXPECT_EQ(editor.Text(), "\tab" + std::string(LineEditor::kLongestLine - 3, 'n'));
}

TEST(LineEditor, FollowsItsTextWhenTypingScrollsTheScreen) {
  Screen screen;
  screen.MoveCursor(25, 1);
  screen.WriteCharacters("status row");
  // Columns 71 to 80 leave room for exactly ten characters before the text wraps off row 24.
  screen.MoveCursor(24, 71);
  LineEditor editor(screen);
  TypeText(editor, "0123456789ABCDEFGHIJ");  // 10 on row 24, then the screen scrolls
  EXPECT_EQ(screen.RowText(23), std::string(70, ' ') + "0123456789");
  EXPECT_EQ(screen.RowText(24), "ABCDEFGHIJ");
  // Editing at the start draws the whole text again from where it now begins.
  editor.Apply(Named(KeyName::kHome));
  // The text now starts on row 23, because the scroll moved it up. Removing the "0" pulls "A" back
  // across the row end and must also blank the cell that the final "J" leaves.
  editor.Apply(Named(KeyName::kDelete));
  EXPECT_EQ(screen.RowText(23), std::string(70, ' ') + "123456789A");
  EXPECT_EQ(screen.RowText(24), "BCDEFGHIJ");
  EXPECT_EQ(screen.CursorRow(), 23);
  EXPECT_EQ(screen.CursorColumn(), 71);
  EXPECT_EQ(screen.RowText(25), "status row");
}

TEST(LineEditor, TypingInThePendingStateBeginsOnTheNextRow) {
  Screen screen;
  screen.MoveCursor(2, 80);
  // The "?" fills column 80 and leaves the cursor pending past the row end, still on row 2. The
  // first typed character therefore lands at row 3, column 1, and Home must return there rather
  // than to the position the editor was built at.
  screen.PrintText("?", false);
  LineEditor editor(screen);
  TypeText(editor, "ab");
  editor.Apply(Named(KeyName::kHome));
  EXPECT_EQ(screen.RowText(3), "ab");
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

}  // namespace
}  // namespace recipesort
