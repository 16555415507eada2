// The early conversions change nothing that a run leaves or shows. Each case is a whole run
// in-process, made twice from the same start: once on files that threads may share, so that the
// sorted files are converted while they are written and the conversion pass adopts what it can,
// and once on the same files through a wrapper that keeps threads away, so that every converter
// reads its sorted file back as it always did. Whatever a case does at the summary (settings
// changed or removed, a sorted file edited, a signal) or before the run (MM2PLOUT of an earlier
// run, a hard link to it), both runs must leave the same files, the same last screen, the same
// report and status, and no hidden file; and the early conversions that a case leaves valid are
// the ones adopted.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/run.h"
#include "console/outcome.h"
#include "platform/file_system.h"
#include "platform/signals.h"
#include "tests/reliability/reliability_support.h"
#include "tests/support/fake_device.h"

namespace recipesort::testing {
namespace {

constexpr std::string_view kEarlyPrefix = ".recipesort-early.";

// The system's files, with the early files that the run adopts noted: renamed into a new file,
// or copied from. Threads may share them when `threads` says so.
class ObservedFiles final : public ForwardingFiles {
 public:
  explicit ObservedFiles(bool threads) : ForwardingFiles(SystemFiles()), threads_(threads) {}

  std::set<std::string> Adopted() {
    const std::lock_guard lock(mutex_);
    return adopted_;
  }

  bool ServesThreads() const override { return threads_; }
  int Open(const std::string& path, int flags, mode_t mode) override {
    const int descriptor = Inner().Open(path, flags, mode);
    const std::lock_guard lock(mutex_);
    if (descriptor >= 0) names_[descriptor] = path;
    return descriptor;
  }
  int Close(int descriptor) override {
    {
      const std::lock_guard lock(mutex_);
      names_.erase(descriptor);
    }
    return Inner().Close(descriptor);
  }
  ssize_t CopyRange(int from, off_t& from_offset, int to, std::size_t size) override {
    {
      const std::lock_guard lock(mutex_);
      const std::string& name = names_[from];
      if (name.starts_with(kEarlyPrefix)) adopted_.insert(name);
    }
    return Inner().CopyRange(from, from_offset, to, size);
  }
  int Rename(const std::string& from, const std::string& to) override {
    const int renamed = Inner().Rename(from, to);
    const std::lock_guard lock(mutex_);
    if (renamed == 0 && from.starts_with(kEarlyPrefix) && to.starts_with(".recipesort-new."))
      adopted_.insert(from);
    return renamed;
  }

 private:
  const bool threads_;
  std::mutex mutex_;
  std::map<int, std::string> names_;
  std::set<std::string> adopted_;
};

// What a run leaves and shows.
struct WholeRun {
  int status = -1;
  std::map<std::string, std::string> files;  // every regular file, hidden ones among them
  std::string key_wait_screen;               // at the last key wait
  std::string last_screen;                   // as the device was given back
  RunOutcome outcome;
  std::set<std::string> adopted;
  int signalled_at = 0;  // the present at which a signal was recorded
};

using Step = std::function<void(const ScratchDirectory&)>;

struct RunSetting {
  std::string capture;
  Step before = nullptr;      // before the run, when given
  Step at_summary = nullptr;  // during the summary's key wait, when given
  bool interactive = false;
  int signal_at_summary = 0;
  // A signal recorded during the sorting pass once the thread converting IMPORT.MMF writes, or
  // at the given present.
  bool signal_while_converting = false;
  int signal_at_present = 0;
};

std::map<std::string, std::string> EveryFileIn(const ScratchDirectory& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name != kCaptureName) files[name] = directory.ReadFile(name);
  }
  return files;
}

WholeRun RunOnce(const RunSetting& setting, bool early) {
  const ScratchDirectory directory(ScratchDirectory::Current::kYes);
  directory.WriteFile(std::string(kCaptureName), setting.capture);
  directory.WriteFile("DELP.CFG", DefaultSettings());
  if (setting.before) setting.before(directory);
  FakeDevice device;
  device.typed_lines.emplace_back(kCaptureName);
  device.interactive = setting.interactive;
  WholeRun run;
  device.at_key_wait = [&](int key_wait) {
    if (key_wait == 1 && setting.at_summary) setting.at_summary(directory);
    if (key_wait == 1 && setting.signal_at_summary != 0) RecordSignal(setting.signal_at_summary);
    run.key_wait_screen = device.last_snapshot;
  };
  device.at_present = [&](int present) {
    const bool converting = setting.signal_while_converting && run.signalled_at == 0 &&
                            present % 256 == 0 &&
                            std::filesystem::exists(".recipesort-new..recipesort-early.IMPORT.MMF");
    if (converting || present == setting.signal_at_present) {
      RecordSignal(SIGTERM);
      run.signalled_at = present;
    }
  };
  ObservedFiles files(early);
  run.status = RunProgram(device, SortingOptions{}, run.outcome, files);
  ClearPendingSignal();
  run.last_screen = device.last_snapshot;
  run.files = EveryFileIn(directory);
  run.adopted = files.Adopted();
  return run;
}

