// The conversion pass as a whole: the framed screen with every converter's row, the closing
// prompt and key, the restored screen, exit status 0; MM2PLOUT over two runs; and the settings
// file read anew by every converter.
#include "convert/conversion_pass.h"

#include <gtest/gtest.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "console/device.h"
#include "convert/converters.h"
#include "platform/signals.h"
#include "screen/screen.h"
#include "tests/convert/converter_fixture.h"
#include "tests/convert/sample_recipes.h"

namespace recipesort::testing {
namespace {

// The fake device, keeping a copy of the screen at every key wait.
class KeyWaitDevice final : public Device {
 public:
  std::vector<Screen> screens_at_key_waits;
  bool interactive = false;  // a terminal, which shows the report after the run

  void Present(const Screen& screen, bool urgent) override { fake_.Present(screen, urgent); }
  void WaitForKey(const Screen& screen) override {
    screens_at_key_waits.push_back(screen);
    fake_.WaitForKey(screen);
  }
  bool ReadTypedLine(Screen& screen, std::string& line) override {
    return fake_.ReadTypedLine(screen, line);
  }
  void PlayTones(const Screen& screen, std::span<const Tone> tones) override {
    fake_.PlayTones(screen, tones);
  }
  bool IsInteractive() const override { return interactive; }
  void Restore(const Screen& screen) override { fake_.Restore(screen); }

 private:
  FakeDevice fake_;
};

int RunPass(Console& console) {
  try {
    RunConversionPass(console);
  } catch (const ProgramEnd& end) {
    return end.status;
  }
}

class ConversionPass : public ConverterFixture {
 protected:
  // Every sorted file holds one recipe whose body line names the run.
  void WriteSortedFiles(const std::string& body) {
    for (const ConverterCase& converter : AllConverters()) {
      WriteFile(converter.sorted_file, SortedFile(RecipeOf(converter, {body})));
    }
  }
};

TEST_F(ConversionPass, ShowsTheFramedScreenConvertsEverythingAndEndsNormally) {
  WriteSettings(0, 0, 0);
  WriteSortedFiles("run one");
  WriteFile("INPUT.TXT", CrLf({"capture"}));

  KeyWaitDevice device;
  Console console(device);
  // As the sorting pass leaves things: its files still open, its colours in force.
  console.Files().OpenForReading(1, "INPUT.TXT");
  console.Files().OpenForReading(10, "DELP.CFG");
  console.SetColours(15, 1);

  EXPECT_EQ(RunPass(console), kExitNormal);

  ASSERT_EQ(device.screens_at_key_waits.size(), 1U);
  const Screen& screen = device.screens_at_key_waits.front();
  // The frame: corners, borders and a blank inside, all on blue.
  for (const auto& [row, column] :
       {std::pair{4, 20}, {4, 61}, {18, 20}, {18, 61}, {4, 40}, {18, 21}, {5, 20}, {17, 61}}) {
    EXPECT_NE(screen.At(row, column).glyph, ' ') << row << "," << column;
    EXPECT_EQ(screen.At(row, column).background, 1) << row << "," << column;
  }
  EXPECT_EQ(screen.At(4, 21).glyph, screen.At(18, 60).glyph);
  EXPECT_EQ(screen.At(5, 20).glyph, screen.At(17, 61).glyph);
  EXPECT_EQ(CellsAt(screen, 6, 21, 40), std::string(40, ' '));
  EXPECT_EQ(screen.At(3, 20).glyph, ' ');
  // Every converter's count and label.
  for (const ConverterCase& converter : AllConverters()) {
    EXPECT_EQ(CellsAt(screen, converter.row, 22, 4), "   1") << converter.name;
    EXPECT_EQ(CellsAt(screen, converter.row, 28, static_cast<int>(converter.label.size())),
              converter.label);
  }
  EXPECT_EQ(CellsAt(screen, 19, 26, 28), "Press any key to Exit to DOS");
  EXPECT_EQ(screen.At(19, 26).background, 1);
  EXPECT_FALSE(screen.Shape().visible);

  // The converted files.
  for (const ConverterCase& converter : AllConverters()) {
    if (converter.appends) continue;
    EXPECT_EQ(ReadFile(converter.converted_file), CrLf(RecordOf(converter, {"run one"})))
        << converter.name;
  }
  EXPECT_EQ(ReadFile("MM2PLOUT"), CrLf(RecordOf(AllConverters()[1], {"run one"})) +
                                      CrLf(RecordOf(AllConverters()[2], {"run one"})));

  // The screen left behind: blank, bright white on black, cursor home and visible; every file
  // closed.
  const Screen& final_screen = console.ScreenModel();
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = final_screen.At(row, column);
      ASSERT_EQ(cell.glyph, ' ') << row << "," << column;
      ASSERT_EQ(cell.background, 0) << row << "," << column;
    }
  }
  EXPECT_EQ(final_screen.Foreground(), 15);
  EXPECT_EQ(final_screen.CursorRow(), 1);
  EXPECT_EQ(final_screen.CursorColumn(), 1);
  EXPECT_TRUE(final_screen.Shape().visible);
  for (const Channel channel : {1, 2, 10}) EXPECT_FALSE(console.Files().IsOpen(channel));
}

