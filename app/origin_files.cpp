// The notes of the sorting pass, in unnamed temporary files.
#include "app/origin_files.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/failure.h"
#include "platform/unnamed_file.h"
#include "platform/write_all.h"

namespace recipesort {
namespace {

// Keeps one queue of notes per sorted file, written first and then read back in the same order.
// NoteSorted fills a buffer that WriteOut empties into the file; the first NextSorted for a file
// writes out the rest, rewinds, and from then on refills the same buffer. All notes for a file
// must therefore come before its first NextSorted.
constexpr std::string_view kFilesDirectory = ".";

}  // namespace

OriginFiles::OriginFiles(Console& console) : console_(console) {
  for (NoteFile& notes : files_) {
    notes.fd = CreateUnnamedFile(kFilesDirectory);
    if (notes.fd < 0) Fail(errno);
  }
}

OriginFiles::~OriginFiles() {
  for (const NoteFile& notes : files_) {
    if (notes.fd >= 0) close(notes.fd);
  }
}

void OriginFiles::Fail(int error_number) {
  console_.Files().Stop(FailureFromErrno(error_number),
                        FailureCause{error_number, std::string(kFilesDirectory)});
}

void OriginFiles::WriteOut(NoteFile& notes) {
  const std::string_view bytes(reinterpret_cast<const char*>(notes.buffer.data()),
                               notes.used * sizeof(SortedRecipeNote));
  if (const int error_number = WriteAll(notes.fd, bytes)) Fail(error_number);
  notes.used = 0;
}

void OriginFiles::NoteSorted(SortedFile file, std::int64_t header_line, std::int64_t capture,
                             std::size_t line_count) {
  NoteFile& notes = files_[static_cast<std::size_t>(file)];
  // A full buffer is written only when another note needs room: with 512 slots, at the 513th note.
  if (notes.used == notes.buffer.size()) WriteOut(notes);
  // The note takes the line count from before this recipe: recipes of 10 and 7 lines start at 0
  // and 10.
  notes.buffer[notes.used++] = SortedRecipeNote{notes.lines_noted, header_line, capture};
  notes.lines_noted += static_cast<std::int64_t>(line_count);
}

std::optional<SortedRecipeNote> OriginFiles::NextSorted(SortedFile file) {
  NoteFile& notes = files_[static_cast<std::size_t>(file)];
  if (!notes.reading) {
    // This also sets used to 0, equal to next, so the check below goes on to read the file.
    WriteOut(notes);
    if (lseek(notes.fd, 0, SEEK_SET) < 0) Fail(errno);
    notes.reading = true;
  }
  if (notes.next == notes.used) {
    ssize_t got = 0;
    do {
      got = read(notes.fd, notes.buffer.data(), sizeof notes.buffer);
    } while (got < 0 && errno == EINTR);
    if (got < 0) Fail(errno);
    // The notes were written whole, so a read gives whole notes but at the file's end.
    notes.used = static_cast<std::size_t>(got) / sizeof(SortedRecipeNote);
    notes.next = 0;
    // Both counters are 0 here, so a further call reads again at the end and gives nothing again.
    if (notes.used == 0) return std::nullopt;
  }
  return notes.buffer[notes.next++];
}

}  // namespace recipesort