// The two ways gave the same run; the early way adopted `adopted`.
void ExpectSame(const WholeRun& usual, const WholeRun& early,
                const std::set<std::string>& adopted) {
  EXPECT_EQ(early.status, usual.status) << early.last_screen;
  EXPECT_EQ(early.key_wait_screen, usual.key_wait_screen);
  EXPECT_EQ(early.last_screen, usual.last_screen);
  EXPECT_EQ(early.outcome.error, usual.outcome.error);
  EXPECT_EQ(early.outcome.files.size(), usual.outcome.files.size());
  EXPECT_EQ(early.outcome.finished, usual.outcome.finished);
  EXPECT_TRUE(usual.adopted.empty());
  EXPECT_EQ(early.adopted, adopted);
  // Compared name by name, so that a difference names its file without printing megabytes.
  for (const auto& [name, bytes] : usual.files) {
    const auto found = early.files.find(name);
    ASSERT_NE(found, early.files.end()) << name << " is missing";
    EXPECT_TRUE(found->second == bytes) << name << " differs";
  }
  for (const auto& [name, bytes] : early.files) {
    EXPECT_TRUE(usual.files.contains(name)) << name << " is left over";
    EXPECT_FALSE(name.starts_with(kEarlyPrefix) || name.starts_with(".recipesort-new."))
        << name << " is left over";
  }
}

void ExpectSameRuns(const RunSetting& setting, const std::set<std::string>& adopted) {
  ExpectSame(RunOnce(setting, false), RunOnce(setting, true), adopted);
}

// Copies of one recipe of every kind, and of a longer OTHER recipe, enough for each sorted file
// to fill its output buffer a few times: the early conversions start on a sorted file's first
// full buffer.
constexpr int kCopies = 4000;
const std::string& LargeCapture() {
  static const std::string capture = [] {
    std::string bytes = RepeatedEveryKindCapture(kCopies);
    const std::string other = CrLfLines({"---Start", "lentil soup", "1 c lentils", "1 qt water",
                                         "Simmer for an hour, then season.", "---End"});
    for (int copy = 0; copy < kCopies; ++copy) bytes += other;
    return bytes;
  }();
  return capture;
}

std::string EarlyFile(std::string_view sorted) {
  return std::string(kEarlyPrefix) + std::string(sorted);
}

std::set<std::string> AllBut(std::initializer_list<std::string_view> sorted_files) {
  std::set<std::string> adopted;
  for (const std::string& sorted : kSortedFiles) {
    if (sorted != "PLATTERO") adopted.insert(EarlyFile(sorted));
  }
  for (const std::string_view sorted : sorted_files) adopted.erase(EarlyFile(sorted));
  return adopted;
}

const std::string kEarlierRecord =
    "-Begin Recipe Export- Plattero version 0.96 Beta A\r\n\r\nTitle: Old Stew\r\n"
    "-End Recipe Export-\r\n";

struct EarlyCase {
  std::string name;
  RunSetting setting;
  std::set<std::string> adopted;
};

