// The run's outputs until their pass ends: new files renamed into place, names removed, further
// steps, and the journal of the file appended to in place, committed or abandoned together.
#include "platform/pending_outputs.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>

#include "platform/names.h"

namespace recipesort {
namespace {

constexpr std::string_view kNewFilePrefix = ".recipesort-new.";

}  // namespace

// The prefix goes between the directory part and the entry: "out/a.txt" becomes
// "out/.recipesort-new.a.txt", and "a.txt" becomes ".recipesort-new.a.txt". Staying in the same
// directory lets the commit be a plain rename.
std::string NewFileNameFor(std::string_view name) {
  const std::string_view entry = EntryPart(name);
  std::string new_name(name.substr(0, name.size() - entry.size()));
  return new_name.append(kNewFilePrefix).append(entry);
}

PendingOutputs::Output* PendingOutputs::Find(std::string_view name) {
  const auto found = std::find_if(outputs_.begin(), outputs_.end(),
                                  [&](const Output& output) { return output.name == name; });
  return found == outputs_.end() ? nullptr : &*found;
}

// A name registered by Remove keeps its place in the order, but its entry now holds a new file and
// so is replaced. The string returned lives in outputs_: registering another name or committing
// can move or destroy it, so copy it if it must last.
const std::string& PendingOutputs::Replace(std::string_view name, bool durable) {
  Output* output = Find(name);
  if (output == nullptr) output = &outputs_.emplace_back(Output{std::string(name), {}, false});
  if (!output->new_name.empty()) system_.Unlink(output->new_name);
  output->new_name = NewFileNameFor(name);
  output->durable = durable;
  return output->new_name;
}

// An entry that is only to be removed has an empty new_name and counts as none. The pointer lasts
// no longer than the entry's place in outputs_.
const std::string* PendingOutputs::NewFileOf(std::string_view name) const {
  for (const Output& output : outputs_) {
    if (output.name == name && !output.new_name.empty()) return &output.new_name;
  }
  return nullptr;
}

void PendingOutputs::Remove(std::string_view name) {
  // An entry already there stays as it is, so a name due to be replaced is still replaced.
  if (Find(name) == nullptr) outputs_.push_back(Output{std::string(name), {}, false});
}

AppendJournal& PendingOutputs::JournalFor(std::string_view name) {
  for (const std::unique_ptr<AppendJournal>& journal : journals_) {
    if (journal->FileName() == name) return *journal;
  }
  // Each journal has its own allocation, so the reference stays good while the vector grows, until
  // CommitAll or Abandon clears it.
  return *journals_.emplace_back(std::make_unique<AppendJournal>(system_, std::string(name)));
}

void PendingOutputs::Add(OutputStep& step) {
  if (std::find(steps_.begin(), steps_.end(), &step) == steps_.end()) steps_.push_back(&step);
}

void PendingOutputs::Forget(const OutputStep& step) {
  std::erase(steps_, &step);
}

std::optional<CommitFailure> PendingOutputs::CommitOne(const Output& output) {
  if (output.new_name.empty()) {
    // A name that is already gone is as good as removed.
    if (system_.Unlink(output.name) != 0 && errno != ENOENT)
      return CommitFailure{errno, output.name};
    return std::nullopt;
  }
  if (output.durable) {
    const int descriptor = system_.Open(output.new_name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC, 0);
    if (descriptor < 0) return CommitFailure{errno, output.name};
    const int synced = system_.Sync(descriptor);
    // Kept before Close, which may change errno.
    const int error = errno;
    system_.Close(descriptor);
    if (synced != 0) return CommitFailure{error, output.name};
  }
  if (system_.Rename(output.new_name, output.name) != 0) return CommitFailure{errno, output.name};
  return std::nullopt;
}

// The order is that of registration, not of `names`: with a, b and c registered, {c, a} commits a,
// then c, and leaves b. Names not registered are passed over.
std::optional<CommitFailure> PendingOutputs::Commit(std::span<const std::string_view> names) {
  const auto named = [&](const Output& output) {
    return std::find(names.begin(), names.end(), output.name) != names.end();
  };
  for (auto output = outputs_.begin(); output != outputs_.end();) {
    if (!named(*output)) {
      ++output;
      continue;
    }
    // The failed entry and those after it stay registered, so Abandon still removes their new
    // files; those renamed before it stay in place.
    if (std::optional<CommitFailure> failure = CommitOne(*output)) return failure;
    output = outputs_.erase(output);
  }
  return std::nullopt;
}

std::optional<CommitFailure> PendingOutputs::CommitAll() {
  while (!outputs_.empty()) {
    if (std::optional<CommitFailure> failure = CommitOne(outputs_.front())) return failure;
    // Erased only once committed, so that an Abandon after a later failure does not touch it.
    outputs_.erase(outputs_.begin());
  }
  while (!steps_.empty()) {
    if (std::optional<CommitFailure> failure = steps_.front()->Commit()) return failure;
    steps_.erase(steps_.begin());
  }
  for (const std::unique_ptr<AppendJournal>& journal : journals_) {
    if (const int error = journal->Commit(); error != 0)
      return CommitFailure{error, journal->FileName()};
  }
  journals_.clear();
  return std::nullopt;
}

void PendingOutputs::Abandon() {
  for (const Output& output : outputs_) {
    if (!output.new_name.empty()) system_.Unlink(output.new_name);
  }
  // With the lists emptied, a second call, such as the destructor's, finds nothing to do.
  outputs_.clear();
  for (OutputStep* const step : steps_) step->Abandon();
  steps_.clear();
  for (const std::unique_ptr<AppendJournal>& journal : journals_) journal->RollBackNow();
  journals_.clear();
}

}  // namespace recipesort
