// Tests of the directory listing: the cells of short and long names and of directories, and the
// whole listing of a fresh directory.
#include "sorter/listing.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/run_lock.h"
#include "sorter/capture_name.h"
#include "tests/support/fake_device.h"
#include "tests/support/scratch_directory.h"

namespace recipesort {
namespace {

using testing::FakeDevice;

TEST(ListingCell, PadsNameAndExtensionAndMarksDirectories) {
  struct CellCase {
    DirectoryEntry entry;
    std::string cell;
  };
  const std::vector<CellCase> cases = {
      {{"DELP.CFG", false}, "DELP    .CFG      "},
      {{"README", false}, "README            "},
      {{"RECIPES", true}, "RECIPES     <DIR> "},
      {{"12345678.MMF", false}, "12345678.MMF      "},
      {{"A.B", false}, "A       .B        "},
      {{"A.", false}, "A       .         "},
      // A name that does not fit takes as many whole cells as it needs.
      {{"CAPTURE-2024.TXT", false}, "CAPTURE-2024.TXT      " + std::string(14, ' ')},
      {{"X.HTML", false}, "X       .HTML      " + std::string(17, ' ')},
      {{"archive.tar.gz", false}, "archive .tar.gz      " + std::string(15, ' ')},
      {{".hidden", true}, "        .hidden<DIR> " + std::string(15, ' ')},
      {{std::string(40, 'n'), false}, std::string(40, 'n') + std::string(14, ' ')},
  };
  for (const CellCase& test : cases) {
    EXPECT_EQ(ListingCell(test.entry), test.cell) << test.entry.name;
    EXPECT_EQ(ListingCell(test.entry).size() % 18, 0U) << test.entry.name;
  }
}

// A fresh empty directory that is the current directory while the test runs.
class ListingTest : public ::testing::Test {
 protected:
  static void MakeFile(const std::string& name) { std::ofstream(name) << "x\r\n"; }

  // Lists, and returns the status the listing ended the program with (-1: it did not).
  int List() {
    try {
      ListDirectory(console);
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    return -1;
  }

  const testing::ScratchDirectory directory{testing::ScratchDirectory::Current::kYes};
  FakeDevice device;
  Console console{device};
};

const std::regex kFreeSpaceLine(R"( [0-9]+ Bytes free)");

TEST_F(ListingTest, SingleFileGivesPathEntryAndFreeSpace) {
  MakeFile("DELP.CFG");
  ASSERT_EQ(List(), -1);
  const Screen& screen = console.ScreenModel();
  const std::string path = std::filesystem::current_path().string();
  ASSERT_LT(path.size(), 80U);
  EXPECT_EQ(screen.RowText(1), path);
  EXPECT_EQ(screen.RowText(2), "DELP    .CFG");
  EXPECT_TRUE(std::regex_match(screen.RowText(3), kFreeSpaceLine)) << screen.RowText(3);
  EXPECT_EQ(screen.CursorRow(), 4);
  EXPECT_EQ(screen.CursorColumn(), 1);
}

TEST_F(ListingTest, FourEntriesToARowAndAnEmptyRowAfterAFullOne) {
  const std::set<std::string> names = {"A.TXT", "B.TXT", "C.TXT", "D"};
  for (const std::string& name : names) {
    if (name == "D") {
      std::filesystem::create_directory(name);
    } else {
      MakeFile(name);
    }
  }
  ASSERT_EQ(List(), -1);
  const Screen& screen = console.ScreenModel();
  const std::string row = screen.RowText(2);
  std::set<std::string> seen;
  for (int cell = 0; cell < 4; ++cell) {
    const std::string text =
        (row + std::string(72, ' ')).substr(static_cast<std::size_t>(cell) * 18, 18);
    if (text.rfind("D ", 0) == 0) {
      EXPECT_EQ(text, "D           <DIR> ");
    }
    seen.insert(text.substr(0, text.find(' ')) + text.substr(8, text.find(' ', 8) - 8));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"A.TXT", "B.TXT", "C.TXT", "D"}));
  EXPECT_EQ(screen.RowText(3), "");  // the line end after the last entry leaves a row empty
  EXPECT_TRUE(std::regex_match(screen.RowText(4), kFreeSpaceLine)) << screen.RowText(4);
}

TEST_F(ListingTest, LongNamesAreShownWholeInWholeCells) {
  const std::string long_name = "A-RATHER-LONG-CAPTURE-NAME.TXT";  // 2 cells
  MakeFile(long_name);
  for (const char* name : {"S1", "S2", "S3"}) MakeFile(name);
  ASSERT_EQ(List(), -1);
  const Screen& screen = console.ScreenModel();
  std::string shown;
  int row = 2;
  for (; !std::regex_match(screen.RowText(row), kFreeSpaceLine); ++row) {
    ASSERT_LT(row, 24);
    const std::string text = screen.RowText(row);
    shown += text + "\n";
    // Every cell begins in column 1, 19, 37 or 55.
    for (std::size_t column = 0; column < text.size(); ++column) {
      const bool starts_word = text[column] != ' ' && (column == 0 || text[column - 1] == ' ');
      if (starts_word) {
        EXPECT_EQ(column % 18, 0U) << "row " << row << ": " << text;
      }
    }
  }
  EXPECT_NE(shown.find(long_name), std::string::npos) << shown;
}

// A name typed as its cell shows it: the blanks that pad the part before the dot go; every
// other blank stays.
TEST(NameFromListing, DropsThePaddingBeforeTheDot) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SAMPLE  .TXT", "SAMPLE.TXT"},
      {"DELP    .CFG", "DELP.CFG"},
      {"SAMPLE.TXT", "SAMPLE.TXT"},
      {"MY FILE .TXT", "MY FILE.TXT"},
      {"NODOT", "NODOT"},
      {"A  .B  .C", "A.B  .C"},
      {"dir/X   .TXT", "dir/X.TXT"},
      {"", ""},
  };
  for (const auto& [shown, name] : cases) EXPECT_EQ(NameFromListing(shown), name) << shown;
  // Every cell of the listing, typed as shown without its trailing blanks, names its entry.
  for (const std::string entry : {"SAMPLE.TXT", "A.B", "LONGERNAME.MMF", "X"}) {
    std::string cell = ListingCell(DirectoryEntry{entry, false});
    cell.erase(cell.find_last_not_of(' ') + 1);
    EXPECT_EQ(NameFromListing(cell), entry) << cell;
  }
}

