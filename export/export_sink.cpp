// The export of a run into DIR, one recipe at a time.
#include "export/export_sink.h"

#include <cerrno>

#include "export/exported_recipe.h"
#include "export/recipe_json.h"

namespace recipesort {
namespace {

// recipes.json goes out when this much of it is waiting.
constexpr std::size_t kArrayBufferBytes = std::size_t{64} * 1024;
// An export of two recipes reads "[\n", the first, ",\n", the second, "\n]\n". The newline that
// ends the last recipe's text belongs to kArrayEnd, so Finish can leave it off when there was no
// recipe.
constexpr std::string_view kArrayStart = "[\n";
constexpr std::string_view kArraySeparator = ",\n";
constexpr std::string_view kArrayEnd = "\n]\n";
constexpr mode_t kEntryMode = 0644;
// libarchive writes the zip out in blocks of this size.
constexpr int kZipBlockBytes = 64 * 1024;

}  // namespace

std::unique_ptr<ExportSink> ExportSink::Open(const std::string& directory, TextDecoder decoder,
                                             ExportFailure& failure) {
  std::string unloaded;
  const ZipLibrary* const zip_library = LoadZipLibrary(unloaded);
  if (zip_library == nullptr) {
    failure = {ELIBACC, std::string(kZipFile)};
    return nullptr;
  }
  FileDescriptor descriptor = OpenEmptyDirectory(directory, failure);
  if (!descriptor.IsOpen()) return nullptr;
  // The constructor is private, so std::make_unique could not call it.
  std::unique_ptr<ExportSink> sink(
      new ExportSink(std::move(descriptor), std::move(decoder), *zip_library));
  // Start records its failure in the sink itself. It is copied out here because the sink is
  // destroyed on return.
  if (!sink->Start()) {
    failure = sink->failure_;
    return nullptr;
  }
  return sink;
}

// directory_ is declared before folders_, so its descriptor is already set when folders_ takes it.
// Destruction runs the other way round: the writer's thread is joined before the directory closes.
// Keep that order of members.
ExportSink::ExportSink(FileDescriptor directory, TextDecoder decoder, const ZipLibrary& zip_library)
    : directory_(std::move(directory)),
      decoder_(std::move(decoder)),
      zip_library_(zip_library),
      folders_(directory_.Get()) {
  // Both files lie in DIR beside the recipe folders, so their names are set aside before the first
  // recipe claims one.
  names_.Reserve(kArrayFile);
  names_.Reserve(kZipFile);
}

// Freeing an archive that is still open also closes it, which may write to its descriptor.
// zip_file_ is still open then, since members are destroyed only after this body.
ExportSink::~ExportSink() {
  if (zip_ != nullptr) zip_library_.write_free(zip_);
}

// Keeps the first failure and drops later ones. It returns false so that a caller can record and
// return in one statement.
bool ExportSink::Fail(int error_number, std::string_view file) {
  if (failure_.error_number == 0) failure_ = {error_number, std::string(file)};
  return false;
}

// EIO stands in when the library gives no errno: Add and Finish read an error number of 0 as "no
// failure".
bool ExportSink::ZipFailed() {
  const int error_number = zip_library_.error_number(zip_);
  return Fail(error_number != 0 ? error_number : EIO, kZipFile);
}

bool ExportSink::Start() {
  started_ = std::time(nullptr);
  array_file_ = CreateFile(directory_.Get(), std::string(kArrayFile), failure_);
  if (!array_file_.IsOpen()) return false;
  zip_file_ = CreateFile(directory_.Get(), std::string(kZipFile), failure_);
  if (!zip_file_.IsOpen()) return false;
  // A flush comes once the buffer holds 64 KiB, so it can run past that by one recipe. Reserving
  // 96 KiB leaves room for a last recipe of up to 32 KiB without growing.
  array_buffer_.reserve(kArrayBufferBytes + kArrayBufferBytes / 2);
  array_buffer_ += kArrayStart;
  // The order matters to libarchive: the "zip:" options apply to a format already set, and the
  // block size and options must be in place before the archive is opened on the descriptor.
  zip_ = zip_library_.write_new();
  if (zip_ == nullptr) return Fail(ENOMEM, kZipFile);
  // Names in UTF-8 whatever the locale, flagged as such in the zip.
  if (zip_library_.write_set_format_zip(zip_) != ARCHIVE_OK ||
      zip_library_.write_set_options(zip_, "zip:hdrcharset=UTF-8,zip:compression=store") !=
          ARCHIVE_OK ||
      zip_library_.write_set_bytes_per_block(zip_, kZipBlockBytes) != ARCHIVE_OK ||
      zip_library_.write_open_fd(zip_, zip_file_.Get()) != ARCHIVE_OK) {
    return ZipFailed();
  }
  return true;
}

// The recipe is counted before anything is written, so the summary includes one whose write then
// fails, and AppendToArray can tell the first recipe by a count of 1.
bool ExportSink::Add(const FinishedRecord& record) {
  if (failure_.error_number != 0 || finished_) return false;
  const ExportedRecipe exported = PrepareRecipe(record, decoder_, names_);
  ++summary_.recipes;
  if (exported.recipe.ingredients.empty()) ++summary_.without_ingredients;
  if (!exported.recipe.layout_fits) ++summary_.unfit;

  json_.clear();
  if (!AppendRecipeJson(exported, RecipeForm::kFolder, json_)) return Fail(EILSEQ, kRecipeFile);
  json_ += '\n';
  // The zip entry and the folder get the same bytes. Write takes its strings by value, so json_
  // can be cleared for the array form while the thread still holds its copy.
  if (!AddZipEntry(exported.name.folder, json_)) return false;
  // A false here may concern an earlier recipe, since the thread runs behind; its failure names
  // the file.
  if (!folders_.Write(exported.name.folder, json_)) {
    failure_ = folders_.Failure();
    return false;
  }
  json_.clear();
  if (!AppendRecipeJson(exported, RecipeForm::kArray, json_)) return Fail(EILSEQ, kArrayFile);
  return AppendToArray(json_);
}

bool ExportSink::AddZipEntry(const std::string& folder, std::string_view json) {
  const std::string path = folder + "/" + std::string(kRecipeFile);
  archive_entry* const entry = zip_library_.entry_new();
  if (entry == nullptr) return Fail(ENOMEM, kZipFile);
  zip_library_.entry_set_pathname_utf8(entry, path.c_str());
  zip_library_.entry_set_filetype(entry, AE_IFREG);
  zip_library_.entry_set_perm(entry, kEntryMode);
  // The size goes into the entry before its header is written, and the data written must match it
  // exactly.
  zip_library_.entry_set_size(entry, static_cast<la_int64_t>(json.size()));
  zip_library_.entry_set_mtime(entry, started_, 0);
  const bool written = zip_library_.write_header(zip_, entry) == ARCHIVE_OK &&
                       zip_library_.write_data(zip_, json.data(), json.size()) ==
                           static_cast<la_ssize_t>(json.size());
  // The entry can go before ZipFailed runs, because the error is read from zip_ and not from the
  // entry.
  zip_library_.entry_free(entry);
  return written || ZipFailed();
}

bool ExportSink::AppendToArray(std::string_view json) {
  if (summary_.recipes > 1) array_buffer_ += kArraySeparator;
  array_buffer_ += json;
  return array_buffer_.size() < kArrayBufferBytes || FlushArray();
}

bool ExportSink::FlushArray() {
  const int error_number = WriteAll(array_file_.Get(), array_buffer_);
  // Clearing keeps the reserved capacity for the next 64 KiB.
  array_buffer_.clear();
  return error_number == 0 || Fail(error_number, kArrayFile);
}

// Works once: a second call gives false even after a success. The folder thread is joined first,
// so a late folder failure is reported before the array and zip are completed.
bool ExportSink::Finish() {
  if (failure_.error_number != 0 || finished_) return false;
  finished_ = true;
  if (!folders_.Finish()) {
    failure_ = folders_.Failure();
    return false;
  }
  // With no recipes the leading newline is dropped, and the file is "[\n]\n", an empty array.
  array_buffer_ += summary_.recipes > 0 ? kArrayEnd : kArrayEnd.substr(1);
  if (!FlushArray()) return false;
  if (const int error_number = array_file_.Close()) return Fail(error_number, kArrayFile);
  // Closing the archive writes the zip's central directory, so it has to come before the
  // descriptor is closed.
  if (zip_library_.write_close(zip_) != ARCHIVE_OK) return ZipFailed();
  if (const int error_number = zip_file_.Close()) return Fail(error_number, kZipFile);
  return true;
}

}  // namespace recipesort
