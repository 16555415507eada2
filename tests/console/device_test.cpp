// Tests of the devices: the terminal painter's output, the line editor on the screen model, the
// transcript's format and input rules, and the terminal device on a pseudo-terminal.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/device.h"
#include "console/signals.h"
#include "console/terminal_device.h"

namespace recipesort {
namespace {

// ---- The painter ----

TEST(ColourSequence, MapsPcColoursToTheAnsiColoursTheyMean) {
  struct ColourCase {
    int foreground;
    int background;
    bool blink;
    std::string_view expected;
  };
  const std::vector<ColourCase> cases = {
      {0, 0, false, "\x1b[0;30;40m"},   // black on black
      {1, 4, false, "\x1b[0;34;41m"},   // blue on red
      {3, 6, false, "\x1b[0;36;43m"},   // cyan on brown
      {4, 1, false, "\x1b[0;31;44m"},   // red on blue
      {6, 3, false, "\x1b[0;33;46m"},   // brown on cyan
      {7, 5, false, "\x1b[0;37;45m"},   // white on magenta
      {8, 2, false, "\x1b[0;90;42m"},   // dark grey on green
      {10, 7, false, "\x1b[0;92;47m"},  // light green on white
      {14, 1, false, "\x1b[0;93;44m"},  // yellow on blue
      {15, 1, false, "\x1b[0;97;44m"},  // bright white on blue
      {12, 0, true, "\x1b[0;91;40;5m"},
  };
  for (const ColourCase& test : cases) {
    const Cell cell{'x', static_cast<std::uint8_t>(test.foreground),
                    static_cast<std::uint8_t>(test.background), test.blink};
    EXPECT_EQ(ColourSequence(cell), test.expected) << test.foreground << " on " << test.background;
  }
}

TEST(CursorStyle, BlockForTheFullCellUnderlineForTheBottomLine) {
  EXPECT_TRUE(IsBlockCursor(CursorShape{true, 0, 7}));
  EXPECT_FALSE(IsBlockCursor(CursorShape{true, 7, 7}));
  EXPECT_FALSE(IsBlockCursor(CursorShape{true, 6, 7}));
}

class PainterTest : public ::testing::Test {
 protected:
  PainterTest() { painter.Paint(screen, kScreenRows, kScreenColumns); }
  std::string Paint() { return painter.Paint(screen, kScreenRows, kScreenColumns); }
  Screen screen;
  TerminalPainter painter;
};

TEST_F(PainterTest, FirstPaintClearsAndDrawsEveryCell) {
  TerminalPainter fresh;
  const std::string out = fresh.Paint(screen, kScreenRows, kScreenColumns);
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0U);
  EXPECT_NE(out.find("\x1b[0;37;40m" + std::string(80, ' ')), std::string::npos);
  EXPECT_NE(out.find("\x1b[?25h"), std::string::npos);
}

TEST_F(PainterTest, NothingChangedWritesNothing) {
  EXPECT_EQ(Paint(), "");
}

TEST_F(PainterTest, ChangedCellsAreWrittenWithOneMoveAndOneColourCode) {
  screen.SetColours(15, 1);
  screen.MoveCursor(5, 10);
  screen.PrintText("AB", false);
  // The terminal's cursor ends after "B", where the model's cursor is: no move after.
  EXPECT_EQ(Paint(), "\x1b[5;10H\x1b[0;97;44mAB");
  screen.MoveCursor(5, 20);
  screen.PrintText("C", false);
  EXPECT_EQ(Paint(), "\x1b[5;20HC");  // same colours: no colour code
}

TEST_F(PainterTest, GlyphsGoOutAsUtf8AndTheCursorIsPlacedLast) {
  screen.MoveCursor(2, 1);
  screen.PrintText("\xC4", false);
  screen.MoveCursor(9, 9);
  // The colours are those of the last cell drawn before: no colour code.
  EXPECT_EQ(Paint(), "\x1b[2;1H\u2500\x1b[9;9H");
}

TEST_F(PainterTest, PendingCursorIsShownInColumn80) {
  screen.MoveCursor(3, 80);
  screen.PrintText("Z", false);
  EXPECT_EQ(Paint(), "\x1b[3;80HZ\x1b[3;80H");
}

TEST_F(PainterTest, CursorStyleAndVisibilityAreSentWhenTheyChange) {
  screen.SetCursorShape(CursorShape{true, 0, 7});
  EXPECT_EQ(Paint(), "\x1b[2 q");
  screen.SetCursorShape(CursorShape{false, 0, 7});
  EXPECT_EQ(Paint(), "\x1b[?25l");
  screen.SetCursorShape(CursorShape{true, 7, 7});
  EXPECT_EQ(Paint(), "\x1b[4 q\x1b[?25h");
}

TEST_F(PainterTest, SmallTerminalGetsOnlyTheCellsItCanShow) {
  TerminalPainter small;
  screen.MoveCursor(22, 70);
  screen.PrintText("far", false);
  const std::string out = small.Paint(screen, 20, 40);
  EXPECT_EQ(out.find("far"), std::string::npos);
  EXPECT_NE(out.find("\x1b[20;40H"), std::string::npos);  // the cursor at the terminal's corner
  EXPECT_EQ(out.find("\x1b[21;"), std::string::npos);
}

TEST_F(PainterTest, InvalidateDrawsEverythingAgain) {
  painter.Invalidate();
  const std::string out = Paint();
  EXPECT_EQ(out.rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0U);
  EXPECT_GT(out.size(), 2000U);
}

// ---- The line editor ----

Key Character(std::string_view text) {
  return Key{KeyName::kCharacter, std::string(text), 0};
}
Key Named(KeyName name) {
  return Key{name, {}, 0};
}

void TypeText(LineEditor& editor, std::string_view text) {
  for (const char character : text) editor.Apply(Character(std::string_view(&character, 1)));
}

struct EditCase {
  std::string_view name;
  std::vector<Key> keys;
  std::string text;
  int cursor_column;  // on row 10, where typing began in column 5
};

class LineEditorTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorTest, EditsTheTextAndShowsIt) {
  const EditCase& test = GetParam();
  Screen screen;
  screen.MoveCursor(10, 5);
  LineEditor editor(screen);
  for (const Key& key : test.keys) editor.Apply(key);
  EXPECT_EQ(editor.Text(), test.text);
  EXPECT_EQ(screen.RowText(10), "    " + test.text);
  EXPECT_EQ(screen.CursorRow(), 10);
  EXPECT_EQ(screen.CursorColumn(), test.cursor_column);
}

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
      return std::string(param_info.param.name);
    });

