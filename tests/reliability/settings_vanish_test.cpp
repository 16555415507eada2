// DELP.CFG disappears between two converters: the converter that starts after it has gone stops
// with "File not found", after the earlier converters' files are complete. In-process, on a
// device that deletes DELP.CFG as soon as the screen shows a chosen converter's label (every
// converter reads DELP.CFG at its start, so the sorting pass cannot be used for the moment).
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "app/run.h"
#include "tests/reliability/reliability_support.h"
#include "tests/support/fake_device.h"

namespace recipesort::testing {
namespace {

namespace fs = std::filesystem;

struct Converter {
  int row;
  std::string_view label;
  std::string_view converted_file;
};

// In the order the conversion pass runs them.
constexpr std::array<Converter, 7> kConverters = {{
    {5, "CompuChef recipes converted", "CC2PLOUT"},
    {7, "MealMaster Recipes 6.2 & ABOVE", "MM2PLOUT"},
    {9, "MealMaster Recipes LESS than 6.2", "MM2PLOUT"},
    {11, "MRS recipes converted", "MR2PLOUT"},
    {13, "OTHER recipes converted", "OT2PLOUT"},
    {15, "Stevens recipes converted", "SS2PLOUT"},
    {17, "Vittles recipes converted", "VT2PLOUT"},
}};
constexpr int kLabelColumn = 28;

bool ShowsAt(const Screen& screen, int row, int column, std::string_view text) {
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    const int at = column + static_cast<int>(offset);
    if (at > kScreenColumns ||
        screen.At(row, at).glyph != static_cast<std::uint8_t>(text[offset])) {
      return false;
    }
  }
  return true;
}

// The fake device, and DELP.CFG deleted at the first present that shows `label` at `row`.
class SettingsRemovingDevice final : public Device {
 public:
  SettingsRemovingDevice(int row, std::string_view label) : row_(row), label_(label) {
    fake_.typed_lines.emplace_back(kCaptureName);
  }
  bool Removed() const { return removed_; }
  const std::string& LastScreen() const { return fake_.last_snapshot; }

  void Present(const Screen& screen, bool urgent) override {
    fake_.Present(screen, urgent);
    if (!removed_ && ShowsAt(screen, row_, kLabelColumn, label_)) {
      removed_ = std::remove("DELP.CFG") == 0;
    }
  }
  void WaitForKey(const Screen& screen) override { fake_.WaitForKey(screen); }
  bool ReadTypedLine(Screen& screen, std::string& line) override {
    return fake_.ReadTypedLine(screen, line);
  }
  void DiscardTypeAhead() override { fake_.DiscardTypeAhead(); }
  void PlayTones(const Screen& screen, std::span<const Tone> tones) override {
    fake_.PlayTones(screen, tones);
  }
  bool IsInteractive() const override { return fake_.IsInteractive(); }
  void Restore(const Screen& screen) override { fake_.Restore(screen); }

 private:
  FakeDevice fake_;
  int row_;
  std::string_view label_;
  bool removed_ = false;
};

// Runs the program in-process in `directory`, which becomes the current directory meanwhile.
int RunIn(const ScratchDirectory& directory, Device& device) {
  const fs::path previous = fs::current_path();
  fs::current_path(directory.Path());
  const int status = RunProgram(device);
  fs::current_path(previous);
  return status;
}

class SettingsVanish : public ::testing::TestWithParam<std::size_t> {};

// A stop in the conversion pass leaves the sorted files of this run's sorting and every
// converted file as the run found it: MM2PLOUT, appended to in place, is rolled back, and no new
// file or journal is left behind.
TEST_P(SettingsVanish, TheConversionPassStopsAndLeavesEveryConvertedFileAsItWas) {
  const std::size_t shown = GetParam();  // DELP.CFG goes once this converter's label shows
  const std::string capture = EveryKindCapture();

  std::map<std::string, std::string> reference;
  {
    const ScratchDirectory directory;
    directory.WriteFile(kCaptureName, capture);
    directory.WriteFile("DELP.CFG", DefaultSettings());
    FakeDevice device;
    device.typed_lines.emplace_back(kCaptureName);
    ASSERT_EQ(RunIn(directory, device), 0) << device.last_snapshot;
    reference = FilesLeft(directory);
    for (const std::string& name : kConvertedFiles) {
      ASSERT_NE(reference[name], "") << name << " is empty: the capture does not show the fault";
    }
  }

  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture);
  directory.WriteFile("DELP.CFG", DefaultSettings());  // the device removes it
  std::map<std::string, std::string> expected;
  for (const std::string& name : kConvertedFiles) {
    expected[name] =
        name == "MM2PLOUT" ? FirstRecordOf(reference[name]) : "from an earlier run\r\n";
    directory.WriteFile(name, expected[name]);
  }
  for (const std::string& name : kSortedFiles) expected[name] = reference[name];
  SettingsRemovingDevice device(kConverters[shown].row, kConverters[shown].label);
  const int status = RunIn(directory, device);

  ASSERT_TRUE(device.Removed());
  EXPECT_EQ(status, 255);
  EXPECT_NE(device.LastScreen().find("File not found"), std::string::npos) << device.LastScreen();
  EXPECT_EQ(FilesLeft(directory), expected);
}

constexpr std::array<const char*, 7> kConverterNames = {
    "CompuChef", "MealMasterImportable", "MealMasterExtracted", "Mrs", "Other", "Stevens",
    "Vittles"};

std::string ConverterName(const ::testing::TestParamInfo<std::size_t>& test) {
  return kConverterNames[test.param];
}

// The labels of CompuChef, the extracted Meal-Master, MRS, OTHER and Stevens: both orders of
// reading DELP.CFG and showing the label, and never the importable Meal-Master converter,
// whose converted file the next converter shares.
INSTANTIATE_TEST_SUITE_P(AtTheLabelOf, SettingsVanish,
                         ::testing::Values(std::size_t{0}, std::size_t{2}, std::size_t{3},
                                           std::size_t{4}, std::size_t{5}),
                         ConverterName);

}  // namespace
}  // namespace recipesort::testing
