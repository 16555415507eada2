// The run's export with --json DIR: the sink that the conversion pass hands its records to, the
// notes that carry each recipe's origin from the sorting pass to it, and the staging directory
// that becomes DIR when the run's converted files take their places, in the same commit.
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
#include "platform/pending_outputs.h"

namespace recipesort {

class ExportRun final : public RecordSink, public OutputStep {
 public:
  // Prepares the export into `options.directory`, whose emptiness and charset the command line
  // was checked for; a failure ends the program through the console's fatal stop.
  ExportRun(Console& console, const ExportOptions& options);
  ExportRun(const ExportRun&) = delete;
  ExportRun& operator=(const ExportRun&) = delete;
  ~ExportRun() override;  // without Commit, the staging tree goes with it

  SortedRecipeLog& Log() { return origins_; }
  void Add(const FinishedRecord& record) override;
  // Ends the export and joins it to the run's outputs, to be put in place with them.
  void Finish() override;

  // With the run's outputs: renames the export onto DIR and notes the report's line.
  std::optional<CommitFailure> Commit() override;
  // Removes the staging tree.
  void Abandon() noexcept override;

 private:
  [[noreturn]] void Fail(const ExportFailure& failure);

  Console& console_;
  std::string directory_;
  StagingDirectory staging_;
  OriginFiles origins_;
  std::unique_ptr<ExportSink> sink_;
};

// What an unknown charset, a DIR that cannot take the export, or a zip library that cannot be
// loaded makes of the command line: the lines for standard error (a usage error's with the
// pointer to --help), or nothing when all is fine. Only --json loads the zip library.
std::optional<std::string> RefuseExport(const ExportOptions& options);

}  // namespace recipesort