// Everything is converted at the last key: a Ctrl-C there ends the run normally, with its report;
// another termination signal ends it as that signal.
TEST_F(ConversionPass, ACtrlCAtTheLastKeyEndsNormally) {
  struct SignalCase {
    int signal_number;
    int status;
    bool finished;
  };
  for (const SignalCase& test :
       {SignalCase{SIGINT, kExitNormal, true}, SignalCase{SIGTERM, 128 + SIGTERM, false}}) {
    SCOPED_TRACE(test.signal_number);
    WriteSettings(0, 0, 0);
    WriteSortedFiles("run");
    FakeDevice device;
    device.signal_at_key_wait = 1;
    device.signal_during_key_wait = test.signal_number;
    Console console(device);
    EXPECT_EQ(RunPass(console), test.status);
    ClearPendingSignal();
    EXPECT_EQ(device.key_waits, 1);
    EXPECT_EQ(console.Outcome().finished, test.finished);
    EXPECT_EQ(console.Outcome().error.empty(), test.finished);
  }
}

TEST_F(ConversionPass, Mm2ploutKeepsTheRecordsOfEarlierRuns) {
  WriteSettings(0, 0, 0);
  const ConverterCase& importable = AllConverters()[1];
  const ConverterCase& extracted = AllConverters()[2];
  const ConverterCase& compuchef = AllConverters()[0];

  WriteSortedFiles("run one");
  {
    KeyWaitDevice device;
    Console console(device);
    ASSERT_EQ(RunPass(console), kExitNormal);
    // Only a terminal shows the report, so without one MM2PLOUT is not read back to count.
    for (const WrittenFile& file : console.Outcome().files) EXPECT_EQ(file.held_in_all, -1);
  }
  WriteSortedFiles("run two");
  {
    KeyWaitDevice device;
    device.interactive = true;
    Console console(device);
    ASSERT_EQ(RunPass(console), kExitNormal);
    // The report: this run's records per file, and for MM2PLOUT the records of both runs.
    std::vector<std::string> report;
    for (const WrittenFile& file : console.Outcome().files) {
      report.push_back(file.name + " " + std::to_string(file.count) + " " +
                       std::to_string(file.held_in_all));
    }
    EXPECT_EQ(report,
              (std::vector<std::string>{"CC2PLOUT 1 -1", "MM2PLOUT 2 4", "MR2PLOUT 1 -1",
                                        "OT2PLOUT 1 -1", "SS2PLOUT 1 -1", "VT2PLOUT 1 -1"}));
  }

  EXPECT_EQ(ReadFile("MM2PLOUT"),
            CrLf(RecordOf(importable, {"run one"})) + CrLf(RecordOf(extracted, {"run one"})) +
                CrLf(RecordOf(importable, {"run two"})) + CrLf(RecordOf(extracted, {"run two"})));
  EXPECT_EQ(ReadFile("CC2PLOUT"), CrLf(RecordOf(compuchef, {"run two"})));
}

TEST_F(ConversionPass, EveryConverterUsesTheSettingsFileAsItFindsItAtItsStart) {
  WriteSortedFiles("body");
  // Capitals for the converters at even places, word capitals for the others.
  std::size_t place = 0;
  for (const ConverterCase& converter : AllConverters()) {
    const bool capitals = place % 2 == 0;
    WriteSettings(capitals ? 1 : 0, 0, 0);
    ASSERT_EQ(RunConverter(converter.convert), std::nullopt) << converter.name;
    const std::string records = ReadFile(converter.converted_file);
    const std::string title = capitals ? "Title: BIG POT\r\n" : "Title: Big Pot\r\n";
    // The last title line is this converter's (MM2PLOUT holds both Meal-Master records).
    const std::size_t last_title = records.rfind("Title: ");
    ASSERT_NE(last_title, std::string::npos) << converter.name;
    EXPECT_EQ(records.substr(last_title, title.size()), title) << converter.name;
    ++place;
  }
}

// Counts of up to four digits fill columns 22 to 25 and leave the label in column 28; a longer
// one is written whole after "%", and the label follows it after one blank.
TEST(LabelColumnTest, LabelFollowsACountThatReachesIt) {
  const std::pair<std::int64_t, int> cases[] = {
      {1, 28}, {9999, 28}, {10000, 29}, {99999, 29}, {100000, 30}, {1234567, 31},
  };
  for (const auto& [count, column] : cases) EXPECT_EQ(LabelColumnFor(count), column) << count;
}

}  // namespace
}  // namespace recipesort::testing
