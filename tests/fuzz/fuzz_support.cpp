// The scratch directory, file helpers and the line split of the fuzz targets.
#include "tests/fuzz/fuzz_support.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace recipesort::fuzz {
namespace {

namespace fs = std::filesystem;

// Candidate line ends tried from one position, and candidate lines in all.
constexpr std::size_t kEndsPerPosition = 64;
constexpr std::size_t kCandidateBudget = 2'000'000;

// Whether the CR LF at `at` can be part of a line that starts at `start`. In a line read by the
// rules a CR follows an LF; a repaired line may also have one right after the thirteen or seven
// hyphens that the Meal-Master repairs put in front of a piece of a line.
bool MayStandInsideLine(std::string_view file, std::size_t start, std::size_t at) {
  if (at > start && file[at - 1] == '\n') return true;
  const std::size_t offset = at - start;
  return (offset == 13 || offset == 7) &&
         file.substr(start, offset).find_first_not_of('-') == std::string_view::npos;
}

constexpr std::string_view kWorkPrefix = "recipesort-fuzz-";

// libFuzzer ends a timed run without the exit handlers, so the directories of processes that
// are gone are removed when a new one is made.
void RemoveStaleWorkDirectories(const fs::path& base) {
  std::error_code ignored;
  for (const fs::directory_entry& entry : fs::directory_iterator(base, ignored)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with(kWorkPrefix)) continue;
    const std::string digits = name.substr(kWorkPrefix.size());
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const auto pid = static_cast<pid_t>(std::stol(digits));
    if (::kill(pid, 0) != 0 && errno == ESRCH) fs::remove_all(entry.path(), ignored);
  }
}

std::string MakeWorkDirectory() {
  const fs::path base =
      fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  RemoveStaleWorkDirectories(base);
  const fs::path directory = base / (std::string(kWorkPrefix) + std::to_string(::getpid()));
  std::error_code error;
  fs::remove_all(directory, error);
  if (!fs::create_directory(directory, error)) {
    std::fprintf(stderr, "cannot make %s: %s\n", directory.c_str(), error.message().c_str());
    std::abort();
  }
  return directory.string();
}

void RemoveWorkDirectory() {
  std::error_code ignored;
  fs::remove_all(WorkDirectory(), ignored);
}

}  // namespace

const std::string& WorkDirectory() {
  static const std::string directory = MakeWorkDirectory();
  static const bool cleanup_registered = std::atexit(RemoveWorkDirectory) == 0;
  (void)cleanup_registered;
  return directory;
}

InWorkDirectory::InWorkDirectory() : previous_(fs::current_path().string()) {
  if (::chdir(WorkDirectory().c_str()) != 0) {
    std::perror("chdir");
    std::abort();
  }
}

InWorkDirectory::~InWorkDirectory() {
  if (::chdir(previous_.c_str()) != 0) std::perror("chdir");
}

int AbortOnViolation(const std::string& problem) {
  if (problem.empty()) return 0;
  std::fprintf(stderr, "property violated: %s\n", problem.c_str());
  std::abort();
}

void WriteWholeFile(std::string_view path, std::string_view bytes) {
  const std::string name(path);
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool written = fd >= 0;
  while (written && !bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    written = count > 0;
    if (written) bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  if (fd >= 0 && ::close(fd) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "cannot write %s\n", name.c_str());
    std::abort();
  }
}

LineSplit SplitIntoAllowedLines(std::string_view file, std::size_t longest_line,
                                const std::function<bool(std::string_view)>& allowed) {
  std::vector<std::size_t> line_ends;  // positions of every CR LF pair
  for (std::size_t at = file.find("\r\n"); at != std::string_view::npos;
       at = file.find("\r\n", at + 1)) {
    line_ends.push_back(at);
  }
  std::vector<char> reachable(file.size() + 1, 0);
  reachable[0] = 1;
  std::size_t candidates = 0;
  std::size_t furthest = 0;
  for (std::size_t start = 0; start < file.size(); ++start) {
    if (reachable[start] == 0) continue;
    furthest = start;
    auto end = std::lower_bound(line_ends.begin(), line_ends.end(), start);
    for (std::size_t tried = 0; end != line_ends.end() && tried < kEndsPerPosition;
         ++end, ++tried) {
      if (*end - start > longest_line) break;
      if (++candidates > kCandidateBudget) return LineSplit{false, false, {}};
      if (allowed(file.substr(start, *end - start))) reachable[*end + 2] = 1;
      if (!MayStandInsideLine(file, start, *end)) break;  // so no longer line holds it
    }
  }
  LineSplit result;
  result.split = reachable[file.size()] != 0;
  if (!result.split) {
    const std::size_t end = file.find("\r\n", furthest);
    result.first_refused = std::string(file.substr(
        furthest, end == std::string_view::npos ? std::string_view::npos : end - furthest));
  }
  return result;
}

std::string Printable(std::string_view bytes, std::size_t limit) {
  std::string text;
  for (const char byte : bytes.substr(0, limit)) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 32 && code < 127 && byte != '\\') {
      text.push_back(byte);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", code);
      text += escaped;
    }
  }
  if (bytes.size() > limit) text += "...";
  return text;
}

}  // namespace recipesort::fuzz
