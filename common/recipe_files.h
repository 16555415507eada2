// The files that pass from the sorting pass to the conversion pass, with their channels: the
// eight sorted files, the converted file that each of them becomes, and the channels that both
// passes read and write them on. Every channel number of the two passes but the settings file's
// stands in this file.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/channels.h"

namespace recipesort {

inline constexpr std::string_view kPlatteroFile = "PLATTERO";
inline constexpr std::string_view kCompuChefFile = "COMPCHEF";
inline constexpr std::string_view kMealMasterFile = "MEALMAST";
inline constexpr std::string_view kMrsFile = "MRS-MAST";
inline constexpr std::string_view kVittlesFile = "VITTLES";
inline constexpr std::string_view kOtherFile = "OTHER";
inline constexpr std::string_view kStevensFile = "STEVENS";
inline constexpr std::string_view kImportableMealMasterFile = "IMPORT.MMF";

// The converted files that the conversion pass writes.
inline constexpr std::string_view kCompuChefConvertedFile = "CC2PLOUT";
inline constexpr std::string_view kMealMasterConvertedFile = "MM2PLOUT";
inline constexpr std::string_view kMrsConvertedFile = "MR2PLOUT";
inline constexpr std::string_view kOtherConvertedFile = "OT2PLOUT";
inline constexpr std::string_view kStevensConvertedFile = "SS2PLOUT";
inline constexpr std::string_view kVittlesConvertedFile = "VT2PLOUT";
inline constexpr std::array<std::string_view, 6> kConvertedFiles = {
    kCompuChefConvertedFile, kMealMasterConvertedFile, kMrsConvertedFile,
    kOtherConvertedFile,     kStevensConvertedFile,    kVittlesConvertedFile};

// The sorting pass reads the capture on channel 1. A converter reads its sorted file back on
// channel 1 and writes its converted file on channel 2.
inline constexpr Channel kInputChannel = 1;
inline constexpr Channel kSortedChannel = 1;
inline constexpr Channel kConvertedChannel = 2;

// With --keep-going, the sorting pass writes the recipes it sets aside to this file.
inline constexpr std::string_view kRejectsFile = "REJECTS";
inline constexpr Channel kRejectsChannel = 11;
// A run of many captures lists the recipes that occur more than once in this file.
inline constexpr std::string_view kDuplicatesFile = "DUPLICATES";
inline constexpr Channel kDuplicatesChannel = 12;

// The sorted files, in the order of their channels.
enum class SortedFile {
  kPlattero,
  kCompuChef,
  kMealMaster,
  kMrs,
  kVittles,
  kOther,
  kStevens,
  kImportableMealMaster,
};

// The programs that import what the run writes, as the report names them.
inline constexpr std::string_view kPlatteroProgram = "Plattero";
inline constexpr std::string_view kMealMasterProgram = "Meal-Master";

struct SortBin {
  SortedFile file;
  std::string_view name;
  Channel channel;                  // the sorting pass writes the file on it
  std::string_view converted_file;  // what its converter writes; none for PLATTERO
  // The kind of recipe it holds, by the one name the report and the README give each kind.
  std::string_view kind_name;
  // The program that imports the file as it stands; none when only its converter reads it.
  std::string_view imported_by;
  // The hidden file that its converter writes while the sorting pass still writes the sorted
  // file; none for PLATTERO.
  std::string_view early_file;
};

// In channel order, 2 to 9, and in the order of SortedFile.
inline constexpr std::array<SortBin, 8> kSortBins = {{
    {SortedFile::kPlattero, kPlatteroFile, 2, {}, "Plattero", kPlatteroProgram, {}},
    {SortedFile::kCompuChef,
     kCompuChefFile,
     3,
     kCompuChefConvertedFile,
     "CompuChef",
     {},
     ".recipesort-early.COMPCHEF"},
    {SortedFile::kMealMaster,
     kMealMasterFile,
     4,
     kMealMasterConvertedFile,
     "Meal-Master",
     {},
     ".recipesort-early.MEALMAST"},
    {SortedFile::kMrs, kMrsFile, 5, kMrsConvertedFile, "MRS", {}, ".recipesort-early.MRS-MAST"},
    {SortedFile::kVittles,
     kVittlesFile,
     6,
     kVittlesConvertedFile,
     "Vittles",
     {},
     ".recipesort-early.VITTLES"},
    {SortedFile::kOther,
     kOtherFile,
     7,
     kOtherConvertedFile,
     "Other",
     {},
     ".recipesort-early.OTHER"},
    {SortedFile::kStevens,
     kStevensFile,
     8,
     kStevensConvertedFile,
     "Stevens",
     {},
     ".recipesort-early.STEVENS"},
    {SortedFile::kImportableMealMaster, kImportableMealMasterFile, 9, kMealMasterConvertedFile,
     "Meal-Master", kMealMasterProgram, ".recipesort-early.IMPORT.MMF"},
}};

// The early conversions' hidden files, in channel order: removed when the run ends, and cleared
// up after a run that was killed.
inline constexpr std::array<std::string_view, 7> kEarlyFiles = {
    kSortBins[1].early_file, kSortBins[2].early_file, kSortBins[3].early_file,
    kSortBins[4].early_file, kSortBins[5].early_file, kSortBins[6].early_file,
    kSortBins[7].early_file};

// The sorted files' names, in channel order: renamed into place together when the sorting pass
// ends.
inline constexpr std::array<std::string_view, 8> kSortedFiles = {
    kPlatteroFile, kCompuChefFile, kMealMasterFile, kMrsFile,
    kVittlesFile,  kOtherFile,     kStevensFile,    kImportableMealMasterFile};

// Every file a run may write: checked before anything changes, and cleared up after a run that
// was killed.
inline constexpr std::array<std::string_view, 15> kRunOutputs = {kPlatteroFile,
                                                                 kCompuChefFile,
                                                                 kMealMasterFile,
                                                                 kMrsFile,
                                                                 kVittlesFile,
                                                                 kOtherFile,
                                                                 kStevensFile,
                                                                 kImportableMealMasterFile,
                                                                 kCompuChefConvertedFile,
                                                                 kMealMasterConvertedFile,
                                                                 kMrsConvertedFile,
                                                                 kOtherConvertedFile,
                                                                 kStevensConvertedFile,
                                                                 kVittlesConvertedFile,
                                                                 kRejectsFile};

constexpr const SortBin& BinOf(SortedFile file) {
  return kSortBins[static_cast<std::size_t>(file)];
}

static_assert(
    [] {
      for (std::size_t index = 0; index < kSortBins.size(); ++index) {
        if (static_cast<std::size_t>(kSortBins[index].file) != index) return false;
      }
      return true;
    }(),
    "kSortBins in the order of SortedFile");

static_assert(
    [] {
      for (std::size_t index = 0; index < kSortBins.size(); ++index) {
        if (kSortedFiles[index] != kSortBins[index].name ||
            kRunOutputs[index] != kSortedFiles[index])
          return false;
      }
      for (std::size_t index = 0; index < kConvertedFiles.size(); ++index) {
        if (kRunOutputs[kSortedFiles.size() + index] != kConvertedFiles[index]) return false;
      }
      return kRunOutputs.back() == kRejectsFile &&
             kRunOutputs.size() == kSortedFiles.size() + kConvertedFiles.size() + 1;
    }(),
    "kSortedFiles and kRunOutputs name the files of kSortBins, kConvertedFiles and REJECTS");

}  // namespace recipesort
