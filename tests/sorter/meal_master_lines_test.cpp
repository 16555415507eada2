// The line repairs and terminator tests of both Meal-Master captures, as pure functions of a line.
#include <gtest/gtest.h>

#include <span>
#include <string>

#include "sorter/meal_master_capture.h"

namespace recipesort {
namespace {

// Columns are counted from 1 in these tests, so a line made by this helper alone fills columns 1
// to count: 37 hyphens stop one short of column 38, 38 reach it.
std::string Hyphens(std::size_t count) {
  return std::string(count, '-');
}

// One case for a repair that needs only the line itself. A line the repair must leave alone is
// written with the same text in both line and repaired, so a change made by mistake fails too.
struct RepairCase {
  const char* what;
  std::string line;
  std::string repaired;
};

// A rule line is known by a tilde in column 3 with twelve hyphens or twelve equals signs right
// after it. The whole line is then replaced by two blanks and 74 plus or equals signs, 76 columns
// in all, so a heading such as MARINADE is lost. Columns 1 and 2 are not looked at: "xy" and a tab
// there give the same result as blanks.
TEST(ExtractedRuleLineTest, RepairsTildeRules) {
  const RepairCase cases[] = {
      {"tilde and twelve hyphens", "  ~------------ MARINADE", "  " + std::string(74, '+')},
      {"tilde and twelve equals signs", "xy~============", "  " + std::string(74, '=')},
      {"eleven hyphens stay", "  ~-----------", "  ~-----------"},
      {"tilde in column 1 stays", "~------------", "~------------"},
      {"tilde in column 4 stays", "   ~------------", "   ~------------"},
      {"tilde alone stays", "  ~", "  ~"},
      {"eleven equals signs stay", "  ~===========", "  ~==========="},
      {"a tab in column 1 changes nothing", "\t ~------------", "  " + std::string(74, '+')},
  };
  for (const RepairCase& c : cases) {
    // The repair changes its argument in place, so it works on a copy and the case stays as
    // written.
    std::string line = c.line;
    RepairExtractedRuleLine(line);
    EXPECT_EQ(line, c.repaired) << c.what;
  }
}

// Thirteen columns decide, 26 to 38, and they must hold either all hyphens or plus and hyphen by
// turns, starting with a plus. What stands before or after them does not matter, which is why the
// lead may be letters, blanks or more hyphens.
TEST(ExtractedTerminatorTest, LooksAtColumns26To38) {
  const std::string lead(25, 'x');
  EXPECT_TRUE(IsExtractedTerminator(lead + Hyphens(13)));
  EXPECT_TRUE(IsExtractedTerminator(lead + "+-+-+-+-+-+-+ anything"));
  EXPECT_TRUE(IsExtractedTerminator(Hyphens(77)));
  // Twelve hyphens fill columns 26 to 37 only, and a line that ends before column 38 does not
  // match.
  EXPECT_FALSE(IsExtractedTerminator(lead + Hyphens(12)));
  // Thirteen hyphens one column too early: they fill columns 25 to 37, and the x falls in column
  // 38.
  EXPECT_FALSE(IsExtractedTerminator(std::string(24, 'x') + Hyphens(13) + "x"));
  EXPECT_FALSE(IsExtractedTerminator(lead + "+-+-+-+-+-+-"));
  EXPECT_TRUE(IsExtractedTerminator(std::string(25, ' ') + Hyphens(13)));
  EXPECT_FALSE(IsExtractedTerminator(lead + "+"));
  EXPECT_FALSE(IsExtractedTerminator(lead + "-"));
  // Right in length but a mix of the two patterns: a plus followed by twelve hyphens is neither.
  // The next line alternates, but starts with the wrong sign.
  EXPECT_FALSE(IsExtractedTerminator(lead + "+------------"));
  EXPECT_FALSE(IsExtractedTerminator(lead + "-+-+-+-+-+-+-"));
  // A repaired rule line is no terminator.
  std::string rule = "  ~------------";
  RepairExtractedRuleLine(rule);
  // The repair put plus signs in columns 3 to 76, so columns 26 to 38 hold thirteen of them and
  // match neither pattern. A repaired heading therefore cannot cut its recipe short.
  EXPECT_FALSE(IsExtractedTerminator(rule));
}

// The later form's end line, five hyphens, ends an old-form recipe too, with blanks after it or
// none. Only that line: a line of hyphens that stops short of column 38 with more or fewer of
// them, or with anything but blanks after them, is text of the recipe.
TEST(ExtractedTerminatorTest, FiveHyphensAlone) {
  struct Case {
    std::string line;
    bool ends;
  };
  // The 37 and 38 hyphen cases mark where the two rules meet: 37 are too many for the five-hyphen
  // line and one column short for the test of columns 26 to 38, while 38 pass the latter.
  const Case cases[] = {
      {"-----", true},
      {"----- ", true},
      {"-----     ", true},
      {"----", false},
      {"------", false},
      {Hyphens(37), false},
      {Hyphens(38), true},  // thirteen hyphens from column 26
      {"-----SAUCE-----", false},
      {"----- SAUCE", false},
      {"-----\t", false},
      {" -----", false},
      {"-----x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsExtractedTerminator(c.line), c.ends) << c.line;
}

// The first character settles nearly every line. Nothing, a line end or a blank keeps it; an
// equals sign, plus, asterisk, underscore or small x asks for repair; other text is an error. Two
// starts need more than one character: a lone hyphen is an error but two are kept, and "C" or "CA"
// is an error but "Categories:" is kept.
TEST(ExtractedColumnCheckTest, ClassifiesLineStarts) {
  struct Case {
    std::string line;
    ColumnCheck check;
  };
  const Case cases[] = {
      {"", ColumnCheck::kKeep},
      {"\r", ColumnCheck::kKeep},
      {"\nnext", ColumnCheck::kKeep},
      {" text", ColumnCheck::kKeep},
      {"Categories: Main dish", ColumnCheck::kKeep},
      {"--", ColumnCheck::kKeep},
      {"=====", ColumnCheck::kRepair},
      {"+ 1 cup", ColumnCheck::kRepair},
      {"*** note", ColumnCheck::kRepair},
      {"_____", ColumnCheck::kRepair},
      {"xxxxx", ColumnCheck::kRepair},
      {"1 cup flour", ColumnCheck::kError},
      {"Cook until done", ColumnCheck::kError},
      {"CA", ColumnCheck::kError},
      {"C", ColumnCheck::kError},
      {"y", ColumnCheck::kError},
      {"X", ColumnCheck::kError},
      {"-a", ColumnCheck::kError},
      {"-", ColumnCheck::kError},
      {"\t1 cup", ColumnCheck::kError},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckExtractedColumns(c.line), c.check) << c.line;
}

// The first thirteen characters are overwritten whatever they are, and a shorter line grows to
// thirteen hyphens. The cut comes out at 79 in all: the last case has 1 + 12 + 100 = 113
// characters, of which 13 hyphens and 66 letters remain.
TEST(ExtractedColumnRepairTest, HyphensInColumns1To13AndCutTo79) {
  const RepairCase cases[] = {
      {"keeps the rest from column 14", "x============Sauce", Hyphens(13) + "Sauce"},
      {"short line becomes thirteen hyphens", "x", Hyphens(13)},
      {"exactly thirteen", "_____________", Hyphens(13)},
      {"long line cut to 79", "=" + std::string(12, ' ') + std::string(100, 'a'),
       Hyphens(13) + std::string(66, 'a')},
  };
  for (const RepairCase& c : cases) {
    std::string line = c.line;
    RepairExtractedColumns(line);
    EXPECT_EQ(line, c.repaired) << c.what;
  }
}

// A line of an importable recipe, the slot it is stored in, and the line its repair gives.
struct SlotCase {
  const char* what;
  // The slot chooses the repair, so the same text can come out differently: leading blanks are set
  // to five in slot 3, dropped in slot 4 and left alone in slot 6.
  std::size_t slot;
  std::string line;
  std::string repaired;
};

// Runs each case through the repair under one head. The scratch string is shared by all the calls
// and never cleared here, so a result that depended on what an earlier line left in it would show
// up as a failure.
void ExpectRepairs(std::span<const SlotCase> cases, ImportableHead head) {
  std::string scratch;
  for (const SlotCase& c : cases) {
    std::string line = c.line;
    RepairImportableLine(line, c.slot, head, scratch);
    EXPECT_EQ(line, c.repaired) << c.what;
  }
}

TEST(ImportableRepairTest, RepairsBySlot) {
  // Terminators and rule lines are recognised as read, before any blanks are dropped: "MMMMM" in
  // slot 3 gets no blanks in front, but "  -----" in slot 4 is no terminator and loses its blanks.
  // In slot 5 a line starting with Servings or Yield only loses blanks, a blank line stays, and
  // others get "  Servings: " in front, small letters included. From slot 7 to 200 a section mark,
  // seven characters in either form, becomes seven hyphens, and the line is cut to 77.
  const SlotCase cases[] = {
      {"slot 2 unchanged", 2, "   Title: Soup", "   Title: Soup"},
      {"slot 3 gets five blanks", 3, " Categories: Soups", "     Categories: Soups"},
      {"slot 3 without blanks", 3, "Categories: Soups", "     Categories: Soups"},
      {"slot 3 empty", 3, "", "     "},
      {"slot 4 loses its blanks", 4, "      Yield: 4 servings", "Yield: 4 servings"},
      {"slot 5 starting with S", 5, "     Servings: 4", "Servings: 4"},
      {"slot 5 other start", 5, "   4 portions", "  Servings: 4 portions"},
      {"slot 5 small s", 5, "serves 4", "  Servings: serves 4"},
      {"slot 5 Yield", 5, "      Yield: 6 Servings", "Yield: 6 Servings"},
      {"slot 5 Yields", 5, "Yields 2 cups", "Yields 2 cups"},
      {"slot 5 Servings", 5, "      Servings: 6", "Servings: 6"},
      {"slot 5 a number", 5, "4", "  Servings: 4"},
      {"slot 5 small yield", 5, "  yield: 6", "  Servings: yield: 6"},
      {"slot 5 empty stays", 5, "", ""},
      {"slot 5 blanks stay", 5, "   ", "   "},
      {"slot 3 terminator as read", 3, "MMMMM", "MMMMM"},
      {"slot 3 hyphens as read", 3, "-----", "-----"},
      {"slot 4 terminator as read", 4, "--- ", "--- "},
      {"slot 5 terminator as read", 5, "MMMMM", "MMMMM"},
      {"slot 5 terminator with blanks as read", 5, "MMMMM  ", "MMMMM  "},
      {"slot 3 terminator with blanks as read", 3, "MMMMM ", "MMMMM "},
      {"slot 5 hyphens as read", 5, Hyphens(79), Hyphens(79)},
      {"slot 4 blanks before hyphens are no terminator", 4, "  -----", "-----"},
      {"slot 3 rule line as read", 3, "  ~" + Hyphens(72), "  ~" + Hyphens(72)},
      {"slot 7 rule line as read", 7, "  ~" + Hyphens(72), "  ~" + Hyphens(72)},
      {"slot 6 unchanged", 6, "  MMMMM--SAUCE--", "  MMMMM--SAUCE--"},
      {"slot 7 section", 7, "  MMMMM--SAUCE--", "-------SAUCE--"},
      {"slot 7 other section form", 7, "=*=----DOUGH", "-------DOUGH"},
      {"slot 7 plain line", 7, "  1 c  Flour", "  1 c  Flour"},
      {"slot 7 MMMMM- is no section", 7, "MMMMM-x", "MMMMM-x"},
      {"slot 7 other section form after blanks", 7, "   =*=----DOUGH", "-------DOUGH"},
      {"slot 7 section mark alone", 7, "MMMMM--", "-------"},
      {"slot 7 other mark one short", 7, "=*=---", "=*=---"},
      {"slot 7 tab before a section mark", 7, "\tMMMMM--SAUCE", "\tMMMMM--SAUCE"},
      {"slot 7 M alone", 7, "M", "M"},
      {"slot 7 equals sign alone", 7, "  =", "  ="},
      {"slot 7 blanks alone", 7, "     ", "     "},
      {"slot 7 empty", 7, "", ""},
      {"slot 200 section cut to 77", 200, "MMMMM--" + std::string(80, 'S'),
       "-------" + std::string(70, 'S')},
      {"slot 201 not repaired", 201, "MMMMM--SAUCE", "MMMMM--SAUCE"},
  };
  ExpectRepairs(cases, ImportableHead::kUsual);
}

// With the title right after the header, slot 5 holds no servings line and is left as read; the
// slots before it are repaired as in the usual layout, and so are the section lines after it.
TEST(ImportableRepairTest, TitleRightAfterTheHeaderLeavesSlot5AsRead) {
  // The slot 5 cases are the ones that differ from the usual head, under which "      Servings: 4"
  // would lose its blanks and the lentils would be given a servings label.
  const SlotCase cases[] = {
      {"slot 3 gets five blanks", 3, "   Servings: 4", "     Servings: 4"},
      {"slot 4 loses its blanks", 4, "      Yield: 4", "Yield: 4"},
      {"slot 5 ingredient as read", 5, "  1 c  lentils", "  1 c  lentils"},
      {"slot 5 blanks as read", 5, "      Servings: 4", "      Servings: 4"},
      {"slot 7 section", 7, "  MMMMM--SAUCE--", "-------SAUCE--"},
  };
  ExpectRepairs(cases, ImportableHead::kTitleAfterHeader);
}

TEST(ImportableRepairTest, TheSecondLineShowsWhereTheTitleStands) {
  struct Case {
    std::string second_line;
    ImportableHead head;
  };
  // Leading blanks are skipped, then "Title:" must follow in exactly this case with a blank after
  // it. The text of the title may be missing, but "Title:Soup" does not count.
  const Case cases[] = {
      {"      Title: Lentil Soup", ImportableHead::kTitleAfterHeader},
      {"Title: Lentil Soup", ImportableHead::kTitleAfterHeader},
      {"Title: ", ImportableHead::kTitleAfterHeader},
      {"", ImportableHead::kUsual},
      {"     ", ImportableHead::kUsual},
      {"Title:Soup", ImportableHead::kUsual},
      {"TITLE: Soup", ImportableHead::kUsual},
      {" Categories: Soups", ImportableHead::kUsual},
      {"  The title of a recipe", ImportableHead::kUsual},
  };
  for (const Case& c : cases) EXPECT_EQ(ImportableHeadOf(c.second_line), c.head) << c.second_line;
}

TEST(ImportableTerminatorTest, FormsThatEndARecipe) {
  struct Case {
    std::string line;
    bool ends;
  };
  // Long rules end a recipe in two ways: seven hyphens at the start with ten more in columns 35 to
  // 44, or twenty in columns 30 to 49 after anything else. So 44 hyphens end it and 43 do not, and
  // 28 blanks before twenty hyphens leave column 49 empty. Short forms are five hyphens alone, or
  // three followed by a blank.
  const Case cases[] = {
      {"-----", true},
      {Hyphens(79), true},
      {Hyphens(50), true},
      {Hyphens(44), true},
      {Hyphens(40), false},  // seven hyphens first, but columns 35 to 44 are not all there
      {Hyphens(43), false},
      {"------- SAUCE ------", false},
      {"-------" + std::string(27, 'x') + Hyphens(10), true},
      {"----", false},
      {"---", false},
      {"--- ", true},
      {"--- tear", true},
      {"---x", false},
      {"MMMMM", true},
      // Blanks after it, which mail software and editors add, change nothing; anything else
      // after it, a tab among them, makes it no terminator.
      {"MMMMM ", true},
      {"MMMMM    ", true},
      {"MMMMM\t", false},
      {"MMMMM \t", false},
      {"MMMMM x", false},
      {"MMMMM-", false},
      {" MMMMM", false},
      {"MMMM ", false},
      {"MMMMMM", false},
      {std::string(29, ' ') + Hyphens(20), true},
      {std::string(29, ' ') + Hyphens(19), false},
      {std::string(29, 'x') + Hyphens(20), true},
      {std::string(28, ' ') + Hyphens(20), false},
      {std::string(29, ' ') + "-", false},
      {"\t" + std::string(28, ' ') + Hyphens(20), true},
      {"", false},
      {"-", false},
      {"M", false},
      {"\tMMMMM", false},
      {"\t--- ", false},
      // A rule line of a tilde and twelve hyphens from column 3 is none, however long; a tilde in
      // another column is no such line.
      {"  ~" + Hyphens(12), false},
      {"  ~" + Hyphens(72), false},
      {"  ~" + Hyphens(12) + " SAUCE " + Hyphens(40), false},
      {" ~" + Hyphens(72), true},
      {"   ~" + Hyphens(72), true},
      {"  ~" + Hyphens(11) + "=" + Hyphens(60), true},
  };
  for (const Case& c : cases) EXPECT_EQ(IsImportableTerminator(c.line), c.ends) << c.line;
}

// Repair turns a section mark into the seven hyphens that also open one terminator form, so the
// order of repair and test matters. A short section has nothing in columns 35 to 44 and stays
// text.
TEST(ImportableTerminatorTest, RepairedSectionEndsOnlyWithHyphensAt35) {
  std::string scratch;
  std::string section = "MMMMM--SAUCE";
  RepairImportableLine(section, 7, ImportableHead::kUsual, scratch);
  EXPECT_FALSE(IsImportableTerminator(section));

  // The mark takes the five letters and the first two hyphens, and seven hyphens replace it: 7 +
  // 58 = 65, long enough to cover columns 35 to 44.
  std::string rule = "MMMMM" + Hyphens(60);
  RepairImportableLine(rule, 7, ImportableHead::kUsual, scratch);
  EXPECT_EQ(rule, Hyphens(65));
  EXPECT_TRUE(IsImportableTerminator(rule));
}

}  // namespace
}  // namespace recipesort
