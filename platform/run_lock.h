// One run at a time per directory: the lock a run takes on its directory before it changes
// anything, and what a second run is told while the first one holds it.
//
// The lock is a POSIX record lock (fcntl F_SETLK) over the whole of an empty lock file in the
// directory. The kernel drops it when its holder ends, however it ends (SIGKILL included), so a
// lock file left behind is never stale: the next run simply takes it. A refused run learns the
// holder's pid from F_GETLK, in the same step that finds the lock held, so nothing is written
// into the file and no pid in it can be old or half written.
//
// A record lock belongs to the process and is dropped when the process closes any descriptor of
// the file: take one RunLock per process, and open the lock file nowhere else. A child made by
// fork() does not hold it, and the descriptor is closed on exec.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

namespace recipesort {

// The lock file's name. Hidden (a leading dot) from listings of captures; the program's own
// listing leaves it out too.
inline constexpr std::string_view kRunLockName = ".recipesort.lock";

// What an attempt to take the lock found.
enum class RunLockState {
  kTaken,                // this process holds the lock
  kUnwritableDirectory,  // no lock file can be made, nor any other file: the run stops at its
                         // first new file, as it would without a lock
  kHeldByAnotherRun,     // the process `holder` holds it
  kNotARegularFile,      // the lock file's name is a link, a FIFO, a directory, a device
  kFailed,               // the lock file could not be opened or locked: `error_number` says why
};

struct RunLockAttempt;
RunLockAttempt TakeRunLock(const std::string& directory);

// The held lock: move-only, released when it is destroyed or released.
class RunLock {
 public:
  RunLock() = default;
  ~RunLock();
  RunLock(RunLock&& other) noexcept;
  RunLock& operator=(RunLock&& other) noexcept;
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  bool Held() const { return descriptor_ >= 0; }
  // Lets the lock go now. The lock file stays: removing it could let two runs lock two files of
  // the same name.
  void Release();

 private:
  friend RunLockAttempt TakeRunLock(const std::string& directory);
  explicit RunLock(int descriptor) : descriptor_(descriptor) {}

  int descriptor_ = -1;
};

struct RunLockAttempt {
  RunLockState state = RunLockState::kFailed;
  RunLock lock;          // held when the state is kTaken
  pid_t holder = 0;      // the other run, when the state is kHeldByAnotherRun
  int error_number = 0;  // the reason, when the state is kFailed
};

// Takes the lock of `directory` without waiting: creates the lock file when it is missing,
// refuses a name that is not a regular file without opening it, and answers at once when
// another process holds the lock.
RunLockAttempt TakeRunLock(const std::string& directory);

// Why a run must not go on, as it is told on standard error before anything else happens.
struct RunRefusal {
  int exit_status;
  std::string message;  // "recipesort: ...", ended by LF
};

// The refusal for an attempt that neither took the lock nor found the directory unwritable.
std::optional<RunRefusal> RefusalOf(const RunLockAttempt& attempt);

}  // namespace recipesort
