// The run's outputs until their pass ends. Each output is written as a new file beside its name
// and renamed into place when it is committed, so that until then the file of that name (and
// every other name of it: a hard link, a backup made with cp -al) keeps what it held; an output
// to be removed is removed then too. The file appended to in place is guarded by its journal.
// Further outputs (the export's directory) join them as steps. Abandoning removes the new files,
// abandons the steps and rolls the journal back.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/append_journal.h"
#include "platform/file_system.h"

namespace recipesort {

// The new file that replaces `name` when it is committed: hidden, in the same directory.
std::string NewFileNameFor(std::string_view name);

// A step of a commit that failed: its errno and the file it concerns.
struct CommitFailure {
  int error_number = 0;
  std::string file;
};

// An output that is not one of the channel table's files (a directory the run fills beside it,
// say), put in place with them or taken away with them.
class OutputStep {
 public:
  OutputStep() = default;
  OutputStep(const OutputStep&) = delete;
  OutputStep& operator=(const OutputStep&) = delete;
  virtual ~OutputStep() = default;

  // Puts the output in place; what failed, or nothing.
  virtual std::optional<CommitFailure> Commit() = 0;
  // Takes the output away. Quiet.
  virtual void Abandon() noexcept = 0;
};

class PendingOutputs {
 public:
  explicit PendingOutputs(FileSystem& system) : system_(system) {}
  PendingOutputs(const PendingOutputs&) = delete;
  PendingOutputs& operator=(const PendingOutputs&) = delete;
  ~PendingOutputs() { Abandon(); }

  // Registers `name` to be replaced by a new file and gives that file's name; a new file this run
  // made for it before is removed, and the name is used again. `durable`: the new file holds
  // bytes from before the run (a copy), and is synced before its rename.
  const std::string& Replace(std::string_view name, bool durable);
  // The new file of this run that is to replace `name`, or none.
  const std::string* NewFileOf(std::string_view name) const;
  // Registers `name` to be removed when committed, unless it is replaced after all.
  void Remove(std::string_view name);
  // The journal of `name`, appended to in place; made on the first call for the name.
  AppendJournal& JournalFor(std::string_view name);
  // Registers `step` to be committed after the new files and before the journals, or abandoned
  // with them; `step` must stay until then or until it is forgotten.
  void Add(OutputStep& step);
  void Forget(const OutputStep& step);

  // Renames the new files of `names` into place (and removes those to be removed), in the order
  // they were registered. The files must be closed.
  std::optional<CommitFailure> Commit(std::span<const std::string_view> names);
  // Commits every output, then every step, then every journal: the file appended to is synced,
  // and the journal's removal is the last step, so that a run stopped before it is rolled back
  // as a whole.
  std::optional<CommitFailure> CommitAll();
  // Removes every new file, abandons every step and rolls every journal back. Quiet, and safe to
  // repeat.
  void Abandon();

 private:
  struct Output {
    std::string name;
    std::string new_name;  // empty: `name` is to be removed
    bool durable = false;
  };
  Output* Find(std::string_view name);
  std::optional<CommitFailure> CommitOne(const Output& output);

  FileSystem& system_;
  std::vector<Output> outputs_;
  std::vector<OutputStep*> steps_;
  std::vector<std::unique_ptr<AppendJournal>> journals_;
};

}  // namespace recipesort