TEST(LineEditor, EnterEndsTheLineWithTheCursorAfterTheText) {
  Screen screen;
  screen.MoveCursor(3, 1);
  LineEditor editor(screen);
  TypeText(editor, "abc");
  editor.Apply(Named(KeyName::kHome));
  EXPECT_TRUE(editor.Apply(Named(KeyName::kEnter)));
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 4);
}

TEST(LineEditor, AcceptsAtMost255Bytes) {
  Screen screen;
  LineEditor editor(screen);
  TypeText(editor, std::string(300, 'n'));
  EXPECT_EQ(editor.Text(), std::string(LineEditor::kLongestLine, 'n'));
  EXPECT_EQ(LineEditor::kLongestLine, 255U);
  EXPECT_EQ(screen.RowText(4), std::string(15, 'n'));
}

TEST(LineEditor, FollowsItsTextWhenTypingScrollsTheScreen) {
  Screen screen;
  screen.MoveCursor(25, 1);
  screen.WriteCharacters("status row");
  screen.MoveCursor(24, 71);
  LineEditor editor(screen);
  TypeText(editor, "0123456789ABCDEFGHIJ");  // 10 on row 24, then the screen scrolls
  EXPECT_EQ(screen.RowText(23), std::string(70, ' ') + "0123456789");
  EXPECT_EQ(screen.RowText(24), "ABCDEFGHIJ");
  // Editing at the start draws the whole text again from where it now begins.
  editor.Apply(Named(KeyName::kHome));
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
  screen.PrintText("?", false);
  LineEditor editor(screen);
  TypeText(editor, "ab");
  editor.Apply(Named(KeyName::kHome));
  EXPECT_EQ(screen.RowText(3), "ab");
  EXPECT_EQ(screen.CursorRow(), 3);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

// ---- The transcript ----

// A pipe whose write end the test fills and closes, and a file that collects the output.
class TranscriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(input_ends), 0);
    output = std::tmpfile();
    ASSERT_NE(output, nullptr);
    device = MakeTranscriptDevice(input_ends[0], fileno(output));
  }
  void TearDown() override {
    close(input_ends[0]);
    if (input_ends[1] >= 0) close(input_ends[1]);
    std::fclose(output);
  }
  void Feed(std::string_view bytes, bool close_after = true) {
    ASSERT_EQ(write(input_ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    if (close_after) {
      close(input_ends[1]);
      input_ends[1] = -1;
    }
  }
  std::string Written() {
    std::fflush(output);
    std::string text;
    std::rewind(output);
    for (int character = std::fgetc(output); character != EOF; character = std::fgetc(output)) {
      text.push_back(static_cast<char>(character));
    }
    return text;
  }

  int input_ends[2] = {-1, -1};
  std::FILE* output = nullptr;
  std::unique_ptr<Device> device;
  Screen screen;
};

TEST_F(TranscriptTest, SnapshotBeforeTheLineIsReadThenTheLineIsEchoed) {
  screen.PrintText("Name? ", false);
  const std::string before = screen.Snapshot();
  Feed("  CAPTURE.TXT\r\nrest");
  std::string line;
  EXPECT_TRUE(device->ReadTypedLine(screen, line));
  EXPECT_EQ(line, "  CAPTURE.TXT");
  EXPECT_EQ(Written(), before);
  EXPECT_EQ(screen.RowText(1), "Name?   CAPTURE.TXT");
}

TEST_F(TranscriptTest, KeyWaitsTakeOneByteAndReturnAtTheEndOfInput) {
  Feed("\n\n");
  std::string line;
  device->WaitForKey(screen);
  device->WaitForKey(screen);
  device->WaitForKey(screen);  // the input is used up: returns at once
  EXPECT_FALSE(device->ReadTypedLine(screen, line));
  EXPECT_EQ(line, "");
  std::string expected;
  for (int snapshot = 0; snapshot < 4; ++snapshot) expected += screen.Snapshot();
  EXPECT_EQ(Written(), expected);
}

TEST_F(TranscriptTest, LastLineWithoutLineEndIsStillALine) {
  Feed("A,B\nNAME");
  std::string line;
  EXPECT_TRUE(device->ReadTypedLine(screen, line));
  EXPECT_EQ(line, "A,B");
  EXPECT_TRUE(device->ReadTypedLine(screen, line));
  EXPECT_EQ(line, "NAME");
  EXPECT_FALSE(device->ReadTypedLine(screen, line));
}

TEST_F(TranscriptTest, EchoShowsControlBytesAsBlanks) {
  Feed("\tNAME\n");
  std::string line;
  device->ReadTypedLine(screen, line);
  EXPECT_EQ(line, "\tNAME");
  EXPECT_EQ(screen.RowText(1), " NAME");
}

TEST_F(TranscriptTest, OnlyUrgentPresentsAndTheFirstRestoreWriteSnapshots) {
  Feed("");
  device->Present(screen, false);
  EXPECT_EQ(Written(), "");
  device->Present(screen, true);
  screen.PrintText("bye", false);
  device->Restore(screen);
  device->Restore(screen);
  Screen empty;
  EXPECT_EQ(Written(), empty.Snapshot() + screen.Snapshot());
  EXPECT_FALSE(device->IsInteractive());
  EXPECT_EQ(Written().find('\x1b'), std::string::npos);
}

TEST_F(TranscriptTest, TerminationSignalEndsAWaitOnAnOpenInput) {
  Feed("", false);  // the input stays open and empty
  RecordSignal(SIGTERM);
  device->WaitForKey(screen);  // returns instead of waiting for ever
  EXPECT_EQ(PendingSignal(), SIGTERM);
  ClearPendingSignal();
}

// ---- The terminal device on a pseudo-terminal ----

class PseudoTerminalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSignalHandlers();
    controller = posix_openpt(O_RDWR | O_NOCTTY);
    if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
      GTEST_SKIP() << "no pseudo-terminal here";
    }
    terminal = open(ptsname(controller), O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(tcgetattr(terminal, &modes_at_start), 0);
    reader = std::thread([this] {
      char bytes[4096];
      for (;;) {
        const ssize_t count = read(controller, bytes, sizeof bytes);
        if (count <= 0) break;
        std::lock_guard lock(output_mutex);
        output.append(bytes, static_cast<std::size_t>(count));
      }
    });
    device = MakeTerminalDevice(terminal, terminal);
    ASSERT_NE(device, nullptr);
  }
  void TearDown() override {
    device.reset();
    if (terminal >= 0) close(terminal);
    if (reader.joinable()) reader.join();  // the controller reads end when the terminal closes
    if (controller >= 0) close(controller);
    ClearPendingSignal();
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(controller, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string Output() {
    std::lock_guard lock(output_mutex);
    return output;
  }
  // Waits until the terminal has passed on what the device wrote (bounded).
  bool OutputEndsWith(std::string_view tail) {
    for (int attempt = 0; attempt < 200; ++attempt) {
      const std::string now = Output();
      if (now.size() >= tail.size() &&
          now.compare(now.size() - tail.size(), tail.size(), tail) == 0)
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  int controller = -1;
  int terminal = -1;
  termios modes_at_start{};
  std::thread reader;
  std::mutex output_mutex;
  std::string output;
  std::unique_ptr<Device> device;
  Screen screen;
};

TEST_F(PseudoTerminalTest, TypedLineWithEditingKeys) {
  screen.PrintText("Name? ", false);
  // A wrong character rubbed out, an arrow back and an insert, Home and Delete, End, Enter.
  Type(
      "xAC\x7f"
      "D\x1b[D"
      "B\x1b[H\x1b[3~\x1b[F!\r");
  std::string line;
  ASSERT_TRUE(device->ReadTypedLine(screen, line));
  EXPECT_EQ(line, "ABD!");
  EXPECT_EQ(screen.RowText(1), "Name? ABD!");
  EXPECT_EQ(screen.CursorColumn(), 11);
}

TEST_F(PseudoTerminalTest, EscapeSequenceIsOneKeyAndCtrlCIsTheInterrupt) {
  Type(
      "\x1b[A"
      "\x03");
  device->WaitForKey(screen);  // the arrow
  EXPECT_EQ(PendingSignal(), 0);
  device->WaitForKey(screen);  // Ctrl-C: recorded as SIGINT
  EXPECT_EQ(PendingSignal(), SIGINT);
}

TEST_F(PseudoTerminalTest, LoneEscapeEndsAKeyWait) {
  Type("\x1b");
  device->WaitForKey(screen);
  EXPECT_EQ(PendingSignal(), 0);
}

TEST_F(PseudoTerminalTest, RawModeWhileRunningAndEverythingPutBackAtTheEnd) {
  termios running{};
  ASSERT_EQ(tcgetattr(terminal, &running), 0);
  EXPECT_EQ(running.c_lflag & (ICANON | ECHO | ISIG), 0U);

  screen.SetColours(15, 1);
  screen.ClearScreen();
  screen.SetCursorShape(CursorShape{false, 0, 7});
  screen.MoveCursor(12, 30);
  device->Restore(screen);
  device->Restore(screen);  // a second call changes nothing

  termios after{};
  ASSERT_EQ(tcgetattr(terminal, &after), 0);
  EXPECT_EQ(after.c_lflag, modes_at_start.c_lflag);
  EXPECT_EQ(after.c_iflag, modes_at_start.c_iflag);
  ASSERT_TRUE(OutputEndsWith("\x1b[0 q\x1b[?25h\x1b[0m"));
  const std::string out = Output();
  EXPECT_NE(out.find("\x1b[0;97;44m"), std::string::npos);  // the blue screen was drawn
  EXPECT_NE(out.find("\x1b[12;30H"), std::string::npos);    // the cursor left where the model's is
  EXPECT_EQ(out.find("\x1b[?1049h"), std::string::npos);    // never the alternate screen
}

TEST_F(PseudoTerminalTest, CtrlCTypedWhileAPassDrawsIsTheInterrupt) {
  Type("a\x03");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the bytes reach the terminal
  screen.PrintText("Input File Line # 1", false);
  device->Present(screen, false);  // the first frame is drawn at once
  EXPECT_EQ(PendingSignal(), SIGINT);
}

TEST_F(PseudoTerminalTest, KeysTypedWhileAPassDrawsAreKeptForTheKeyWait) {
  Type("\x1b[B");
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  device->Present(screen, false);
  EXPECT_EQ(PendingSignal(), 0);
  Type("\x03");                // the next byte after the arrow
  device->WaitForKey(screen);  // takes the arrow typed before
  EXPECT_EQ(PendingSignal(), 0);
  device->WaitForKey(screen);
  EXPECT_EQ(PendingSignal(), SIGINT);
}

TEST_F(PseudoTerminalTest, TypedLineEndsWhenTheTerminalIsInterrupted) {
  Type("AB\x03");
  std::string line;
  EXPECT_TRUE(device->ReadTypedLine(screen, line));
  EXPECT_EQ(line, "AB");
  EXPECT_EQ(PendingSignal(), SIGINT);
}

}  // namespace
}  // namespace recipesort
