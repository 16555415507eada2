// One small recipe of every converter's kind, as its sorted file holds it, with the record that
// it gives under the CaseStyle (0, 0, 0); and each converter's files, screen row and label.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "common/recipe_files.h"
#include "console/console.h"
#include "convert/converters.h"

namespace recipesort::testing {

// Describes each converter once, as data, so that a test can derive both the input and the
// expected output of any number of recipes from the same row. RecipeOf wraps body lines in a row's
// recipe lines, RecordOf wraps the same lines in its record lines, and RecordsOf strings several
// records together. AllConverters holds the rows. The functions are inline because a header's
// definitions may end up in more than one source file of a program.
struct ConverterCase {
  const char* name;
  void (*convert)(Console&, RecordHandOver*);
  std::string sorted_file;
  std::string converted_file;
  // True for the two Meal-Master rows, which share one converted file; emptying it in the second
  // run would lose the records of the first.
  bool appends;
  // Runs from 5 to 17 in steps of two, in table order, so no two converters share a row.
  int row;
  std::string label;
  // A recipe is recipe_head, any body lines, recipe_tail; its record is record_head, the same
  // body lines, record_tail.
  std::vector<std::string> recipe_head;
  std::vector<std::string> recipe_tail;
  // Includes "Keywords: misc" for Other and Stevens, whose sample recipes have no keyword line.
  std::vector<std::string> record_head;
  std::vector<std::string> record_tail;
  // Lines after a recipe's terminator that lead the next record (CompuChef's empty line).
  std::vector<std::string> carried;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ConverterCase. Without it a failing parameter would be printed as raw bytes.
inline void PrintTo(const ConverterCase& converter, std::ostream* out) {
  *out << converter.name;
}

inline std::string Repeat(char character, std::size_t count) {
  return std::string(count, character);
}

// The first list is taken by value and extended, so the caller's list stays as it was, and a call
// like records = Join(records, more) works on a copy.
inline std::vector<std::string> Join(std::vector<std::string> first,
                                     const std::vector<std::string>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

inline std::vector<std::string> RecipeOf(const ConverterCase& converter,
                                         const std::vector<std::string>& body) {
  return Join(Join(converter.recipe_head, body), converter.recipe_tail);
}

inline std::vector<std::string> RecordOf(const ConverterCase& converter,
                                         const std::vector<std::string>& body) {
  return Join(Join(converter.record_head, body), converter.record_tail);
}

// In the order in which the conversion pass runs them.
// The records of recipes that follow one another in a sorted file.
inline std::vector<std::string> RecordsOf(const ConverterCase& converter,
                                          const std::vector<std::vector<std::string>>& bodies) {
  std::vector<std::string> records;
  for (std::size_t index = 0; index < bodies.size(); ++index) {
    // Carried lines go between records only. Two CompuChef recipes give one empty line, in front
    // of the second record; a single recipe gives none, although its own tail ends with an empty
    // line.
    if (index > 0) records = Join(records, converter.carried);
    records = Join(records, RecordOf(converter, bodies[index]));
  }
  return records;
}

// The reference stays valid until the program ends, because the table is a function-local static.
inline const std::vector<ConverterCase>& AllConverters() {
  const std::string begin(kBeginLine);
  const std::string end(kEndLine);
  // Built on the first call, so it is ready even if a test suite asks for it while other globals
  // are still being initialised. The importable sample closes with 79 hyphens and the extracted
  // one with 77, which covers both accepted lengths. In the Vittles row the "  Serves 4" line in
  // front of the title has no counterpart in the record.
  static const std::vector<ConverterCase> cases = {
      {"CompuChef",
       ConvertCompuChef,
       std::string(kCompuChefFile),
       std::string(kCompuChefConvertedFile),
       false,
       5,
       "CompuChef recipes converted",
       {"    " + Repeat('*', 61), "    *****   BIG POT   *****", "    " + Repeat('*', 61), ""},
       {" ", "    *** Recipe Via Compu-Chef ***", ""},
       {begin, " ", "Title: Big Pot"},
       {" ", end},
       {""}},
      {"MealMasterImportable",
       ConvertMealMasterImportable,
       std::string(kImportableMealMasterFile),
       std::string(kMealMasterConvertedFile),
       true,
       7,
       "MealMaster Recipes 6.2 & ABOVE",
       {std::string(kMealMasterImportableHeader), "", "     Title: Big Pot"},
       {Repeat('-', 79)},
       {begin, "", "Title: Big Pot"},
       {end},
       {}},
      {"MealMasterExtracted",
       ConvertMealMasterExtracted,
       std::string(kMealMasterFile),
       std::string(kMealMasterConvertedFile),
       true,
       9,
       "MealMaster Recipes LESS than 6.2",
       {std::string(kMealMasterV615Header), "", "     Title: Big Pot"},
       {Repeat('-', 77)},
       {begin, "", "Title: Big Pot"},
       {end},
       {}},
      {"Mrs",
       ConvertMrs,
       std::string(kMrsFile),
       std::string(kMrsConvertedFile),
       false,
       11,
       "MRS recipes converted",
       {"MRS: MASTER RECIPE SYSTEM 3.0", "TITLE:     big pot"},
       {" ", "--- "},
       {begin, "Title: Big Pot"},
       {" ", end},
       {}},
      {"Other",
       ConvertOther,
       std::string(kOtherFile),
       std::string(kOtherConvertedFile),
       false,
       13,
       "OTHER recipes converted",
       {"---Start", "big pot"},
       {" ", "---End"},
       {begin, " ", "Title: Big Pot", "Keywords: misc"},
       {" ", end},
       {}},
      {"Stevens",
       ConvertStevens,
       std::string(kStevensFile),
       std::string(kStevensConvertedFile),
       false,
       15,
       "Stevens recipes converted",
       {Repeat('%', 30), "%%%%%  big pot  %%%%%", Repeat('%', 30)},
       {" ", "--- "},
       {begin, " ", "Title: Big Pot", "Keywords: misc"},
       {" ", end},
       {}},
      {"Vittles",
       ConvertVittles,
       std::string(kVittlesFile),
       std::string(kVittlesConvertedFile),
       false,
       17,
       "Vittles recipes converted",
       {"=====< RECIPE EXTRACTED FROM VITTLES >=====", "", "  Serves 4", "",
        "    RECIPE NAME: big pot"},
       {" ", "--- "},
       {begin, "", "Title: Big Pot"},
       {" ", end},
       {}},
  };
  return cases;
}

}  // namespace recipesort::testing
