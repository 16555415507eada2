// Times whole runs of the program against the floor of two plain copies, taking turns, so that
// both meet the same state of a busy machine. Before every timed run the files of the run before
// are removed and the system's dirty pages are written out (sync). Runs in the current directory,
// which holds CAPTURE.TXT; no shell is started, so none is timed.
//
//   time_runs RUNS KEYS_FILE PROGRAM [FILE_TO_REMOVE...] [-- PROGRAM_ARGUMENT...]
//
// The program reads KEYS_FILE on standard input and writes to /dev/null; it must end with status
// 0, or 1 (recipes set aside by --keep-going, given among its arguments). The floor is
// `cat CAPTURE.TXT > A; cat A > B`. One warm-up round comes first and is not counted. Prints two
// lines: "program SECONDS" and "floor SECONDS", the medians. Exit status 1 when a run fails.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Runs `argv` with standard input and output on the given files; true when it exits with 0 (or
// with 1 when `set_aside_allowed`).
bool Run(const std::vector<const char*>& argv, const char* input, const char* output,
         int output_flags, bool set_aside_allowed = false) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int in = open(input, O_RDONLY);
    const int out = open(output, output_flags, 0644);
    if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0) _exit(127);
    execvp(argv[0], const_cast<char* const*>(argv.data()));
    _exit(127);
  }
  int status = 0;
  return waitpid(child, &status, 0) == child && WIFEXITED(status) &&
         (WEXITSTATUS(status) == 0 || (set_aside_allowed && WEXITSTATUS(status) == 1));
}

double SecondsOf(const std::chrono::steady_clock::duration elapsed) {
  return std::chrono::duration<double>(elapsed).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs(
        "usage: time_runs RUNS KEYS_FILE PROGRAM [FILE_TO_REMOVE...] [-- PROGRAM_ARGUMENT...]\n",
        stderr);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const char* const keys = argv[2];
  char** const arguments = std::find(argv + 4, argv + argc, std::string_view("--"));
  std::vector<const char*> program = {argv[3]};
  bool keeps_going = false;
  for (char** argument = arguments + (arguments < argv + argc ? 1 : 0); argument < argv + argc;
       ++argument) {
    program.push_back(*argument);
    keeps_going = keeps_going || std::string_view(*argument) == "-k" ||
                  std::string_view(*argument) == "--keep-going";
  }
  program.push_back(nullptr);
  const std::vector<std::string> leftovers(argv + 4, arguments);
  const std::vector<const char*> first_copy = {"cat", "CAPTURE.TXT", nullptr};
  const std::vector<const char*> second_copy = {"cat", "A", nullptr};
  constexpr int kCreate = O_WRONLY | O_CREAT | O_TRUNC;

  const auto prepare = [&leftovers] {
    for (const std::string& name : leftovers) unlink(name.c_str());
    sync();
  };
  std::vector<double> program_seconds;
  std::vector<double> floor_seconds;
  for (int round = 0; round <= runs; ++round) {  // round 0 warms the caches
    prepare();
    auto start = std::chrono::steady_clock::now();
    if (!Run(program, keys, "/dev/null", O_WRONLY, keeps_going)) {
      std::fputs("time_runs: the program failed\n", stderr);
      return 1;
    }
    const double program_run = SecondsOf(std::chrono::steady_clock::now() - start);
    prepare();
    start = std::chrono::steady_clock::now();
    if (!Run(first_copy, "/dev/null", "A", kCreate) ||
        !Run(second_copy, "/dev/null", "B", kCreate)) {
      std::fputs("time_runs: the floor copies failed\n", stderr);
      return 1;
    }
    const double floor_run = SecondsOf(std::chrono::steady_clock::now() - start);
    if (round == 0) continue;
    program_seconds.push_back(program_run);
    floor_seconds.push_back(floor_run);
  }
  if (program_seconds.empty()) return 1;
  std::printf("program %.6f\nfloor %.6f\n", Median(program_seconds), Median(floor_seconds));
  return 0;
}
