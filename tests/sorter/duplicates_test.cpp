// Telling copies: which recipe texts count as the same (blanks at the ends of lines left out,
// nothing else), and the file DUPLICATES, its groups in the order read with every place, a line
// number too large to pack among them.
#include "sorter/duplicates.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/recipe_files.h"
#include "console/console.h"
#include "platform/capture_list.h"
#include "tests/support/fake_device.h"
#include "tests/support/scratch_directory.h"

namespace recipesort {
namespace {

using testing::FakeDevice;
using testing::ScratchDirectory;

// The search for blanks before a line end goes sixteen bytes at a time: the pairs below put
// the blank and its CR on each side of that step, and in the bytes after the last whole step.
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
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(RecipeHash(test.one) == RecipeHash(test.other), test.same);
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

}  // namespace
}  // namespace recipesort