TEST_F(ListingTest, ACaptureIsFoundAsTypedInAnyCaseOrAsListed) {
  MakeFile("SAMPLE.TXT");
  MakeFile("MY FILE .TXT");
  struct FindCase {
    std::string typed;
    std::string name;                // to open
    std::optional<Failure> failure;  // none: found
  };
  const FindCase cases[] = {
      {"SAMPLE.TXT", "SAMPLE.TXT", std::nullopt},
      {"sample.txt", "sample.txt", std::nullopt},  // the open finds it in another case
      {"SAMPLE  .TXT", "SAMPLE.TXT", std::nullopt},
      {"sample  .txt", "sample.txt", std::nullopt},
      {"MY FILE .TXT", "MY FILE .TXT", std::nullopt},  // the exact name comes first
      {"SAMPEL.TXT", "SAMPEL.TXT", Failure::kFileNotFound},
      {"NODIR/SAMPLE.TXT", "NODIR/SAMPLE.TXT", Failure::kPathNotFound},
      {"SAMPLE.TXT/X", "SAMPLE.TXT/X", Failure::kPathNotFound},
      {"", "", Failure::kBadFileNameOrNumber},
  };
  for (const FindCase& each : cases) {
    SCOPED_TRACE(each.typed);
    const CaptureLookup lookup = FindCapture(SystemFiles(), each.typed);
    EXPECT_EQ(lookup.failure, each.failure);
    EXPECT_EQ(lookup.name, each.name);
    if (each.failure && !each.typed.empty()) {
      EXPECT_EQ(lookup.cause.file, each.typed);
    }
  }
}

// The row under the question fits in 80 columns, a long name cut to make it fit.
TEST(NotFoundRow, FitsTheRowAndNamesWhatWasTyped) {
  CaptureLookup short_name{"SAMPEL.TXT", Failure::kFileNotFound, {ENOENT, "SAMPEL.TXT"}};
  EXPECT_EQ(NotFoundRow(short_name),
            "No file SAMPEL.TXT here; type another name, or Escape to leave.");
  CaptureLookup long_name{std::string(100, 'A'), Failure::kFileNotFound, {}};
  const std::string row = NotFoundRow(long_name);
  EXPECT_EQ(row.size(), 80U) << row;
  EXPECT_EQ(row.rfind("No file AAAA", 0), 0U) << row;
  EXPECT_NE(row.find("A... here;"), std::string::npos) << row;
  EXPECT_EQ(NotFoundRow({"", Failure::kBadFileNameOrNumber, {}}),
            "No name was typed; type the capture's name, or Escape to leave.");
}

TEST_F(ListingTest, EmptyDirectoryStopsWithFileNotFound) {
  EXPECT_EQ(List(), kExitFatal);
  const Screen& screen = console.ScreenModel();
  EXPECT_EQ(screen.RowText(1), std::filesystem::current_path().string());
  // The fatal stop starts a new line: the row after the path stays empty.
  EXPECT_EQ(screen.RowText(2), "");
  EXPECT_EQ(screen.RowText(3).rfind("File not found in module recipesort at address ", 0), 0U)
      << screen.RowText(3);
}

// The run's lock file is the program's, not the user's: it is not listed, though other hidden
// files are, and a directory that holds nothing else is as empty as before.
TEST_F(ListingTest, TheRunLockFileIsNotListed) {
  MakeFile(std::string(kRunLockName));
  EXPECT_EQ(List(), kExitFatal);
  EXPECT_EQ(console.ScreenModel().RowText(3).rfind("File not found", 0), 0U)
      << console.ScreenModel().RowText(3);
}

TEST_F(ListingTest, OtherHiddenFilesAreListedBesideTheRunLockFile) {
  MakeFile(std::string(kRunLockName));
  MakeFile(".old");
  MakeFile("DELP.CFG");
  ASSERT_EQ(List(), -1);
  EXPECT_EQ(console.ScreenModel().RowText(2), "        .old      DELP    .CFG");
}

}  // namespace
}  // namespace recipesort
