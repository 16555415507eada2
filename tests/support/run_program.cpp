// The run of the built program through pipes with a time limit, and the
// transcript's snapshots.
#include "tests/support/run_program.h"

#include "tests/support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstdlib>

namespace recipesort::testing {
namespace {

// A pipe whose ends are closed when the object goes.
struct Pipe {
  // A value of -1 marks an end as closed; poll skips negative descriptors, so such an end can stay
  // in the list of watched ones.
  int read_end = -1;
  int write_end = -1;
  Pipe() {
    std::array<int, 2> ends{};
    // Close-on-exec leaves the program only the copies that dup2 makes. If it inherited the write
    // end of its own input, it would never see that input end.
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) std::abort();
    read_end = ends[0];
    write_end = ends[1];
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  // A copy would close the same descriptors a second time, perhaps after their numbers had been
  // given to something else.
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void CloseRead() {
    if (read_end >= 0) ::close(read_end);
    read_end = -1;
  }
  void CloseWrite() {
    if (write_end >= 0) ::close(write_end);
    write_end = -1;
  }
};

// The length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead) {
  // The high bits of the lead byte give the length: 0xC3 masked with 0xE0 is 0xC0, so 2 bytes;
  // 0xE2 masked with 0xF0 is 0xE0, so 3.
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // A stray continuation byte or an invalid lead counts as one character, so callers stepping
  // through a row always move on.
  return 1;
}

}  // namespace

std::string ForeignErrorLines(std::string_view standard_error) {
  std::string foreign;
  while (!standard_error.empty()) {
    // For a last line without LF, find gives npos and the minimum is the last index, so the whole
    // rest is taken. The loop's condition keeps size() - 1 from wrapping.
    const std::size_t end = std::min(standard_error.find('\n'), standard_error.size() - 1);
    const std::string_view line = standard_error.substr(0, end + 1);
    if (line.substr(0, 12) != "recipesort: ") foreign += line;
    standard_error.remove_prefix(line.size());
  }
  return foreign;
}

std::string CrLfLines(std::initializer_list<std::string_view> lines) {
  std::string text;
  for (const std::string_view line : lines) text.append(line).append("\r\n");
  return text;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

ProgramRun RunBuiltProgram(const std::string& program, const std::string& directory,
                           std::string_view standard_input, std::chrono::milliseconds time_limit,
                           const std::vector<std::string>& arguments, ChildAdjustment adjust) {
  // A program that ends before it has read all its input must not stop the test with SIGPIPE.
  struct sigaction ignore_pipe {};
  ignore_pipe.sa_handler = SIG_IGN;
  struct sigaction previous_pipe {};
  ::sigaction(SIGPIPE, &ignore_pipe, &previous_pipe);

  Pipe input;
  Pipe output;
  Pipe errors;
  std::vector<std::string> argument_texts{program};
  argument_texts.insert(argument_texts.end(), arguments.begin(), arguments.end());
  // These pointers lead into argument_texts, which must not change from here on. The list is built
  // before the fork because allocating memory in the child would not be async-signal-safe.
  std::vector<char*> argv;
  argv.reserve(argument_texts.size() + 1);
  for (std::string& text : argument_texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  ProgramRun run;
  const pid_t child = ::fork();
  if (child < 0) {
    ADD_FAILURE() << "fork failed";
    ::sigaction(SIGPIPE, &previous_pipe, nullptr);
    return run;
  }
  if (child == 0) {
    // Only async-signal-safe calls between fork and exec.
    struct sigaction default_pipe {};
    // An ignored signal stays ignored across exec, so the program would otherwise run with the
    // SIGPIPE setting meant for the test.
    default_pipe.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &default_pipe, nullptr);
    // A failed chdir shows up as exit status 126 and a failed exec as 127. _exit skips the exit
    // handlers and stream buffers copied from the test process.
    if (::chdir(directory.c_str()) != 0) ::_exit(126);
    ::dup2(input.read_end, STDIN_FILENO);
    ::dup2(output.write_end, STDOUT_FILENO);
    ::dup2(errors.write_end, STDERR_FILENO);
    if (adjust != nullptr) adjust();
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  // A pipe reports its end only when every write end is closed; with the parent's copies open, the
  // loop below would run until the time limit.
  input.CloseRead();
  output.CloseWrite();
  errors.CloseWrite();
  // A blocking write of long input could deadlock: the program stuck on a full output pipe, the
  // test stuck on a full input pipe.
  SetNonBlocking(input.write_end);
  SetNonBlocking(output.read_end);
  SetNonBlocking(errors.read_end);

  std::size_t written = 0;
  if (standard_input.empty()) input.CloseWrite();
  bool output_open = true;
  bool errors_open = true;
  const auto deadline = std::chrono::steady_clock::now() + time_limit;
  // Only the two outputs keep the loop going; input that the program has not taken by then is
  // dropped.
  while (output_open || errors_open) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      run.timed_out = true;
      ::kill(child, SIGKILL);
      break;
    }
    std::array<pollfd, 3> watched{{{output.read_end, POLLIN, 0},
                                   {errors.read_end, POLLIN, 0},
                                   {input.write_end, POLLOUT, 0}}};
    const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(left.count()));
    // After EINTR the next round works out the remaining time afresh, so interruptions do not
    // extend the limit.
    if (ready < 0 && errno != EINTR) break;
    // Any event counts, not just POLLIN: a closed pipe with nothing left in it may report POLLHUP
    // alone, and the read is what finds the end.
    if (watched[0].revents != 0) output_open = DrainAvailable(output.read_end, run.standard_output);
    if (watched[1].revents != 0) errors_open = DrainAvailable(errors.read_end, run.standard_error);
    if (!output_open) output.CloseRead();
    if (!errors_open) errors.CloseRead();
    if (input.write_end >= 0 && watched[2].revents != 0) {
      // On a write end these events mean that nobody can read the input any more.
      if ((watched[2].revents & (POLLERR | POLLHUP)) != 0) {
        input.CloseWrite();
      } else {
        // A write may take only part: if 65536 of 100000 bytes go in, the next one starts at 65536
        // and offers 34464.
        const ssize_t put = ::write(input.write_end, standard_input.data() + written,
                                    standard_input.size() - written);
        if (put > 0) written += static_cast<std::size_t>(put);
        if (put < 0 && errno != EAGAIN && errno != EINTR) input.CloseWrite();
        if (written == standard_input.size()) input.CloseWrite();
      }
    }
  }
  input.CloseWrite();
  // The program may still run after closing its output; it gets the rest of the time limit.
  int wait_status = 0;
  for (;;) {
    // After a kill the wait can block, since SIGKILL cannot be caught. Until then WNOHANG returns
    // at once, so that the deadline is checked about every 2 ms.
    const pid_t waited = ::waitpid(child, &wait_status, run.timed_out ? 0 : WNOHANG);
    if (waited == child) break;
    if (waited < 0 && errno != EINTR) break;
    if (waited == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
        run.timed_out = true;
        ::kill(child, SIGKILL);
      } else {
        ::usleep(2000);
      }
    }
  }
  run.exit_status = ExitStatusOf(wait_status);
  ::sigaction(SIGPIPE, &previous_pipe, nullptr);
  return run;
}

