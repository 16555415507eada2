// A scratch directory as the current directory, a console over the fake device, and
// helpers to write sorted files and DELP.CFG as bytes and read converted files back.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/ending.h"
#include "screen/screen.h"
#include "tests/support/fake_device.h"
#include "tests/support/scratch_directory.h"

namespace recipesort::testing {

// Each line followed by CR LF.
inline std::string CrLf(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

// A sorted file as the sorting pass leaves it: whole recipes, then the closing CR line.
inline constexpr std::string_view kClosingLine = "\r\r\n";
inline std::string SortedFile(const std::vector<std::string>& lines) {
  return CrLf(lines) + std::string(kClosingLine);
}

inline std::string SettingsFile(int first, int second, int third) {
  return std::to_string(first) + "\r\n" + std::to_string(second) + "\r\n" + std::to_string(third) +
         "\r\n";
}

// The characters of the screen cells from (row, column), `count` of them, as bytes.
inline std::string CellsAt(const Screen& screen, int row, int column, int count) {
  std::string text;
  for (int offset = 0; offset < count; ++offset) {
    text += static_cast<char>(screen.At(row, column + offset).glyph);
  }
  return text;
}

class ConverterFixture : public ::testing::Test {
 protected:
  void SetUp() override { NewConsole(); }
  void TearDown() override { console_.reset(); }

  // A console as a new run of the program has it.
  void NewConsole() {
    console_.reset();
    device_ = std::make_unique<FakeDevice>();
    console_ = std::make_unique<Console>(*device_);
  }

  Console& TheConsole() { return *console_; }
  const Screen& TheScreen() { return console_->ScreenModel(); }
  FakeDevice& TheDevice() { return *device_; }

  void WriteFile(const std::string& name, std::string_view bytes) const {
    scratch_.WriteFile(name, bytes);
  }
  bool FileExists(const std::string& name) const { return scratch_.Exists(name); }
  std::string ReadFile(const std::string& name) const { return scratch_.ReadFile(name); }

  void WriteSettings(int first, int second, int third) {
    WriteFile("DELP.CFG", SettingsFile(first, second, third));
  }

  // Runs one converter as the driver does, then closes its files. Returns the exit status when
  // the converter ended the program, nothing when it returned.
  // With `hand_over`, its records go to the sinks there.
  std::optional<int> RunConverter(void (*convert)(Console&, RecordHandOver*),
                                  RecordHandOver* hand_over = nullptr) {
    try {
      convert(*console_, hand_over);
      console_->Files().CommitOutputs();
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    return std::nullopt;
  }

 private:
  // The current directory while the test runs: the converters open their files by name.
  const ScratchDirectory scratch_{ScratchDirectory::Current::kYes};
  std::unique_ptr<FakeDevice> device_;
  std::unique_ptr<Console> console_;
};

}  // namespace recipesort::testing
