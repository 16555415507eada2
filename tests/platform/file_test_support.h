// Helpers for the tests of the file layer and the settings: an Ending that records the failure
// and throws, a fresh scratch directory that is the current directory while a test runs, and
// whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/channels.h"
#include "platform/ending.h"
#include "platform/failure.h"

namespace recipesort {

// Failures print as their message in test output.
inline void PrintTo(Failure failure, std::ostream* out) {
  *out << FailureMessage(failure);
}

}  // namespace recipesort

namespace recipesort::testing {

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

// Creates a fresh directory (mkdtemp), makes it the current directory, and removes it again.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "recipesort-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
      throw std::system_error(errno, std::generic_category());
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
    // Give back permissions a test took away, so that everything can be removed.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored)) {
      std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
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

}  // namespace recipesort::testing