std::vector<EarlyCase> EarlyCases() {
  const std::string capture = LargeCapture();
  const std::set<std::string> all = AllBut({});
  const std::set<std::string> none;
  const auto write = [](std::string name, std::string bytes) {
    return [name, bytes](const ScratchDirectory& directory) { directory.WriteFile(name, bytes); };
  };
  const auto edit = [](std::string name, std::function<std::string(std::string)> change) {
    return [name, change](const ScratchDirectory& directory) {
      directory.WriteFile(name, change(directory.ReadFile(name)));
    };
  };
  std::vector<EarlyCase> cases;
  cases.push_back({"PlainRun", {.capture = capture}, all});
  cases.push_back({"SettingsChangedAtSummary",
                   {.capture = capture, .at_summary = write("DELP.CFG", "2\r\n1\r\n0\r\n")},
                   none});
  // Another file that holds the same style: the style is what counts.
  cases.push_back({"SettingsRewrittenAlikeAtSummary",
                   {.capture = capture, .at_summary = write("DELP.CFG", "0\r\n1\r\n0\r\n\r\n")},
                   all});
  cases.push_back(
      {"SettingsRemovedAtSummary",
       {.capture = capture, .at_summary = [](const ScratchDirectory&) { std::remove("DELP.CFG"); }},
       none});
  // The same bytes written again (a new modification time), and other bytes.
  cases.push_back({"SortedFileRewrittenAtSummary",
                   {.capture = capture,
                    .at_summary = edit("IMPORT.MMF", [](std::string bytes) { return bytes; })},
                   AllBut({"IMPORT.MMF"})});
  cases.push_back(
      {"SortedFileCutAtSummary",
       {.capture = capture,
        .at_summary =
            edit("OTHER", [](std::string bytes) { return bytes.substr(0, bytes.size() / 2); })},
       AllBut({"OTHER"})});
  // MM2PLOUT of an earlier run, appended to in place after its SUB and a line end.
  cases.push_back({"EarlierRecordsAppendedTo",
                   {.capture = capture, .before = write("MM2PLOUT", kEarlierRecord + "Notes\x1a")},
                   all});
  // On a terminal, the records of an earlier run are checked against: the pass converts them.
  cases.push_back(
      {"EarlierRecordsChecked",
       {.capture = capture, .before = write("MM2PLOUT", kEarlierRecord), .interactive = true},
       AllBut({"IMPORT.MMF", "MEALMAST"})});
  cases.push_back({"AppendedToFileWithAnotherName",
                   {.capture = capture,
                    .before =
                        [](const ScratchDirectory& directory) {
                          directory.WriteFile("MM2PLOUT", kEarlierRecord);
                          std::filesystem::create_hard_link(directory.Path() + "/MM2PLOUT",
                                                            directory.Path() + "/MM2PLOUT.BAK");
                        }},
                   all});
  // What a run killed while it converted early leaves is cleared up by the next run.
  cases.push_back({"LeftoversOfAKilledRun",
                   {.capture = capture,
                    .before =
                        [](const ScratchDirectory& directory) {
                          directory.WriteFile(".recipesort-early.OTHER", "half a record");
                          directory.WriteFile(".recipesort-new..recipesort-early.MEALMAST", "");
                        }},
                   all});
  cases.push_back({"SignalAtSummary", {.capture = capture, .signal_at_summary = SIGTERM}, none});
  return cases;
}

void PrintTo(const EarlyCase& run, std::ostream* out) {
  *out << run.name;
}

class EarlyConversion : public ::testing::TestWithParam<EarlyCase> {};

TEST_P(EarlyConversion, LeavesWhatTheUsualConversionLeaves) {
  ExpectSameRuns(GetParam().setting, GetParam().adopted);
}

INSTANTIATE_TEST_SUITE_P(Runs, EarlyConversion, ::testing::ValuesIn(EarlyCases()),
                         [](const auto& run) { return run.param.name; });

// A signal while the sorting pass writes and the threads convert (the usual run gets it at the
// first present after that many): the run ends by the signal as it did, with every file as it
// was and no hidden file left.
TEST(EarlyConversionStopped, BySignalWhileSortingLeavesNothing) {
  RunSetting setting{.capture = LargeCapture(),
                     .before =
                         [](const ScratchDirectory& directory) {
                           directory.WriteFile("MM2PLOUT", kEarlierRecord);
                         },
                     .signal_while_converting = true};
  const WholeRun early = RunOnce(setting, true);
  ASSERT_NE(early.signalled_at, 0) << "no early conversion wrote while the pass sorted";
  setting.signal_while_converting = false;
  setting.signal_at_present = early.signalled_at;
  ExpectSame(RunOnce(setting, false), early, {});
  EXPECT_EQ(early.status, 128 + SIGTERM);
  EXPECT_EQ(early.files.at("MM2PLOUT"), kEarlierRecord);
}

// The count that the line loop shows after every record moves the label as it gains digits; an
// adopted conversion shows the same screen.
class EarlyConversionCount : public ::testing::TestWithParam<int> {};

TEST_P(EarlyConversionCount, ShowsTheScreenOfTheLineLoop) {
  const std::string recipe = CrLfLines(
      {"---Start", "barley soup", "1 c barley", "Simmer well.", "Serve hot with bread.", "---End"});
  std::string capture;
  for (int copy = 0; copy < GetParam(); ++copy) capture += recipe;
  ExpectSameRuns(RunSetting{.capture = capture}, {EarlyFile("OTHER")});
}

INSTANTIATE_TEST_SUITE_P(Counts, EarlyConversionCount, ::testing::Values(10000, 100000));

}  // namespace
}  // namespace recipesort::testing