const std::string& Snapshot::Row(int row) const {
  // The result is a reference, so the empty row has to outlive the call.
  static const std::string kEmpty;
  if (row < 1 || static_cast<std::size_t>(row) > rows_.size()) return kEmpty;
  return rows_[static_cast<std::size_t>(row - 1)];
}

std::string Snapshot::At(int row, int column, int length) const {
  const std::string& text = Row(row);
  std::size_t position = 0;
  // Columns count from 1, so column 1 skips nothing. For the row "Other", column 4 and length 4
  // give "er" and two blanks.
  for (int skipped = 1; skipped < column && position < text.size(); ++skipped) {
    position += SequenceLength(static_cast<unsigned char>(text[position]));
  }
  std::string piece;
  int taken = 0;
  for (; taken < length && position < text.size(); ++taken) {
    const std::size_t size = SequenceLength(static_cast<unsigned char>(text[position]));
    piece.append(text, position, size);
    position += size;
  }
  piece.append(static_cast<std::size_t>(length - taken), ' ');
  return piece;
}

std::string Snapshot::Text() const {
  std::string text;
  for (const std::string& row : rows_) text.append(row).append("\n");
  return text;
}

std::vector<Snapshot> SplitSnapshots(std::string_view transcript) {
  std::vector<Snapshot> snapshots;
  std::vector<std::string> rows;
  std::size_t start = 0;
  while (start < transcript.size()) {
    std::size_t end = transcript.find('\n', start);
    if (end == std::string_view::npos) end = transcript.size();
    const std::string_view line = transcript.substr(start, end - start);
    // Rows after the last form feed belong to no snapshot and are dropped: lines "a", "b", form
    // feed, "c" give one snapshot with rows "a" and "b".
    if (line == "\f") {
      snapshots.emplace_back(std::move(rows));
      rows.clear();
    } else {
      rows.emplace_back(line);
    }
    start = end + 1;
  }
  return snapshots;
}

void SetNonBlocking(int descriptor) {
  const int flags = ::fcntl(descriptor, F_GETFL);
  ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
}

bool DrainAvailable(int descriptor, std::string& into) {
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = ::read(descriptor, buffer.data(), buffer.size());
    if (got > 0) {
      into.append(buffer.data(), static_cast<std::size_t>(got));
      continue;
    }
    if (got == 0) return false;
    if (errno == EINTR) continue;
    // An empty pipe leaves the stream open; any other read error is treated like its end.
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

int ExitStatusOf(int wait_status) {
  if (WIFEXITED(wait_status)) return WEXITSTATUS(wait_status);
  // A program killed by SIGKILL, signal 9, gives 137.
  if (WIFSIGNALED(wait_status)) return 128 + WTERMSIG(wait_status);
  return -1;
}

}  // namespace recipesort::testing
