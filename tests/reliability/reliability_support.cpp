// Generated captures, reference runs and the whole-recipe checks of the reliability tests.
#include "tests/reliability/reliability_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/run_lock.h"

namespace recipesort::testing {

// A file that cannot be opened fails the test without stopping it, since gtest's ASSERT macros
// cannot be used in a function that returns a value; the caller then gets an empty string. Binary
// mode keeps the bytes as they are on every platform.
std::string SourceFile(const std::string& relative) {
  std::ifstream in(std::string(RECIPESORT_SOURCE_DIR) + "/" + relative, std::ios::binary);
  EXPECT_TRUE(in) << relative;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DefaultSettings() {
  return CrLfLines({"0", "1", "0"});
}

// The kind depends only on the index: every third recipe is MRS, so MakeCapture(3) gives Onion
// soup 1, Onion soup 2 and Bean stew 3. The number runs on across both kinds, so each title occurs
// once and a lost or doubled recipe shows up.
GeneratedCapture MakeCapture(int recipes) {
  GeneratedCapture capture;
  for (int index = 0; index < recipes; ++index) {
    const std::string number = std::to_string(index + 1);
    const bool mrs = index % 3 == 2;
    capture.recipe_is_mrs.push_back(mrs);
    if (mrs) {
      const std::string title = "TITLE:     Bean stew " + number;
      capture.bytes += CrLfLines({"MRS: MASTER RECIPE SYSTEM", title, "Simmer the beans.", "--- "});
      // The expected form differs from the input by one line holding a single space, before the
      // end line. The two lists must be changed together, here and for the other kind below.
      capture.mrs_recipes.push_back(
          CrLfLines({"MRS: MASTER RECIPE SYSTEM", title, "Simmer the beans.", " ", "--- "}));
    } else {
      const std::string title = "Onion soup " + number;
      capture.bytes += CrLfLines({"---Start", title, "Slice the onions.", "---End"});
      capture.other_recipes.push_back(
          CrLfLines({"---Start", title, "Slice the onions.", " ", "---End"}));
    }
    capture.bytes += CrLfLines({"Re: soup in the echo, message " + number});
  }
  return capture;
}

std::string EveryKindCapture() {
  const std::string stars = "    " + std::string(61, '*');
  std::string compuchef_title = "    *****   CORN FRITTERS";
  // Padding to 60 columns puts the closing five stars in columns 61 to 65, level with the end of
  // the star lines (4 spaces and 61 stars).
  compuchef_title.resize(60, ' ');
  compuchef_title += "*****";
  const std::string percents(30, '%');
  return CrLfLines({
      "Subject: what we cooked this week",
      "",
      "---Start",
      "barley SOUP",
      "1 c barley",
      "Simmer.",
      "---End",
      stars,
      compuchef_title,
      stars,
      "",
      "    Categories: Snacks          Vegetables",
      "",
      "      2 c  corn",
      "",
      "    *** Recipe Via Compu-Chef ***",
      "------------- Recipe Extracted from Meal-Master (tm) v6.14 ------------------",
      "",
      "     Title: Plum Cake",
      "Categories: Desserts",
      "     Yield: 8 servings",
      "",
      "      6 ea plums",
      "",
      std::string(47, '-'),
      "MMMMM----- Recipe via Meal-Master (tm) v8.05",
      "",
      "      Title: Pea Soup",
      " Categories: Soups",
      "   Servings: 4",
      "",
      "      2 c  split peas",
      "",
      "MMMMM",
      "MRS: MASTER RECIPE SYSTEM Export",
      "",
      "TITLE:     rye BREAD",
      "KEYWORDS:  bread rye",
      " ",
      "  3 c  rye flour",
      "Bake.",
      "--- MRS",
      percents,
      "%%%%%  Rice Pudding  %%%%%",
      percents,
      "1 c rice",
      "Bake slowly.",
      "--- Stevens",
      "=====< RECIPE EXTRACTED FROM VITTLES >=====",
      "",
      "   Yield: 2 servings",
      "",
      "    RECIPE NAME: mint TEA",
      "KEY INGREDIENTS: mint",
      "  1 bunch mint",
      "Steep.",
      "--- Vittles",
      "",
      "That is all for this week.",
  });
}

namespace {

// The line end is part of the match, so a record cut between its end line and the CR LF does not
// count as whole.
constexpr std::string_view kRecordEnd = "-End Recipe Export-\r\n";

}  // namespace

std::string RepeatedEveryKindCapture(int copies) {
  const std::string one = EveryKindCapture();
  std::string capture;
  // `copies` must not be negative: the cast would turn it into a huge size.
  capture.reserve(one.size() * static_cast<std::size_t>(copies));
  for (int copy = 0; copy < copies; ++copy) capture += one;
  return capture;
}

// With the end line found at offset 2, the result is the first 2 + 21 = 23 bytes. Without an end
// line the result is empty, not the whole input.
std::string FirstRecordOf(std::string_view records) {
  const std::size_t end = records.find(kRecordEnd);
  return std::string(
      records.substr(0, end == std::string_view::npos ? 0 : end + kRecordEnd.size()));
}

// Hidden names are kept, so a new file or journal left behind makes a comparison fail; DELP.CFG is
// in the map too. Subdirectories are not entered.
std::map<std::string, std::string> FilesLeft(const ScratchDirectory& directory) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory.Path())) {
    const std::string name = entry.path().filename().string();
    // Skipping what is not a regular file also keeps a test's FIFO from being opened here, which
    // could block.
    if (!entry.is_regular_file() || name == kCaptureName || name == kRunLockName) continue;
    files[name] = directory.ReadFile(name);
  }
  return files;
}

