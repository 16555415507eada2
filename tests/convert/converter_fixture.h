// A fresh temporary directory as the current directory, a console over the fake device, and
// helpers to write sorted files and DELP.CFG as bytes and read converted files back.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>  // mkdtemp

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/ending.h"
#include "screen/screen.h"
#include "tests/support/fake_device.h"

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
  void SetUp() override {
    previous_directory_ = std::filesystem::current_path();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "recipesort-convert-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    std::filesystem::current_path(directory_);
    NewConsole();
  }

  void TearDown() override {
    console_.reset();
    std::filesystem::current_path(previous_directory_);
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }

  // A console as a new run of the program has it.
  void NewConsole() {
    console_.reset();
    device_ = std::make_unique<FakeDevice>();
    console_ = std::make_unique<Console>(*device_);
  }

  Console& TheConsole() { return *console_; }
  const Screen& TheScreen() { return console_->ScreenModel(); }
  FakeDevice& TheDevice() { return *device_; }

  static void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream file(name, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  static bool FileExists(const std::string& name) { return std::filesystem::exists(name); }

  static std::string ReadFile(const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    EXPECT_TRUE(file.good()) << name << " missing";
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  void WriteSettings(int first, int second, int third) {
    WriteFile("DELP.CFG", SettingsFile(first, second, third));
  }

  // Runs one converter as the driver does, then closes its files. Returns the exit status when
  // the converter ended the program, nothing when it returned.
  std::optional<int> RunConverter(void (*convert)(Console&)) {
    try {
      convert(*console_);
      console_->Files().CloseAll();
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    return std::nullopt;
  }

 private:
  std::filesystem::path previous_directory_;
  std::filesystem::path directory_;
  std::unique_ptr<FakeDevice> device_;
  std::unique_ptr<Console> console_;
};

}  // namespace recipesort::testing
