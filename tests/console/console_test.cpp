// Tests of the console: range checks, the typed item and its parsing, the fatal stop's screen
// and key wait, the ending path after a signal, and what each operation hands to the device.
#include "console/console.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

#include "platform/signals.h"
#include "tests/support/fake_device.h"

namespace recipesort {
namespace {

using testing::FakeDevice;

// Runs `act` and returns the status it ended the program with, or -1 when it did not end it.
int EndStatusOf(const std::function<void()>& act) {
  try {
    act();
  } catch (const ProgramEnd& end) {
    return end.status;
  }
  return -1;
}

std::string FatalLine(Failure failure) {
  char address[8];
  std::snprintf(address, sizeof address, "%04X", FailureAddress(failure));
  return std::string(FailureMessage(failure)) + " in module recipesort at address " + address;
}

// ---- ParseTextItem ----

struct ParseCase {
  std::string_view typed;
  std::string_view item;
  bool redo;
};

TEST(ParseTextItem, TakesTheItemByTheTypingRules) {
  const std::vector<ParseCase> cases = {
      {"  RECIPES.TXT  ", "RECIPES.TXT", false},  // blanks around the name
      {"\t NAME", "NAME", false},                 // tabs are passed over too
      {"A,B", "A", true},                         // a comma: type it again
      {"A,", "A", true},
      {",", "", true},
      {"\"MY FILE\"", "MY FILE", false},  // quotes keep the inner blank
      {"  \"MY FILE\"  \t", "MY FILE", false},
      {"\"A,B\"", "A,B", false},  // a comma inside quotes is part of the name
      {"\"A\" B", "A", true},     // text after the closing quote
      {"\"A\",", "A", true},
      {"\"UNCLOSED NAME", "UNCLOSED NAME", false},
      {"\"\"", "", false},
      {"", "", false},  // an empty line gives an empty item
      {"   ", "", false},
      {"MY FILE", "MY FILE", false},  // an inner blank without quotes stays
      {"NAME\t", "NAME\t", false},    // only blanks are taken off the end
      {"A\"B", "A\"B", false},
  };
  for (const ParseCase& test : cases) {
    const TextItem parsed = ParseTextItem(test.typed);
    EXPECT_EQ(parsed.item, test.item) << ::testing::PrintToString(test.typed);
    EXPECT_EQ(parsed.redo, test.redo) << ::testing::PrintToString(test.typed);
  }
}

// ---- The console with a fake device ----

class ConsoleTest : public ::testing::Test {
 protected:
  void TearDown() override { ClearPendingSignal(); }
  FakeDevice device;
  Console console{device};
};

constexpr std::string_view kPrompt = "What is the name of the Input File? =*---> ";

TEST_F(ConsoleTest, ReadTextItemShowsThePromptAndTheEchoThenGoesToTheNextLine) {
  device.typed_lines = {"  RECIPES.TXT  "};
  EXPECT_EQ(console.ReadTextItem(kPrompt), "RECIPES.TXT");
  // The screen the person typed on: the prompt, "? " and nothing typed yet.
  EXPECT_EQ(device.last_snapshot.substr(0, device.last_snapshot.find('\n')),
            "What is the name of the Input File? =*---> ?");
  const Screen& screen = console.ScreenModel();
  EXPECT_EQ(screen.RowText(1), std::string(kPrompt) + "?   RECIPES.TXT");
  EXPECT_EQ(screen.CursorRow(), 2);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(ConsoleTest, ReadTextItemAsksAgainAfterRedoFromStart) {
  device.typed_lines = {"A,B", "\"MY FILE\""};
  EXPECT_EQ(console.ReadTextItem("Name"), "MY FILE");
  const Screen& screen = console.ScreenModel();
  EXPECT_EQ(screen.RowText(1), "Name? A,B");
  EXPECT_EQ(screen.RowText(2), "");
  EXPECT_EQ(screen.RowText(3), "Redo from start");
  EXPECT_EQ(screen.RowText(4), "Name? \"MY FILE\"");
  EXPECT_EQ(screen.CursorRow(), 5);
}

TEST_F(ConsoleTest, ReadTextItemOnAClosedInputGivesAnEmptyItem) {
  EXPECT_EQ(console.ReadTextItem("Name"), "");
  device.typed_lines = {"A,B"};  // and the input closes after a line that must be redone
  EXPECT_EQ(console.ReadTextItem("Name"), "");
  EXPECT_EQ(console.ScreenModel().RowText(4), "Redo from start");
}

TEST_F(ConsoleTest, OutOfRangeArgumentsStopWithIllegalFunctionCall) {
  const std::vector<std::function<void(Console&)>> calls = {
      [](Console& c) { c.SetColours(32, 0); },
      [](Console& c) { c.SetColours(-1, 0); },
      [](Console& c) { c.SetColours(0, 16); },
      [](Console& c) { c.SetColours(0, -1); },
      [](Console& c) { c.MoveCursor(0, 1); },
      [](Console& c) { c.MoveCursor(26, 1); },
      [](Console& c) { c.MoveCursor(1, 0); },
      [](Console& c) { c.MoveCursor(1, 81); },
      [](Console& c) { c.SetCursorShape(true, 32, 7); },
      [](Console& c) { c.SetCursorShape(true, 0, -1); },
  };
  for (std::size_t index = 0; index < calls.size(); ++index) {
    FakeDevice fake;
    Console fresh(fake);
    fresh.MoveCursor(10, 1);
    EXPECT_EQ(EndStatusOf([&] { calls[index](fresh); }), kExitFatal) << "call " << index;
    EXPECT_EQ(fresh.ScreenModel().RowText(11), FatalLine(Failure::kIllegalFunctionCall))
        << "call " << index;
    EXPECT_EQ(fake.restores, 1) << "call " << index;
  }
}

TEST_F(ConsoleTest, ArgumentsAtTheEdgesOfTheirRangesAreAccepted) {
  const int status = EndStatusOf([&] {
    console.SetColours(31, 15);
    console.SetColours(0, 0);
    console.MoveCursor(25, 80);
    console.MoveCursor(1, 1);
    console.SetCursorShape(true, 0, 31);
    console.SetCursorShape(true, 31, 0);
  });
  EXPECT_EQ(status, -1);
  EXPECT_EQ(console.ScreenModel().Shape(), (CursorShape{true, 31, 0}));
}

TEST_F(ConsoleTest, SetCursorVisibleKeepsTheScanLines) {
  console.SetCursorShape(true, 7, 7);
  console.SetCursorVisible(false);
  EXPECT_EQ(console.ScreenModel().Shape(), (CursorShape{false, 7, 7}));
}

TEST_F(ConsoleTest, FatalStopWritesItsLineAtTheCursorInTheColoursInForce) {
  console.SetColours(14, 1);
  console.MoveCursor(3, 1);
  console.PrintText("Working", false);
  console.Files().NoteFailureCause({ENOENT, "DELP.CFG"});
  EXPECT_EQ(EndStatusOf([&] { console.FatalStop(Failure::kFileNotFound); }), kExitFatal);
  const Screen& screen = console.ScreenModel();
  EXPECT_EQ(screen.RowText(3), "Working");
  EXPECT_EQ(screen.RowText(4), FatalLine(Failure::kFileNotFound));
  EXPECT_EQ(screen.At(4, 1), (Cell{'F', 14, 1, false}));
  // The row below names the file and says what to do, as standard error does afterwards.
  EXPECT_EQ(screen.RowText(5),
            FailureAdvice(Failure::kFileNotFound, {ENOENT, "DELP.CFG"}).substr(0, 80));
  EXPECT_NE(screen.RowText(5).find("DELP.CFG here"), std::string::npos) << screen.RowText(5);
  EXPECT_EQ(screen.CursorRow(), 6);
  EXPECT_EQ(screen.CursorColumn(), 1);
  // Not interactive: the message is presented at once, and no key is waited for.
  EXPECT_EQ(device.urgent_presents, 1);
  EXPECT_EQ(device.key_waits, 0);
  EXPECT_EQ(device.restores, 1);
  EXPECT_EQ(device.last_snapshot, screen.Snapshot());
}

TEST_F(ConsoleTest, FatalStopOnAnInteractiveConsoleWaitsForAKey) {
  device.interactive = true;
  console.MoveCursor(18, 1);
  console.Files().NoteFailureCause({EFBIG, "MEALMAST"});
  EXPECT_EQ(EndStatusOf([&] { console.FatalStop(Failure::kDiskFull); }), kExitFatal);
  const Screen& screen = console.ScreenModel();
  // The advice broken between words over as many rows as it needs, then the blank row.
  EXPECT_EQ(screen.RowText(19), FatalLine(Failure::kDiskFull));
  EXPECT_EQ(screen.RowText(20),
            "MEALMAST reached the largest file size allowed (ulimit -f); raise the limit and");
  EXPECT_EQ(screen.RowText(21),
            "run again (the files of the pass that stopped were left as they were)");
  EXPECT_EQ(screen.RowText(22), "");
  EXPECT_EQ(screen.RowText(23), "Hit any key to return to system");
  EXPECT_EQ(screen.CursorRow(), 24);
  EXPECT_EQ(device.discards, 1);
  EXPECT_EQ(device.key_waits, 1);
  EXPECT_EQ(device.restores, 1);
}

TEST_F(ConsoleTest, FatalStopOnRow24ScrollsLikeAnyOutput) {
  console.MoveCursor(25, 1);
  console.PrintText("bottom", false);
  console.MoveCursor(24, 1);
  console.PrintText("last", false);
  console.Files().NoteFailureCause({ENOENT, "NOPE.TXT"});
  EndStatusOf([&] { console.FatalStop(Failure::kFileNotFound); });
  const Screen& screen = console.ScreenModel();
  // The message, then the advice over two rows, scrolled up with everything above them.
  EXPECT_EQ(screen.RowText(20), "last");
  EXPECT_EQ(screen.RowText(21), FatalLine(Failure::kFileNotFound));
  EXPECT_EQ(screen.RowText(22).rfind("there is no NOPE.TXT here;", 0), 0U) << screen.RowText(22);
  EXPECT_EQ(screen.RowText(23), "recipesort lists the files here)");
  EXPECT_EQ(screen.RowText(25), "bottom");
}

TEST_F(ConsoleTest, SignalEndsTheProgramWithItsStatusAtTheNextPoll) {
  const std::vector<std::pair<int, int>> signals = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
  for (const auto& [signal_number, status] : signals) {
    FakeDevice fake;
    Console fresh(fake);
    EXPECT_EQ(EndStatusOf([&] { fresh.PollSignals(); }), -1);
    RecordSignal(signal_number);
    EXPECT_EQ(EndStatusOf([&] { fresh.PollSignals(); }), status);
    EXPECT_EQ(fake.restores, 1);
    ClearPendingSignal();
  }
}

TEST_F(ConsoleTest, KeyWaitsAndTypedLinesPollForSignals) {
  RecordSignal(SIGINT);
  EXPECT_EQ(EndStatusOf([&] { console.WaitForKey(); }), 130);
  EXPECT_EQ(device.key_waits, 1);
  device.typed_lines = {"NAME"};
  EXPECT_EQ(EndStatusOf([&] { console.ReadTextItem("Name"); }), 130);
}

TEST_F(ConsoleTest, EndProgramRestoresAndEndsWithTheStatus) {
  EXPECT_EQ(EndStatusOf([&] { console.EndProgram(kExitNormal); }), kExitNormal);
  EXPECT_EQ(device.restores, 1);
  EXPECT_EQ(EndStatusOf([&] { console.EndProgram(kExitRecipeError); }), kExitRecipeError);
}

// A signal that arrived after the last read or key wait, on the way to the end, is how the run
// ended: its status and message, not the status the run was about to end with.
TEST_F(ConsoleTest, EndProgramEndsWithASignalRecordedOnTheWay) {
  RecordSignal(SIGTERM);
  EXPECT_EQ(EndStatusOf([&] { console.EndProgram(kExitNormal); }), 143);
  EXPECT_EQ(console.Outcome().error, SignalText(SIGTERM));
  EXPECT_EQ(device.restores, 1);
}

TEST_F(ConsoleTest, PrintingPresentsWithoutUrgency) {
  console.PrintText("a", false);
  console.PrintInteger(5, true);
  console.PrintCount4(12);
  console.ClearScreen();
  EXPECT_EQ(device.presents, 4);
  EXPECT_EQ(device.urgent_presents, 0);
}

// ---- the line count ----

constexpr std::string_view kCountText = "Input File Line #";

// Every count goes to the device, which decides how often it draws; whatever the device is given
// for a key wait, a fatal stop or the restore shows the latest count.
TEST_F(ConsoleTest, EveryCountReachesTheDevice) {
  for (int number = 1; number <= 641; ++number) console.ShowCountAt(1, 25, kCountText, number);
  EXPECT_EQ(device.presents, 641);
  EXPECT_EQ(device.urgent_presents, 0);
  console.ShowCountAt(1, 25, kCountText, 642);
  console.WaitForKey();
  EXPECT_EQ(device.last_snapshot.substr(0, 45),
            std::string(24, ' ') + std::string(kCountText) + " 642");
  console.ShowCountAt(1, 25, kCountText, 643);
  EXPECT_EQ(EndStatusOf([&] { console.FatalStop(Failure::kDiskFull); }), kExitFatal);
  EXPECT_NE(device.last_snapshot.find("Input File Line # 643\n"), std::string::npos)
      << device.last_snapshot;
}

// A device that draws now and then is not called for the routine presents it passes over; an
// urgent present in between changes nothing of that, and shows the latest count.
TEST_F(ConsoleTest, ACountReachesTheDeviceOnlyWhenItDoesNotPassItOver) {
  device.routine_presents_to_pass_over = 2;
  for (int number = 1; number <= 9; ++number) console.ShowCountAt(1, 25, kCountText, number);
  EXPECT_EQ(device.presents, 3);  // counts 1, 4 and 7
  console.ShowCountAt(1, 25, kCountText, 10);
  EXPECT_EQ(device.presents, 4);
  console.WaitForKey();
  EXPECT_EQ(device.last_snapshot.substr(0, 44),
            std::string(24, ' ') + std::string(kCountText) + " 10");
  console.ShowCountAt(1, 25, kCountText, 11);
  console.PrintText("x", false);
  EXPECT_EQ(device.presents, 4);
  console.PrintText("y", false);
  EXPECT_EQ(device.presents, 5);
  EXPECT_EQ(device.urgent_presents, 0);
}

TEST_F(ConsoleTest, ACountOutsideTheScreenIsAnIllegalFunctionCall) {
  EXPECT_EQ(EndStatusOf([&] { console.ShowCountAt(26, 1, kCountText, 1); }), kExitFatal);
}

TEST_F(ConsoleTest, PrintingGoesThroughTheScreenModel) {
  console.SetColours(15, 1);
  console.ClearScreen();
  console.MoveCursor(2, 25);
  console.PrintText("  E.O.F. at Line ", false);
  console.PrintInteger(1, true);
  console.MoveCursor(5, 1);
  console.PrintCount4(12345);
  const Screen& screen = console.ScreenModel();
  EXPECT_EQ(screen.RowText(2), std::string(24, ' ') + "  E.O.F. at Line  1");
  EXPECT_EQ(screen.RowText(5), "%12345");
  EXPECT_EQ(screen.At(25, 80), (Cell{' ', 15, 1, false}));
}

}  // namespace
}  // namespace recipesort
