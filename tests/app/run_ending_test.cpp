// The run's one ending path when memory runs out: wherever an allocation fails, from building the
// console to the last file closed, the run ends with status 255, the device given back and the
// "Out of memory" message, never by an abort. The allocations of this test program are counted,
// and the one a test names fails.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "app/run.h"
#include "console/outcome.h"
#include "platform/ending.h"
#include "tests/support/fake_device.h"
#include "tests/support/scratch_directory.h"

namespace {

// Allocations left before the one that fails; negative: none fails.
long g_allocations_before_failure = -1;
// Whether every allocation after the first that fails fails too, as when memory stays exhausted.
bool g_failures_last = false;
bool g_failure_struck = false;

void* Allocate(std::size_t size) {
  if (g_allocations_before_failure == 0) {
    if (!g_failures_last) g_allocations_before_failure = -1;
    g_failure_struck = true;
    throw std::bad_alloc();
  }
  if (g_allocations_before_failure > 0) --g_allocations_before_failure;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

// Every form of new and delete that the program's code reaches, over malloc and free, so that
// all of them agree (a sanitizer checks that they pair).
void* operator new(std::size_t size) {
  return Allocate(size);
}
void* operator new[](std::size_t size) {
  return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return AllocateOrNull(size);
}
void operator delete(void* memory) noexcept {
  std::free(memory);
}
void operator delete[](void* memory) noexcept {
  std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
  std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
  std::free(memory);
}

namespace recipesort::testing {
namespace {

struct FailedRun {
  int status = 0;
  bool struck = false;  // the allocation that was to fail was reached
  RunOutcome outcome;
  int restores = 0;
};

enum class Failures { kOne, kEveryOneFromThere };

// A run over a small capture, its `allocation`-th allocation (counted from 0) failing, and with
// kEveryOneFromThere every one after it.
FailedRun RunFailingAt(long allocation, Failures failures = Failures::kOne) {
  const ScratchDirectory directory(ScratchDirectory::Current::kYes);
  directory.WriteFile("CAPTURE.TXT", "---Start\r\nSoup\r\n\r\nStir.\r\n---End\r\nchatter\r\n");
  directory.WriteFile("DELP.CFG", "1\r\n0\r\n1\r\n");
  FakeDevice device;
  device.keep_screens = false;
  device.typed_lines.emplace_back("CAPTURE.TXT");
  FailedRun run;
  g_failure_struck = false;
  g_failures_last = failures == Failures::kEveryOneFromThere;
  g_allocations_before_failure = allocation;
  run.status = RunProgram(device, SortingOptions{}, run.outcome);
  g_allocations_before_failure = -1;
  g_failures_last = false;
  run.struck = g_failure_struck;
  run.restores = device.restores;
  return run;
}

// The first allocation of a run is the console's: it fails before anything is open or shown.
TEST(RunEnding, MemoryRunningOutWhileTheConsoleIsBuiltEndsAsAFailure) {
  const FailedRun run = RunFailingAt(0);
  ASSERT_TRUE(run.struck);
  EXPECT_EQ(run.status, kExitFatal);
  EXPECT_EQ(run.restores, 1);
  EXPECT_EQ(run.outcome.error, FailureText(Failure::kOutOfMemory, FailureCause{}));
}

TEST(RunEnding, EveryAllocationThatFailsEndsThroughTheEndingPath) {
  long allocation = 0;
  for (;; ++allocation) {
    const FailedRun run = RunFailingAt(allocation);
    if (!run.struck) {
      EXPECT_EQ(run.status, kExitNormal) << "the run without a failure";
      break;
    }
    EXPECT_EQ(run.status, kExitFatal) << "allocation " << allocation;
    EXPECT_GE(run.restores, 1) << "allocation " << allocation;
    EXPECT_NE(run.outcome.error.find("Out of memory"), std::string::npos)
        << "allocation " << allocation << ": " << run.outcome.error;
  }
  EXPECT_GT(allocation, 10) << "the run allocated almost nothing: the count is not reached";
}

// Memory that stays exhausted: the stop itself cannot allocate. The run still ends with the
// failure's status and the device given back, and nothing aborts; the message is there when the
// stop made it before memory ran out for good.
TEST(RunEnding, MemoryExhaustedForGoodStillEndsWithTheDeviceGivenBack) {
  for (long allocation = 0;; ++allocation) {
    const FailedRun run = RunFailingAt(allocation, Failures::kEveryOneFromThere);
    if (!run.struck) break;
    EXPECT_EQ(run.status, kExitFatal) << "allocation " << allocation;
    EXPECT_GE(run.restores, 1) << "allocation " << allocation;
  }
}

}  // namespace
}  // namespace recipesort::testing
