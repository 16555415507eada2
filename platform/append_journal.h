// The journal of a file appended to in place: before the run's first byte reaches the file, a
// small file beside it records how long the file was and the bytes that the append replaces
// (from its SUB on), and is made durable. A run that ends early puts those bytes back at once;
// a run killed before it could finds the journal and puts them back first. Removing the journal
// after the file is synced commits the run's bytes.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace recipesort {

// The journal's own name: hidden, beside the file it guards.
std::string JournalNameFor(std::string_view name);

// What a journal records: the file's length before the run, and where the run's bytes begin
// (its SUB, or its end) with the bytes from there to that length, which the run replaces.
struct AppendStart {
  off_t length = 0;
  off_t from = 0;
  std::string replaced;  // length - from bytes, at most the SUB rule's look-back
};

// The journal's bytes for `start`, and `start` read back from them: none when they are not a
// whole journal (cut short while it was written, before anything of the file changed).
std::string JournalText(const AppendStart& start);
std::optional<AppendStart> ParseJournal(std::string_view text);

// What a roll-back did to the file: the bytes it took away (a run's bytes, or none).
struct RollBack {
  bool rolled_back = false;  // a whole journal was found and the file put back
  off_t bytes_removed = 0;
  bool journal_done = false;  // the journal has nothing left to do: put back, or no file
};

class AppendJournal {
 public:
  AppendJournal(FileSystem& system, std::string name);

  const std::string& FileName() const { return name_; }
  // True once the journal is on disk: the file may change.
  bool Begun() const { return begun_; }
  // Writes the journal for `start` and syncs it and its directory; 0 or the errno.
  int Begin(const AppendStart& start);
  // Syncs the file and removes the journal; 0 or the errno (the journal then stays, and the next
  // run rolls the file back).
  int Commit();
  // Puts the file back as the journal recorded it, syncs it and removes the journal. Quiet: it
  // runs on the way out, where nothing more can be reported.
  void RollBackNow();

  // Rolls `name` back when a journal of an earlier run is beside it, and removes the journal.
  // A journal that is not whole is removed: the file had not changed yet.
  static RollBack RecoverFile(FileSystem& system, std::string_view name);

 private:
  FileSystem& system_;
  std::string name_;
  std::string journal_name_;
  AppendStart start_;
  bool begun_ = false;
};

}  // namespace recipesort
