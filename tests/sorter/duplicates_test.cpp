// Telling copies: which recipe texts count as the same (blanks at the ends of lines left out,
// nothing else), and the file DUPLICATES, its groups in the order read with every place, a line
// number too large to pack among them; the same file when the recipes are sorted on disk.
#include "sorter/duplicates.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/recipe_files.h"
#include "console/console.h"
#include "platform/capture_list.h"
#include "platform/ending.h"
#include "tests/support/fake_device.h"
#include "tests/support/scratch_directory.h"

namespace recipesort {
namespace {

using testing::FakeDevice;
using testing::ScratchDirectory;

// Which blanks are left out: spaces right before a line end or the text's end, and no other
// byte (a tab is kept).
TEST(RecipeHashTest, OnlyBlanksAtTheEndsOfLinesAreLeftOut) {
  const std::string long_line(40, 'x');
  struct Case {
    const char* what;
    std::string one;
    std::string other;
    bool same;
  };
  const Case cases[] = {
      {"blanks at a line's end", "HEAD\r\nsalt\r\n", "HEAD  \r\nsalt \r\n", true},
      {"a line of blanks", "HEAD\r\n\r\nEND\r\n", "HEAD\r\n    \r\nEND\r\n", true},
      {"blanks after the last line", "HEAD\r\nEND", "HEAD\r\nEND   ", true},
      {"a blank line end at every place of a block", long_line + "\r\n" + long_line + "\r\n",
       long_line + " \r\n" + long_line + "       \r\n", true},
      {"blanks at a line's start", "HEAD\r\nsalt\r\n", "HEAD\r\n salt\r\n", false},
      {"blanks inside a line", "HEAD\r\nsea salt\r\n", "HEAD\r\nsea  salt\r\n", false},
      {"a blank before a CR that ends no line", "A \rB\r\n", "A\rB\r\n", false},
      {"lines joined", "HEAD\r\nsalt\r\n", "HEADsalt\r\n", false},
      {"a line more", "HEAD\r\nsalt\r\n", "HEAD\r\nsalt\r\n\r\n", false},
      {"one byte other", long_line + "a\r\n", long_line + "b\r\n", false},
      {"a tab at a line's end", "HEAD\r\nsalt\r\n", "HEAD\r\nsalt\t\r\n", false},
      {"blanks before a tab at a line's end", "salt\t\r\n", "salt  \t\r\n", false},
      {"blanks after a tab at a line's end", "salt\t\r\n", "salt\t  \r\n", true},
      {"a zero byte after the last line", "HEAD\r\nEND", std::string("HEAD\r\nEND\0", 10), false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(RecipeHash(test.one) == RecipeHash(test.other), test.same);
  }
}

// Lines of lengths 0 to 150, so that their ends fall at every place of the hash's 64-byte
// stripes and of the 16-byte steps of the search for blanks before a line end.
std::string LinesOfEveryLength(int blanks_at_ends) {
  std::string text;
  for (int length = 0; length <= 150; ++length) {
    for (int at = 0; at < length; ++at) text += static_cast<char>('a' + (length + at) % 26);
    text += std::string(static_cast<std::size_t>(blanks_at_ends), ' ') + "\r\n";
  }
  return text;
}

// Runs of blanks at the ends of lines leave the hash as without them, whatever the run's length
// against the stripes and steps, and on every line or on one line alone; so do blanks after the
// last line.
TEST(RecipeHashTest, BlanksAtLineEndsAreLeftOutWhereverTheyFall) {
  const std::string bare = LinesOfEveryLength(0);
  for (const int blanks : {1, 2, 15, 16, 17, 63, 64, 65, 130}) {
    SCOPED_TRACE(std::to_string(blanks) + " blanks");
    EXPECT_EQ(RecipeHash(LinesOfEveryLength(blanks)), RecipeHash(bare));
    const std::string blanks_text(static_cast<std::size_t>(blanks), ' ');
    for (std::size_t end = bare.find("\r\n"); end != std::string::npos;
         end = bare.find("\r\n", end + 2)) {
      std::string one_line = bare;
      one_line.insert(end, blanks_text);
      ASSERT_EQ(RecipeHash(one_line), RecipeHash(bare)) << "the line ending at " << end;
    }
    EXPECT_EQ(RecipeHash(bare + "END" + blanks_text), RecipeHash(bare + "END"));
    EXPECT_NE(RecipeHash(bare + blanks_text + "END"), RecipeHash(bare + "END"));
  }
}

// Every byte counts, wherever it lies against the stripes and the bytes held after the last
// one: each prefix of a text has a hash of its own, and so has the text with any one byte
// changed.
TEST(RecipeHashTest, EveryByteAndTheLengthCount) {
  const std::string text = LinesOfEveryLength(0).substr(0, 300);
  std::set<std::uint64_t> prefixes;
  for (std::size_t length = 0; length <= text.size(); ++length)
    prefixes.insert(RecipeHash(std::string_view(text).substr(0, length)));
  EXPECT_EQ(prefixes.size(), text.size() + 1);
  const std::uint64_t whole = RecipeHash(text);
  for (std::size_t at = 0; at < text.size(); ++at) {
    std::string changed = text;
    changed[at] = changed[at] == 'z' ? 'y' : 'z';
    ASSERT_NE(RecipeHash(changed), whole) << "the byte at " << at;
  }
}

// Every place of each group, in the order read, the groups in the order of their first copies;
// a recipe without a copy is not listed.
TEST(DuplicatesTest, GroupsListEveryPlaceInTheOrderRead) {
  const ScratchDirectory scratch(ScratchDirectory::Current::kYes);
  FakeDevice device;
  Console console(device);
  const Captures captures = {{"A.TXT"}, {"dir/B.TXT"}, {"C.TXT"}};
  constexpr std::int64_t kFarLine = std::int64_t{1} << 45;  // past what a packed place holds
  Duplicates duplicates;
  duplicates.Note("two\r\n", 0, 10);
  duplicates.Note("one\r\n", 0, 20);
  duplicates.Note("alone\r\n", 0, 30);
  duplicates.Note("one  \r\n", 1, 5);
  duplicates.Note("two\r\n", 1, kFarLine);
  duplicates.Note("one\r\n", 2, 1);
  const DuplicateFigures figures =
      duplicates.Write(console.Files(), kDuplicatesChannel, kDuplicatesFile, captures);
  console.Files().CommitOutputs();
  EXPECT_EQ(figures.groups, 2);
  EXPECT_EQ(figures.copies, 5);
  EXPECT_EQ(scratch.ReadFile("DUPLICATES"),
            "A.TXT:10\r\ndir/B.TXT:" + std::to_string(kFarLine) +
                "\r\n\r\nA.TXT:20\r\ndir/B.TXT:5\r\nC.TXT:1\r\n\r\n");
}

// A recipe noted: its text and its place.
struct Noted {
  std::string text;
  std::int64_t capture;
  std::int64_t line_no;
};

// What a table wrote: DUPLICATES (none when it was not written), the figures, and every file
// left in the directory.
struct Listed {
  std::optional<std::string> file;
  DuplicateFigures figures;
  std::vector<std::string> left_in_directory;
};

const Captures kFourCaptures = {{"A.TXT"}, {"dir/B.TXT"}, {"C.TXT"}, {"D.TXT"}};

// The table of `notes` written: in memory without a bound, else with at most `in_memory`
// recipes in memory and the rest sorted on disk.
Listed ListCopies(const std::vector<Noted>& notes, std::optional<std::size_t> in_memory) {
  const ScratchDirectory scratch(ScratchDirectory::Current::kYes);
  FakeDevice device;
  Console console(device);
  Listed listed;
  {
    Duplicates duplicates = in_memory ? Duplicates(&console.Files(), *in_memory) : Duplicates();
    for (const Noted& note : notes) duplicates.Note(note.text, note.capture, note.line_no);
    listed.figures =
        duplicates.Write(console.Files(), kDuplicatesChannel, kDuplicatesFile, kFourCaptures);
  }
  console.Files().CommitOutputs();
  if (scratch.Exists("DUPLICATES")) listed.file = scratch.ReadFile("DUPLICATES");
  for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
    listed.left_in_directory.push_back(entry.path().filename().string());
  return listed;
}

// `count` recipes read in order over the four captures, the n-th with the text numbered
// `text_of(n)` at the line `line_of(n)`.
std::vector<Noted> Generated(int count, const std::function<int(int)>& text_of,
                             const std::function<std::int64_t(int)>& line_of) {
  std::vector<Noted> notes;
  for (int n = 0; n < count; ++n) {
    const std::int64_t capture = std::int64_t{n} * 4 / count;
    notes.push_back({"recipe " + std::to_string(text_of(n)) + "\r\n", capture, line_of(n)});
  }
  return notes;
}

// The recipes sorted on disk, past a bound of one recipe in memory and more, give DUPLICATES
// and the figures byte for byte as in memory, and so do the recipes noted in reverse. A bound of
// one makes a run of every recipe, and more than sixteen runs are merged in rounds.
TEST(DuplicatesTest, SortedOnDiskAsInMemory) {
  constexpr std::int64_t kFarLine = std::int64_t{1} << 41;  // past what a packed place holds
  const auto every_line = [](int n) { return std::int64_t{10} * n + 1; };
  const auto own_text = [](int n) { return n; };
  struct Case {
    const char* what;
    int count;
    std::function<int(int)> text_of;
    std::function<std::int64_t(int)> line_of;
    std::int64_t groups;
    std::int64_t copies;
  };
  const Case cases[] = {
      {"no recipe twice", 60, own_text, every_line, 0, 0},
      {"every recipe twice", 80, [](int n) { return n % 40; }, every_line, 40, 80},
      {"groups spanning every run", 150, [](int n) { return n % 7; }, every_line, 7, 150},
      {"one recipe in many runs among others", 120, [](int n) { return n % 5 == 0 ? -1 : n; },
       every_line, 1, 24},
      {"places too wide to pack", 90, [](int n) { return n % 9; },
       [](int n) { return n < 45 ? std::int64_t{n} + 1 : kFarLine + n; }, 9, 90},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const std::vector<Noted> notes = Generated(test.count, test.text_of, test.line_of);
    const Listed in_memory = ListCopies(notes, std::nullopt);
    EXPECT_EQ(in_memory.figures.groups, test.groups);
    EXPECT_EQ(in_memory.figures.copies, test.copies);
    EXPECT_EQ(in_memory.file.has_value(), test.groups > 0);
    for (const std::size_t bound : std::vector<std::size_t>{1, 2, 3, 5, 16, 1000}) {
      SCOPED_TRACE("at most " + std::to_string(bound) + " in memory");
      const Listed on_disk = ListCopies(notes, bound);
      EXPECT_EQ(on_disk.file, in_memory.file);
      EXPECT_EQ(on_disk.figures.groups, test.groups);
      EXPECT_EQ(on_disk.figures.copies, test.copies);
      EXPECT_EQ(on_disk.left_in_directory, in_memory.left_in_directory);
      // Noted in another order (as the blocks of different sorted files come back hashed).
      const std::vector<Noted> reversed(notes.rbegin(), notes.rend());
      EXPECT_EQ(ListCopies(reversed, bound).file, in_memory.file) << "noted in reverse";
    }
    EXPECT_EQ(ListCopies(std::vector<Noted>(notes.rbegin(), notes.rend()), std::nullopt).file,
              in_memory.file)
        << "noted in reverse, in memory";
  }
}

// The scratch file fails as any output does: past a file-size limit (ulimit -f, whose signal
// the program ignores) the first spill ends the run with status 255, the failure noted for the
// directory that the file lies in.
TEST(DuplicatesTest, AScratchFileThatCannotBeWrittenEndsTheRun) {
  constexpr std::size_t kInMemory = 100;  // a spill of 2,400 bytes
  const ScratchDirectory scratch(ScratchDirectory::Current::kYes);
  FakeDevice device;
  Console console(device);
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const rlimit small{1024, before.rlim_max};
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int status = -1;
  std::size_t noted = 0;
  try {
    Duplicates duplicates(&console.Files(), kInMemory);
    for (; noted <= kInMemory; ++noted)
      duplicates.Note("recipe " + std::to_string(noted), 0, static_cast<std::int64_t>(noted));
  } catch (const ProgramEnd& end) {
    status = end.status;
  }
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, handler);
  EXPECT_EQ(status, kExitFatal);
  EXPECT_EQ(noted, kInMemory);
  EXPECT_EQ(console.Files().LastFailureCause().error_number, EFBIG);
  EXPECT_EQ(console.Files().LastFailureCause().file, ".");
}

}  // namespace
}  // namespace recipesort
