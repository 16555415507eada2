// The run's export with --json DIR.
#include "app/export_run.h"

#include <cerrno>
#include <utility>

#include "export/text_decoder.h"
#include "export/zip_library.h"
#include "platform/failure.h"

namespace recipesort {
namespace {

// Builds the export in a staging tree and moves it onto DIR as a step of the run's outputs.
// RefuseExport tests the options; the constructor creates the tree, opens the decoder and then the
// sink that uses both. Records pass through Add, Finish ends the sink and joins the outputs, and
// Commit renames the tree. Commit returns its failure, while the earlier steps stop the run.
std::string_view CharsetOf(const ExportOptions& options) {
  return options.charset ? std::string_view(*options.charset) : kDefaultCharset;
}

}  // namespace

ExportRun::ExportRun(Console& console, const ExportOptions& options)
    : console_(console), directory_(options.directory.value_or("")), origins_(console) {
  if (const int error_number = staging_.Create(directory_)) {
    console_.Files().Stop(FailureFromErrno(error_number), FailureCause{error_number, directory_});
  }
  std::optional<TextDecoder> decoder = TextDecoder::Open(CharsetOf(options));
  // An unopened decoder has no file to blame, so the empty name makes Fail report DIR itself.
  if (!decoder) Fail({EINVAL, ""});
  ExportFailure failure;
  sink_ = ExportSink::Open(staging_.Path(), std::move(*decoder), failure);
  if (!sink_) Fail(failure);
}

// The failure's file is named as it will stand in DIR, not in the hidden staging tree.
void ExportRun::Fail(const ExportFailure& failure) {
  // With DIR "out", a failure in "recipes.json" is reported as "out/recipes.json".
  const std::string file = failure.file.empty() ? directory_ : directory_ + "/" + failure.file;
  console_.Files().Stop(FailureFromErrno(failure.error_number),
                        FailureCause{failure.error_number, file});
}

void ExportRun::Add(const FinishedRecord& record) {
  if (!sink_->Add(record)) Fail(sink_->Failure());
}

// Leaves the outputs before the members go, so that they hold no reference to a destroyed step.
ExportRun::~ExportRun() {
  console_.Files().ForgetOutputStep(*this);
}

void ExportRun::Finish() {
  // Fail does not return, so an export that could not be ended never joins the outputs.
  if (!sink_->Finish()) Fail(sink_->Failure());
  console_.Files().JoinOutputs(*this);
}

std::optional<CommitFailure> ExportRun::Commit() {
  if (const int error_number = staging_.Commit()) return CommitFailure{error_number, directory_};
  const ExportSummary& summary = sink_->Summary();
  console_.Outcome().exported =
      ExportReport{directory_, summary.recipes, summary.without_ingredients};
  return std::nullopt;
}

void ExportRun::Abandon() noexcept {
  staging_.Remove();
}

std::optional<std::string> RefuseExport(const ExportOptions& options) {
  // The charset is tested even when no directory asks for an export.
  if (options.charset && !TextDecoder::Open(*options.charset)) {
    return UsageText(UsageErrorText(UsageError::kUnknownCharset, *options.charset));
  }
  if (!options.directory) return std::nullopt;
  if (CheckExportDirectory(*options.directory) != 0) {
    return UsageText(UsageErrorText(UsageError::kDirectoryNotEmpty, *options.directory));
  }
  std::string unloaded;
  if (LoadZipLibrary(unloaded) == nullptr) return ZipLibraryMissingText(unloaded);
  return std::nullopt;
}

}  // namespace recipesort
