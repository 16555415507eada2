// The run lock: a record lock over the whole of the directory's lock file, taken without waiting.
#include "platform/run_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/ending.h"

namespace recipesort {
namespace {

constexpr std::string_view kProgram = "recipesort: ";
constexpr mode_t kLockFileMode = 0644;

// How often the lock may change hands between a refused F_SETLK and the F_GETLK that asks who
// holds it before the attempt gives up: each time, one run ended and another began in between.
constexpr int kHandOvers = 16;

// A region of the whole file, however long it is.
struct flock WholeFile(short type) {
  struct flock region {};
  region.l_type = type;
  region.l_whence = SEEK_SET;
  region.l_start = 0;
  region.l_len = 0;
  return region;
}

// Not opening: a link is not followed, a FIFO not waited on, and a device not opened at all.
bool IsPlantedName(int directory) {
  struct stat info {};
  return ::fstatat(directory, kRunLockName.data(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         !S_ISREG(info.st_mode);
}

RunLockAttempt Failed(int error_number) {
  RunLockAttempt attempt;
  attempt.state = RunLockState::kFailed;
  attempt.error_number = error_number;
  return attempt;
}

RunLockAttempt InState(RunLockState state) {
  RunLockAttempt attempt;
  attempt.state = state;
  return attempt;
}

// The lock file could not be opened: a name planted between the check and the open, a directory
// where nothing can be made or that has been removed (the run goes on and stops at its first
// file), or a failure.
RunLockAttempt OpenFailed(int directory, int error_number) {
  if (error_number == ELOOP || error_number == EISDIR || error_number == ENXIO) {
    return InState(RunLockState::kNotARegularFile);
  }
  // A removed current directory can hold no file either: the run stops at its own first open,
  // with the message that says so.
  if (error_number == ENOENT) return InState(RunLockState::kUnwritableDirectory);
  const bool cannot_write =
      error_number == EACCES || error_number == EPERM || error_number == EROFS;
  if (cannot_write && ::faccessat(directory, ".", W_OK, AT_EACCESS) != 0) {
    return InState(RunLockState::kUnwritableDirectory);
  }
  return Failed(error_number);
}

// Locks the open lock file `file`, or finds who holds it. Closes `file` unless it is locked; the
// caller then hands it to the attempt's RunLock.
RunLockAttempt Lock(int file) {
  for (int hand_over = 0; hand_over < kHandOvers; ++hand_over) {
    struct flock wanted = WholeFile(F_WRLCK);
    if (::fcntl(file, F_SETLK, &wanted) == 0) return InState(RunLockState::kTaken);
    if (errno != EAGAIN && errno != EACCES) break;
    struct flock held = WholeFile(F_WRLCK);
    if (::fcntl(file, F_GETLK, &held) != 0) break;
    if (held.l_type != F_UNLCK) {
      ::close(file);
      RunLockAttempt attempt = InState(RunLockState::kHeldByAnotherRun);
      attempt.holder = held.l_pid;
      return attempt;
    }
  }
  const int error_number = errno;
  ::close(file);
  return Failed(error_number);
}

}  // namespace

RunLock::~RunLock() {
  Release();
}

RunLock::RunLock(RunLock&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

RunLock& RunLock::operator=(RunLock&& other) noexcept {
  if (this != &other) {
    Release();
    descriptor_ = std::exchange(other.descriptor_, -1);
  }
  return *this;
}

void RunLock::Release() {
  // Closing the descriptor drops the lock; a failed close cannot keep it.
  if (descriptor_ >= 0) static_cast<void>(::close(std::exchange(descriptor_, -1)));
}

RunLockAttempt TakeRunLock(const std::string& directory) {
  const int directory_descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (directory_descriptor < 0) return Failed(errno);
  RunLockAttempt attempt;
  if (IsPlantedName(directory_descriptor)) {
    attempt = InState(RunLockState::kNotARegularFile);
  } else {
    const int file =
        ::openat(directory_descriptor, kRunLockName.data(),
                 O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, kLockFileMode);
    struct stat info {};
    if (file < 0) {
      attempt = OpenFailed(directory_descriptor, errno);
    } else if (::fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
      // Planted between the check and the open; O_NONBLOCK kept the open of a FIFO from waiting.
      ::close(file);
      attempt = InState(RunLockState::kNotARegularFile);
    } else {
      attempt = Lock(file);
      if (attempt.state == RunLockState::kTaken) attempt.lock = RunLock(file);
    }
  }
  ::close(directory_descriptor);
  return attempt;
}

std::optional<RunRefusal> RefusalOf(const RunLockAttempt& attempt) {
  switch (attempt.state) {
    case RunLockState::kTaken:
    case RunLockState::kUnwritableDirectory:
      return std::nullopt;
    case RunLockState::kHeldByAnotherRun:
      // A run that cannot start ends as one with a bad argument does.
      return RunRefusal{kExitUsage, std::string(kProgram) + "another run (pid " +
                                        std::to_string(attempt.holder) +
                                        ") is using this directory\n"};
    case RunLockState::kNotARegularFile:
      return RunRefusal{
          kExitFatal, std::string(kProgram) + std::string(kRunLockName) + ": not a regular file\n"};
    case RunLockState::kFailed:
      break;
  }
  return RunRefusal{kExitFatal, std::string(kProgram) + std::string(kRunLockName) + ": " +
                                    std::strerror(attempt.error_number) + "\n"};
}

}  // namespace recipesort
