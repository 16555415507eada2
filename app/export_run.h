// The run's export with --json DIR: the sink that the conversion pass hands its records to, the
// notes that carry each recipe's origin from the sorting pass to it, and the staging directory
// that becomes DIR only when the run has ended well.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/command_line.h"
#include "app/origin_files.h"
#include "app/staging_directory.h"
#include "common/finished_record.h"
#include "console/console.h"
#include "console/outcome.h"
#include "export/export_sink.h"

namespace recipesort {

class ExportRun final : public RecordSink {
 public:
  // Prepares the export into `options.directory`, whose emptiness and charset the command line
  // was checked for; a failure ends the program through the console's fatal stop.
  ExportRun(Console& console, const ExportOptions& options);
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;
  ~ExportRun() = default;  // without Commit, the staging tree goes with it

  SortedRecipeLog& Log() { return origins_; }
  void Add(const FinishedRecord& record) override;
  void Finish() override;

  // After a run that ended well: renames the export onto DIR and gives the report's line; the
  // errno when the rename failed, or ECANCELED when the export never finished.
  int Commit(std::optional<ExportReport>& report);

 private:
  [[noreturn]] void Fail(const ExportFailure& failure);

  Console& console_;
  std::string directory_;
  StagingDirectory staging_;
  OriginFiles origins_;
  std::unique_ptr<ExportSink> sink_;
  bool finished_ = false;
};

// What an unknown charset, or a DIR that cannot take the export, makes of the command line:
// the usage error's text, or nothing when both are fine.
std::optional<std::string> RefuseExport(const ExportOptions& options);

}  // namespace recipesort
