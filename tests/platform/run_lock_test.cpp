// Tests of the run lock: another process is refused with the holder's pid while the lock is held
// and takes it as soon as the holder lets go, however it lets go (release, end, SIGKILL); a moved
// lock stays held; the descriptor is closed on exec; a lock file's name that is not a regular file
// is refused without being followed or waited on; a directory where nothing can be made lets the
// run go on.
#include "platform/run_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/ending.h"
#include "tests/support/scratch_directory.h"

namespace recipesort {
namespace {

namespace fs = std::filesystem;
using testing::ScratchDirectory;

// What a process found when it tried to take the lock, as it reports it through a pipe.
struct Report {
  RunLockState state = RunLockState::kFailed;
  pid_t holder = 0;
  int error_number = 0;
};

Report ReportOf(const RunLockAttempt& attempt) {
  return Report{attempt.state, attempt.holder, attempt.error_number};
}

void Send(int descriptor, const Report& report) {
  if (::write(descriptor, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) {
    ::_exit(3);
  }
}

bool Receive(int descriptor, Report& report) {
  return ::read(descriptor, &report, sizeof report) == static_cast<ssize_t>(sizeof report);
}

struct Pipe {
  int read_end = -1;
  int write_end = -1;
};

Pipe MakePipe() {
  int ends[2] = {-1, -1};
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  return Pipe{ends[0], ends[1]};
}

int WaitFor(pid_t child) {
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  return status;
}

// Runs `attempt_in_child` in a new process and returns what it reported.
template <typename Attempt>
Report FromAnotherProcess(Attempt attempt_in_child) {
  const Pipe report = MakePipe();
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report.read_end);
    Send(report.write_end, attempt_in_child());
    ::_exit(0);
  }
  ::close(report.write_end);
  Report received;
  EXPECT_TRUE(Receive(report.read_end, received));
  ::close(report.read_end);
  EXPECT_EQ(WaitFor(child), 0);
  return received;
}

Report TryFromAnotherProcess(const std::string& directory) {
  return FromAnotherProcess([&directory] {
    // The attempt's lock, if taken, is let go as the child ends.
    return ReportOf(TakeRunLock(directory));
  });
}

// How a holder in another process lets the lock go.
enum class LetGo { kRelease, kEndNormally, kExitAtOnce, kSigKill };

// A process that takes the lock and holds it until it is told to let go.
class Holder {
 public:
  explicit Holder(const std::string& directory) {
    const Pipe report = MakePipe();
    const Pipe orders = MakePipe();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(report.read_end);
      ::close(orders.write_end);
      RunInChild(directory, report.write_end, orders.read_end);
    }
    ::close(report.write_end);
    ::close(orders.read_end);
    reports_ = report.read_end;
    orders_ = orders.write_end;
    EXPECT_TRUE(Receive(reports_, taken_));
  }
  ~Holder() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      WaitFor(pid_);
    }
    ::close(reports_);
    ::close(orders_);
  }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;

  pid_t Pid() const { return pid_; }
  RunLockState Taken() const { return taken_.state; }

  // Lets the lock go and returns once it is gone.
  void Do(LetGo way) {
    if (way == LetGo::kSigKill) {
      ::kill(pid_, SIGKILL);
    } else {
      const char order = static_cast<char>(way);
      ASSERT_EQ(::write(orders_, &order, 1), 1);
    }
    if (way == LetGo::kRelease) {
      Report released;
      EXPECT_TRUE(Receive(reports_, released));
      return;
    }
    WaitFor(pid_);
    pid_ = -1;
  }

 private:
  [[noreturn]] static void RunInChild(const std::string& directory, int reports, int orders) {
    {
      RunLockAttempt attempt = TakeRunLock(directory);
      Send(reports, ReportOf(attempt));
      char order = 0;
      while (::read(orders, &order, 1) == 1) {
        const auto way = static_cast<LetGo>(order);
        if (way == LetGo::kExitAtOnce) ::_exit(0);  // the descriptor is still open
        if (way == LetGo::kEndNormally) break;      // the lock is destroyed on the way out
        attempt.lock.Release();
        Send(reports, ReportOf(attempt));
      }
    }
    ::_exit(0);
  }

  pid_t pid_ = -1;
  int reports_ = -1;
  int orders_ = -1;
  Report taken_;
};

std::string LockFilePath(const ScratchDirectory& directory) {
  return (fs::path(directory.Path()) / kRunLockName).string();
}

TEST(RunLock, IsTakenOnAnEmptyLockFileAndRefusesAnotherProcessWithThisPid) {
  const ScratchDirectory directory;
  RunLockAttempt attempt = TakeRunLock(directory.Path());
  ASSERT_EQ(attempt.state, RunLockState::kTaken) << std::strerror(attempt.error_number);
  EXPECT_TRUE(attempt.lock.Held());
  EXPECT_FALSE(RefusalOf(attempt).has_value());
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(LockFilePath(directory))));
  EXPECT_EQ(fs::file_size(LockFilePath(directory)), 0U);

  const Report other = TryFromAnotherProcess(directory.Path());
  EXPECT_EQ(other.state, RunLockState::kHeldByAnotherRun);
  EXPECT_EQ(other.holder, ::getpid());
  EXPECT_EQ(fs::file_size(LockFilePath(directory)), 0U);
}