std::map<std::string, std::string> FilesOfNormalRun(std::string_view capture,
                                                    std::string_view settings) {
  const ScratchDirectory directory;
  directory.WriteFile(kCaptureName, capture);
  directory.WriteFile("DELP.CFG", settings);
  const ProgramRun run = RunRecipesort(directory, "CAPTURE.TXT\n\n\n", kRunLimit);
  // A failed reference run is reported but does not stop the caller, which still gets whatever
  // files were left.
  EXPECT_EQ(run.exit_status, 0) << "the reference run failed\n" << LastScreen(run.standard_output);
  return FilesLeft(directory);
}

// Opens the FIFO for writing once the program has opened it for reading.
int OpenFifoForWriting(const std::string& path, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Without O_NONBLOCK this open would wait for a reader with no time limit. With it, the open
    // fails with ENXIO while there is no reader, and the loop can watch the deadline.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // Blocking mode is restored so that later writes wait when the FIFO is full instead of failing
    // with EAGAIN.
    if (descriptor >= 0) {
      ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
      return descriptor;
    }
    // Only a missing reader is worth another try; other errors, such as a wrong path, end the wait
    // at once.
    if (errno != ENXIO || std::chrono::steady_clock::now() >= deadline) return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// One write may take only part of the bytes, so the rest is offered again until none is left. A
// failure here ends this function, not the calling test.
void WriteToFifo(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    ASSERT_GT(put, 0) << "the FIFO's reader went away";
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

std::string LastScreen(std::string_view transcript) {
  const std::vector<Snapshot> screens = SplitSnapshots(transcript);
  // The program clears the screen at its normal end: show the last screen with text on it.
  for (auto screen = screens.rbegin(); screen != screens.rend(); ++screen) {
    const std::string text = screen->Text();
    // A screen of only spaces and line ends counts as cleared and is passed over.
    if (text.find_first_not_of("\n ") != std::string::npos) return text;
  }
  return {};
}

// Each screen is searched by itself, so the text must stand whole on one of them; an early screen
// counts as much as the last.
bool AnyScreenShows(std::string_view transcript, std::string_view text) {
  for (const Snapshot& screen : SplitSnapshots(transcript)) {
    if (screen.Text().find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace recipesort::testing
