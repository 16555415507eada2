// The notes of the sorting pass on where each sorted recipe came from, kept for the conversion
// pass in one unnamed temporary file per sorted file in the current directory, beside the sorted
// files: no name ever appears, and the system removes them however the run ends. A note is two
// numbers, written and read back through a small buffer, so memory stays the same however many
// recipes a run sorts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "common/finished_record.h"
#include "console/console.h"

namespace recipesort {

class OriginFiles final : public SortedRecipeLog {
 public:
  // Creates the files; a failure ends the program through the console's fatal stop.
  explicit OriginFiles(Console& console);
  OriginFiles(const OriginFiles&) = delete;
  OriginFiles& operator=(const OriginFiles&) = delete;
  ~OriginFiles();

  void NoteSorted(SortedFile file, std::int64_t header_line, std::size_t line_count) override;
  std::optional<SortedRecipeNote> NextSorted(SortedFile file) override;

 private:
  static constexpr std::size_t kNotesPerBuffer = 512;
  struct NoteFile {
    int fd = -1;
    bool reading = false;
    std::int64_t lines_noted = 0;  // the sorted file's lines noted so far
    std::size_t used = 0;          // notes in the buffer
    std::size_t next = 0;          // reading: the next note of the buffer to give
    std::array<SortedRecipeNote, kNotesPerBuffer> buffer{};
  };

  void WriteOut(NoteFile& notes);
  [[noreturn]] void Fail(int error_number);

  Console& console_;
  std::array<NoteFile, kSortBins.size()> files_;
};

}  // namespace recipesort