TEST(RunLock, RefusalNamesTheHolderAndEndsAsABadArgumentDoes) {
  RunLockAttempt attempt;
  attempt.state = RunLockState::kHeldByAnotherRun;
  attempt.holder = 4321;
  const std::optional<RunRefusal> refusal = RefusalOf(attempt);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->exit_status, kExitUsage);
  EXPECT_EQ(refusal->message, "recipesort: another run (pid 4321) is using this directory\n");
}

TEST(RunLock, IsFreeOnceItsHolderLetsGoEachWay) {
  struct Way {
    const char* what;
    LetGo way;
  };
  const std::vector<Way> ways = {
      {"released while the holder runs on", LetGo::kRelease},
      {"destroyed as the holder ends", LetGo::kEndNormally},
      {"the holder exits with the descriptor open", LetGo::kExitAtOnce},
      {"the holder is killed", LetGo::kSigKill},
  };
  for (const Way& each : ways) {
    const ScratchDirectory directory;
    Holder holder(directory.Path());
    ASSERT_EQ(holder.Taken(), RunLockState::kTaken) << each.what;
    const Report while_held = TryFromAnotherProcess(directory.Path());
    EXPECT_EQ(while_held.state, RunLockState::kHeldByAnotherRun) << each.what;
    EXPECT_EQ(while_held.holder, holder.Pid()) << each.what;

    holder.Do(each.way);
    // The lock file the holder leaves behind is no obstacle.
    EXPECT_TRUE(fs::exists(LockFilePath(directory))) << each.what;
    const RunLockAttempt after = TakeRunLock(directory.Path());
    EXPECT_EQ(after.state, RunLockState::kTaken) << each.what;
  }
}

TEST(RunLock, AMovedLockIsHeldUntilItsLastOwnerLetsGo) {
  const ScratchDirectory directory;
  RunLockAttempt attempt = TakeRunLock(directory.Path());
  ASSERT_EQ(attempt.state, RunLockState::kTaken);
  RunLock moved_into;
  {
    RunLock constructed(std::move(attempt.lock));
    EXPECT_FALSE(attempt.lock.Held());  // NOLINT(bugprone-use-after-move): a moved-from lock
    attempt.lock.Release();             // a moved-from lock has nothing to let go
    moved_into = std::move(constructed);
    EXPECT_FALSE(constructed.Held());  // NOLINT(bugprone-use-after-move)
  }
  EXPECT_TRUE(moved_into.Held());
  EXPECT_EQ(TryFromAnotherProcess(directory.Path()).state, RunLockState::kHeldByAnotherRun);

  moved_into = RunLock();
  EXPECT_FALSE(moved_into.Held());
  EXPECT_EQ(TryFromAnotherProcess(directory.Path()).state, RunLockState::kTaken);
}

// The descriptors of this process open on `path`.
std::vector<int> DescriptorsOn(const std::string& path) {
  std::vector<int> found;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ignored;
    if (fs::read_symlink(entry.path(), ignored) == fs::path(path)) {
      found.push_back(std::stoi(entry.path().filename().string()));
    }
  }
  return found;
}

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

TEST(RunLock, HoldsOneDescriptorClosedOnExecAndNoneOnceLetGo) {
  const ScratchDirectory directory;
  const std::size_t before = OpenDescriptors();
  RunLockAttempt attempt = TakeRunLock(directory.Path());
  ASSERT_EQ(attempt.state, RunLockState::kTaken);
  EXPECT_EQ(OpenDescriptors(), before + 1);
  const std::vector<int> descriptors =
      DescriptorsOn(fs::canonical(LockFilePath(directory)).string());
  ASSERT_EQ(descriptors.size(), 1U);
  EXPECT_NE(::fcntl(descriptors.front(), F_GETFD) & FD_CLOEXEC, 0);

  attempt.lock.Release();
  EXPECT_EQ(OpenDescriptors(), before);
  // A refused attempt keeps nothing open either.
  ASSERT_TRUE(fs::remove(LockFilePath(directory)));  // the released lock left its file
  ASSERT_EQ(::mkfifo(LockFilePath(directory).c_str(), 0644), 0);
  EXPECT_EQ(TakeRunLock(directory.Path()).state, RunLockState::kNotARegularFile);
  EXPECT_EQ(OpenDescriptors(), before);
}

void MakeSocket(const std::string& path) {
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ::close(listener);
}

