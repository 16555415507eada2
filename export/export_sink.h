// The export of a run into DIR: each finished record handed to Add becomes one recipe, written
// at once in its three forms (the folder form on a thread of its own, a few recipes behind), so
// that memory holds a few recipes at a time:
//   DIR/<folder>/recipe.json  the folder form, one folder per recipe;
//   DIR/recipes.zip           the same folders, streamed entry by entry;
//   DIR/recipes.json          the array form, streamed recipe by recipe.
// Finish closes the array and the zip. A failure stops the export where it happened; the caller
// ends the run with its errno and file.
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/finished_record.h"
#include "export/export_files.h"
#include "export/folder_writer.h"
#include "export/recipe_names.h"
#include "export/text_decoder.h"
#include "export/zip_library.h"

namespace recipesort {

inline constexpr std::string_view kRecipeFile = "recipe.json";
inline constexpr std::string_view kArrayFile = "recipes.json";
inline constexpr std::string_view kZipFile = "recipes.zip";

// What the run's report says of the export.
struct ExportSummary {
  std::int64_t recipes = 0;
  std::int64_t without_ingredients = 0;  // no ingredient list found
  std::int64_t unfit = 0;                // layout did not fit: all lines kept as directions
};

class ExportSink {
 public:
  // Opens DIR (created when missing) and creates recipes.json and recipes.zip in it. None when
  // that fails, with the reason in `failure`; a DIR that holds anything fails with ENOTEMPTY
  // before anything in it is touched; a zip library that cannot be loaded fails with ELIBACC
  // before DIR is looked at.
  static std::unique_ptr<ExportSink> Open(const std::string& directory, TextDecoder decoder,
                                          ExportFailure& failure);

  ExportSink(const ExportSink&) = delete;
  ExportSink& operator=(const ExportSink&) = delete;
  ~ExportSink();

  // Writes one recipe in its three forms; false when a write failed (see Failure).
  bool Add(const FinishedRecord& record);
  // Ends the array and the zip and closes every file; false when that failed.
  bool Finish();

  const ExportSummary& Summary() const { return summary_; }
  const ExportFailure& Failure() const { return failure_; }

 private:
  ExportSink(FileDescriptor directory, TextDecoder decoder, const ZipLibrary& zip_library);
  bool Start();
  bool AddZipEntry(const std::string& folder, std::string_view json);
  bool AppendToArray(std::string_view json);
  bool FlushArray();
  bool Fail(int error_number, std::string_view file);
  bool ZipFailed();

  FileDescriptor directory_;
  TextDecoder decoder_;
  const ZipLibrary& zip_library_;
  FolderWriter folders_;  // after directory_, which it writes in
  RecipeNames names_;
  FileDescriptor array_file_;
  std::string array_buffer_;
  FileDescriptor zip_file_;
  archive* zip_ = nullptr;
  std::time_t started_ = 0;
  std::string json_;  // the recipe being written, reused
  ExportSummary summary_;
  ExportFailure failure_;
  bool finished_ = false;
};

}  // namespace recipesort
