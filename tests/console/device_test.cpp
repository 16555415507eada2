// Tests of the devices: the transcript's format and input rules, and the terminal device on a
// pseudo-terminal.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console/device.h"
#include "platform/signals.h"
#include "screen/line_editor.h"

namespace recipesort {
namespace {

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

// The same editor as at a terminal takes the line: it keeps the first 255 bytes, and a CR ends
// the line only right before its LF.
TEST_F(TranscriptTest, ALongLineKeepsWhatTheLineEditorTakes) {
  const std::string longest(LineEditor::kLongestLine, 'n');
  Feed(longest + "\r\n" + longest + "xyz\r\n" + std::string(254, 'c') + "\r\r\n");
  std::string line;
  struct Expected {
    std::string line;
    std::string row_4;  // where the 241st to 255th bytes are shown
  };
  for (const Expected& expected :
       {Expected{longest, std::string(15, 'n')}, Expected{longest, std::string(15, 'n')},
        Expected{std::string(254, 'c') + "\r", std::string(14, 'c')}}) {
    Screen fresh;
    EXPECT_TRUE(device->ReadTypedLine(fresh, line));
    EXPECT_EQ(line, expected.line);
    EXPECT_EQ(fresh.RowText(4), expected.row_4);
  }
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
    reader = std::thread([this] { TakeTheTerminalsOutput(); });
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
  // The reader thread: takes what the terminal passes on to the controller. A read and the
  // bytes it took reach `output` under one lock, so that nothing read is ever on its way
  // while the lock is held.
  void TakeTheTerminalsOutput() {
    char bytes[4096];
    for (;;) {
      pollfd wait{controller, POLLIN, 0};
      if (poll(&wait, 1, -1) < 0 && errno != EINTR) break;
      std::lock_guard lock(output_mutex);
      const ssize_t count = read(controller, bytes, sizeof bytes);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;  // the terminal's side has closed
      output.append(bytes, static_cast<std::size_t>(count));
      output_grew.notify_all();
    }
  }
  // Waits until what the terminal passed on satisfies `condition`; false when it has not after
  // a limit far beyond what drawing takes.
  template <typename Condition>
  bool WaitForOutput(Condition condition) {
    std::unique_lock lock(output_mutex);
    return output_grew.wait_for(lock, kOutputLimit, [&] { return condition(output); });
  }
  // What the device has drawn so far, once all of it has come through: the terminal's output
  // drained, and nothing left on the controller for the reader to take (a poll there also
  // moves on what the terminal still holds). A count taken while earlier output is still on
  // its way would let TypeOnceDrawn type before the key wait has begun.
  std::size_t DrawnSoFar() {
    tcdrain(terminal);
    std::unique_lock lock(output_mutex);
    for (;;) {
      pollfd wait{controller, POLLIN, 0};
      if (poll(&wait, 1, 0) <= 0) return output.size();
      const std::size_t before = output.size();
      if (!output_grew.wait_for(lock, kOutputLimit, [&] { return output.size() > before; })) {
        ADD_FAILURE() << "the terminal's output was not taken";
        return output.size();
      }
    }
  }
  // Types `bytes` from a thread once the device has drawn more than `drawn` bytes: a key wait
  // drops what was typed before it began, and then draws its screen.
  std::thread TypeOnceDrawn(std::string bytes, std::size_t drawn) {
    return std::thread([this, bytes = std::move(bytes), drawn] {
      WaitForOutput([drawn](const std::string& now) { return now.size() > drawn; });
      Type(bytes);
    });
  }
  // Waits until typed bytes have reached the terminal's input (bounded).
  bool TypedBytesArrived() const {
    pollfd wait{terminal, POLLIN, 0};
    return poll(&wait, 1, 5000) == 1;
  }
  // Waits until the terminal has passed on what the device wrote, up to `tail` (bounded).
  bool OutputEndsWith(std::string_view tail) {
    return WaitForOutput([tail](const std::string& now) { return now.ends_with(tail); });
  }

  static constexpr std::chrono::seconds kOutputLimit{5};
  int controller = -1;
  int terminal = -1;
  termios modes_at_start{};
  std::thread reader;
  std::mutex output_mutex;
  std::condition_variable output_grew;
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
  std::thread typist = TypeOnceDrawn("\x1b[A", DrawnSoFar());
  device->WaitForKey(screen);  // the arrow
  typist.join();
  EXPECT_EQ(PendingSignal(), 0);
  screen.PrintText("x", false);  // the next wait draws again
  typist = TypeOnceDrawn("\x03", DrawnSoFar());
  device->WaitForKey(screen);  // Ctrl-C: recorded as SIGINT
  typist.join();
  EXPECT_EQ(PendingSignal(), SIGINT);
}

TEST_F(PseudoTerminalTest, LoneEscapeEndsAKeyWait) {
  std::thread typist = TypeOnceDrawn("\x1b", DrawnSoFar());
  device->WaitForKey(screen);
  typist.join();
  EXPECT_EQ(PendingSignal(), 0);
}

TEST_F(PseudoTerminalTest, CtrlBackslashIsTheQuitSignal) {
  Type("AB\x1c");
  std::string line;
  device->ReadTypedLine(screen, line);
  EXPECT_EQ(PendingSignal(), SIGQUIT);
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
  // Attributes, cursor style and visibility reset, and the user's screen shown again.
  ASSERT_TRUE(OutputEndsWith("\x1b[0m\x1b[0 q\x1b[?25h\x1b[?1049l"));
  const std::string out = Output();
  EXPECT_EQ(out.rfind("\x1b[?1049h", 0), 0U);               // drawn on the alternate screen
  EXPECT_NE(out.find("\x1b[0;97;44m"), std::string::npos);  // the blue screen was drawn
  EXPECT_NE(out.find("\x1b[12;30H"), std::string::npos);    // the cursor left where the model's is
  EXPECT_EQ(out.find("\x1b[?1049l"), out.size() - 8);       // left once, at the very end
}

// A window smaller than 80x24 shows one notice with both sizes and what it waits for; once it is
// large enough again, the whole screen is drawn.
TEST_F(PseudoTerminalTest, ASmallWindowShowsANoticeUntilItIsLargeEnough) {
  winsize small{};
  small.ws_row = 20;
  small.ws_col = 60;
  ASSERT_EQ(ioctl(controller, TIOCSWINSZ, &small), 0);
  raise(SIGWINCH);  // the pseudo-terminal is no controlling terminal here: the test tells
  screen.PrintText("Input File Line # 1", false);
  device->Present(screen, false);
  ASSERT_TRUE(
      OutputEndsWith("recipesort needs 80x24; this window is 60x20\x1b[2;1Hmake the window at "
                     "least 80x24 to go on"));
  const std::size_t notice_end = Output().size();
  screen.PrintText("more", false);
  device->Present(screen, true);  // the pass goes on; the notice stays as it is
  EXPECT_EQ(Output().size(), notice_end);
  winsize large{};
  large.ws_row = 25;
  large.ws_col = 80;
  ASSERT_EQ(ioctl(controller, TIOCSWINSZ, &large), 0);
  raise(SIGWINCH);
  device->Present(screen, true);              // as a key wait does when the window changes
  ASSERT_TRUE(OutputEndsWith("\x1b[1;24H"));  // the cursor after "more", once all is drawn
  const std::string redraw = Output().substr(notice_end);
  EXPECT_NE(redraw.find("\x1b[H\x1b[2J"), std::string::npos);
  EXPECT_NE(redraw.find("Input File Line # 1more"), std::string::npos);
}

void Resize(int controller, int rows, int columns) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(columns);
  ASSERT_EQ(ioctl(controller, TIOCSWINSZ, &size), 0);
  raise(SIGWINCH);  // the pseudo-terminal is no controlling terminal here: the test tells
}

// 80x24 is large enough: the screen is drawn, with the blank row 25 left out.
TEST_F(PseudoTerminalTest, TwentyFourRowsShowTheScreen) {
  Resize(controller, 24, 80);
  screen.MoveCursor(24, 1);
  screen.PrintText("the last row", false);
  device->Present(screen, true);
  ASSERT_TRUE(OutputEndsWith("\x1b[24;13H"));
  EXPECT_NE(Output().find("the last row"), std::string::npos);
  EXPECT_EQ(Output().find("recipesort needs"), std::string::npos);
}

// Keys typed while the notice stands in for the screen answer nothing: a typed line takes only
// what is typed once the screen is in view again (typed ahead with the screen in view, keys are
// kept for a typed line).
TEST_F(PseudoTerminalTest, KeysTypedWhileTheNoticeShowsAreDropped) {
  Resize(controller, 25, 79);
  screen.PrintText("Name? ", false);
  Type("ab");
  ASSERT_TRUE(TypedBytesArrived());  // there before the notice: taken under it, or as it goes
  std::thread typist([this] {
    WaitForOutput([](const std::string& now) { return now.ends_with("to go on"); });
    const std::size_t before_growing = Output().size();
    Resize(controller, 25, 80);
    // The screen again: a full paint that ends with the cursor after the prompt.
    WaitForOutput([before_growing](const std::string& now) {
      return now.size() > before_growing && now.ends_with("\x1b[1;7H");
    });
    Type("c\r");
  });
  std::string line;
  ASSERT_TRUE(device->ReadTypedLine(screen, line));
  typist.join();
  EXPECT_EQ(line, "c");
  EXPECT_EQ(PendingSignal(), 0);
}

TEST_F(PseudoTerminalTest, CtrlCTypedWhileAPassDrawsIsTheInterrupt) {
  Type("a\x03");
  ASSERT_TRUE(TypedBytesArrived());
  screen.PrintText("Input File Line # 1", false);
  device->Present(screen, false);  // the first frame is drawn at once
  EXPECT_EQ(PendingSignal(), SIGINT);
}

// Keys typed while a pass draws are kept for a typed line, but a key wait drops them: only a key
// pressed once its screen is shown ends it.
TEST_F(PseudoTerminalTest, KeysTypedBeforeAKeyWaitAreDropped) {
  Type("\x1b[BN\r");
  ASSERT_TRUE(TypedBytesArrived());
  device->Present(screen, false);
  EXPECT_EQ(PendingSignal(), 0);
  std::string line;
  ASSERT_TRUE(device->ReadTypedLine(screen, line));  // the arrow did nothing; N and Enter
  EXPECT_EQ(line, "N");
  Type("\r\r");  // Enter typed twice, ahead of the key wait
  ASSERT_TRUE(TypedBytesArrived());
  screen.PrintText(" Press any key", false);  // what the wait draws
  std::thread typist = TypeOnceDrawn("\x03", DrawnSoFar());
  device->WaitForKey(screen);  // ended by the Ctrl-C typed once the wait showed, not an Enter
  typist.join();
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
