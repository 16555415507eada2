// Helpers for the tests of the file layer and the settings: an Ending that records the failure
// and throws, a tap table of one output, and whole-file reads and writes in the current directory
// (a ScratchDirectory made current, from tests/support).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/channels.h"
#include "platform/ending.h"
#include "platform/failure.h"
#include "platform/output_tap.h"
#include "tests/support/scratch_directory.h"

namespace recipesort {

// Failures print as their message in test output.
inline void PrintTo(Failure failure, std::ostream* out) {
  *out << FailureMessage(failure);
}

}  // namespace recipesort

namespace recipesort::testing {

// Read buffer sizes that put every line end, and every CR LF pair, across a buffer edge
// somewhere.
inline constexpr std::size_t kBufferSizes[] = {1, 2, 3, 5, kDefaultReadBufferSize};

// A test name made of a case's description, and of the buffer size when one is given.
inline std::string NameOf(std::string_view what, std::size_t buffer_size = 0) {
  std::string name(what);
  for (char& c : name) c = std::isalnum(static_cast<unsigned char>(c)) != 0 ? c : '_';
  return buffer_size == 0 ? name : name + "_buffer" + std::to_string(buffer_size);
}

// Thrown by RecordingEnding::FatalStop in place of ending the process.
struct Stopped {
  Failure failure;
};

class RecordingEnding final : public Ending {
 public:
  [[noreturn]] void FatalStop(Failure failure) override {
    stops.push_back(failure);
    throw Stopped{failure};
  }
  void PollSignals() override { ++signal_polls; }

  std::vector<Failure> stops;
  int signal_polls = 0;
};

inline void WriteBytes(const std::filesystem::path& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The whole file, or nothing when it cannot be opened.
inline std::optional<std::string> ReadBytes(const std::filesystem::path& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `operation`, which must end through FatalStop, and gives the failure it stopped with.
template <typename Operation>
std::optional<Failure> StopOf(Operation&& operation) {
  try {
    operation();
  } catch (const Stopped& stopped) {
    return stopped.failure;
  }
  return std::nullopt;
}

// Taps one output name; frees space as often as asked, counting.
class OneTap final : public OutputTaps {
 public:
  OneTap(std::string name, OutputTap* tap) : name_(std::move(name)), tap_(tap) {}
  int frees = 0;
  bool space_to_free = true;

  OutputTap* TapFor(std::string_view name) override { return name == name_ ? tap_ : nullptr; }
  bool FreeSpace() override {
    ++frees;
    return space_to_free;
  }

 private:
  std::string name_;
  OutputTap* tap_;
};

}  // namespace recipesort::testing
