// Shared by the reliability tests: the names of the files that a run leaves, generated captures
// whose sorted recipes are known, the files of a normal run to compare with, and the checks that
// a sorted file holds whole recipes only.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/run_program.h"

namespace recipesort::testing {

inline const std::array<std::string, 8> kSortedFiles = {
    "PLATTERO", "COMPCHEF", "MEALMAST", "MRS-MAST", "VITTLES", "OTHER", "STEVENS", "IMPORT.MMF"};
inline const std::array<std::string, 6> kConvertedFiles = {"CC2PLOUT", "MM2PLOUT", "MR2PLOUT",
                                                           "OT2PLOUT", "SS2PLOUT", "VT2PLOUT"};
// Every file a run writes.
inline const std::array<std::string, 15> kRunOutputs = {
    "PLATTERO", "COMPCHEF", "MEALMAST", "MRS-MAST", "VITTLES",  "OTHER",    "STEVENS", "IMPORT.MMF",
    "CC2PLOUT", "MM2PLOUT", "MR2PLOUT", "OT2PLOUT", "SS2PLOUT", "VT2PLOUT", "REJECTS"};
// The hidden files beside an output while a run writes it: its new file, and the journal of
// MM2PLOUT appended to in place.
inline std::string NewFileOf(std::string_view name) {
  return ".recipesort-new." + std::string(name);
}
inline std::string JournalOf(std::string_view name) {
  return ".recipesort-journal." + std::string(name);
}
inline constexpr std::string_view kClosingLine = "\r\r\n";  // the last line of every sorted file
inline constexpr std::string_view kCaptureName = "CAPTURE.TXT";
inline constexpr std::chrono::milliseconds kRunLimit{120000};

// DELP.CFG holding (0, 1, 0).
std::string DefaultSettings();

// A file of the source tree, by its path from the tree's root; a failure of the test when it
// cannot be read.
std::string SourceFile(const std::string& relative);

// A capture of OTHER and MRS recipes (every third one MRS) with a line of chatter after each,
// and every recipe as its sorted file receives it, in input order.
struct GeneratedCapture {
  std::string bytes;
  std::vector<std::string> other_recipes;
  std::vector<std::string> mrs_recipes;
  std::vector<bool> recipe_is_mrs;  // per recipe of the input, in order
};
GeneratedCapture MakeCapture(int recipes);

// One recipe of every kind that the conversion pass reads, among chatter, as CR LF bytes.
std::string EveryKindCapture();

// `copies` copies of EveryKindCapture: every sorted file receives one recipe, and every converted
// file one record, per copy (MM2PLOUT two, from two converters).
std::string RepeatedEveryKindCapture(int copies);

// The first record of a converted file, with its end line.
std::string FirstRecordOf(std::string_view records);

// Every regular file in the directory but the capture and the run's lock file, by name.
std::map<std::string, std::string> FilesLeft(const ScratchDirectory& directory);

// The files that a normal run leaves for this capture and settings (with input "CAPTURE.TXT",
// then keys), checked to have ended with status 0.
std::map<std::string, std::string> FilesOfNormalRun(std::string_view capture,
                                                    std::string_view settings);

// Opens the FIFO for writing once the program has opened it for reading (a blocking descriptor),
// or -1 when it has not done so within `limit`.
int OpenFifoForWriting(const std::string& path, std::chrono::milliseconds limit);
// Writes all of `bytes`; fails the test when the reader goes away.
void WriteToFifo(int descriptor, std::string_view bytes);

// The last screen of a transcript as text, for messages; and whether any screen shows `text`.
std::string LastScreen(std::string_view transcript);
bool AnyScreenShows(std::string_view transcript, std::string_view text);

}  // namespace recipesort::testing