TEST(RunLock, RefusesALockFileNameThatIsNoRegularFileAndLeavesItAsItWas) {
  struct Planted {
    const char* what;
    void (*plant)(const std::string& lock_file, const std::string& target);
    fs::file_type type;
  };
  const std::vector<Planted> planted = {
      {"a link to a file",
       [](const std::string& lock_file, const std::string& target) {
         std::ofstream(target) << "precious\n";
         fs::create_symlink(target, lock_file);
       },
       fs::file_type::symlink},
      {"a link to nothing",
       [](const std::string& lock_file, const std::string& target) {
         fs::create_symlink(target, lock_file);
       },
       fs::file_type::symlink},
      {"a FIFO",
       [](const std::string& lock_file, const std::string&) {
         ASSERT_EQ(::mkfifo(lock_file.c_str(), 0644), 0);
       },
       fs::file_type::fifo},
      {"a directory",
       [](const std::string& lock_file, const std::string&) { fs::create_directory(lock_file); },
       fs::file_type::directory},
      {"a socket", [](const std::string& lock_file, const std::string&) { MakeSocket(lock_file); },
       fs::file_type::socket},
  };
  for (const Planted& each : planted) {
    const ScratchDirectory directory;
    const std::string target = (fs::path(directory.Path()) / "TARGET").string();
    each.plant(LockFilePath(directory), target);
    const bool target_existed = fs::exists(target);

    const RunLockAttempt attempt = TakeRunLock(directory.Path());
    EXPECT_EQ(attempt.state, RunLockState::kNotARegularFile) << each.what;
    EXPECT_FALSE(attempt.lock.Held()) << each.what;
    const std::optional<RunRefusal> refusal = RefusalOf(attempt);
    ASSERT_TRUE(refusal.has_value()) << each.what;
    EXPECT_EQ(refusal->exit_status, kExitFatal) << each.what;
    EXPECT_EQ(refusal->message, "recipesort: .recipesort.lock: not a regular file\n") << each.what;

    EXPECT_EQ(fs::symlink_status(LockFilePath(directory)).type(), each.type) << each.what;
    EXPECT_EQ(fs::exists(target), target_existed) << each.what << ": the link was followed";
    if (target_existed) {
      EXPECT_EQ(fs::file_size(target), std::string("precious\n").size()) << each.what;
    }
  }
}

// In a child: as root, become nobody, so that permissions apply. False when that cannot be done
// or nobody cannot enter `directory` (a temporary directory inside one only root may enter).
bool BecomeUnprivileged(const std::string& directory) {
  if (::geteuid() != 0) return true;
  constexpr gid_t kNobodyGroup = 65534;
  constexpr uid_t kNobody = 65534;
  return ::setgroups(0, nullptr) == 0 && ::setgid(kNobodyGroup) == 0 && ::setuid(kNobody) == 0 &&
         ::access(directory.c_str(), X_OK) == 0;
}

TEST(RunLock, WithoutWritePermission) {
  struct Permissions {
    const char* what;
    fs::perms directory;
    bool lock_file_exists;  // made read-only, by this user
    RunLockState state;
    int error_number;
  };
  constexpr fs::perms kReadAndEnter = fs::perms::owner_read | fs::perms::owner_exec |
                                      fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec;
  const std::vector<Permissions> cases = {
      // Nothing can be made here, outputs no more than the lock file: the run goes on, and
      // stops at its first new file as it did before there was a lock.
      {"an unwritable directory", kReadAndEnter, false, RunLockState::kUnwritableDirectory, 0},
      {"an unwritable directory with a lock file", kReadAndEnter, true,
       RunLockState::kUnwritableDirectory, 0},
      // Runs could write here, but this one cannot lock: it is refused.
      {"a lock file that cannot be written", fs::perms::all, true, RunLockState::kFailed, EACCES},
  };
  for (const Permissions& each : cases) {
    const ScratchDirectory directory;
    if (each.lock_file_exists) {
      std::ofstream(LockFilePath(directory)).flush();
      fs::permissions(LockFilePath(directory),
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    fs::permissions(directory.Path(), each.directory);
    constexpr int kCannotSetUp = -1;
    const Report report = FromAnotherProcess([&directory] {
      if (!BecomeUnprivileged(directory.Path()))
        return Report{RunLockState::kFailed, 0, kCannotSetUp};
      return ReportOf(TakeRunLock(directory.Path()));
    });
    fs::permissions(directory.Path(), fs::perms::owner_all);
    if (report.error_number == kCannotSetUp) {
      GTEST_SKIP() << "user nobody cannot enter the temporary directory";
    }
    EXPECT_EQ(report.state, each.state) << each.what;
    EXPECT_EQ(report.error_number, each.error_number) << each.what;
    EXPECT_EQ(fs::exists(LockFilePath(directory)), each.lock_file_exists) << each.what;
  }

  RunLockAttempt unwritable;
  unwritable.state = RunLockState::kUnwritableDirectory;
  EXPECT_FALSE(RefusalOf(unwritable).has_value());
  RunLockAttempt failed;
  failed.state = RunLockState::kFailed;
  failed.error_number = EACCES;
  const std::optional<RunRefusal> refusal = RefusalOf(failed);
  ASSERT_TRUE(refusal.has_value());
  EXPECT_EQ(refusal->exit_status, kExitFatal);
  EXPECT_EQ(refusal->message, "recipesort: .recipesort.lock: Permission denied\n");
}

}  // namespace
}  // namespace recipesort
