// The reading state of a file open on a channel, and the read of the usual line straight out of
// its buffer. Inline, because the sorter and the converters read every line through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/line_ends.h"
#include "platform/line_scan.h"

namespace recipesort {

// A line read as a view, or none when nothing was left to read. None is the null view (no line
// read is one), so that every read of the passes hands back a view and no flag beside it:
// std::optional of a view instead costs 5% more instructions on the 1M-line capture and 3.5% on
// the 50 MB archive (callgrind).
class LineOrEnd {
 public:
  LineOrEnd() = default;  // none
  // `line` must not be a view of nothing (a null pointer): every line read points somewhere.
  LineOrEnd(std::string_view line) : line_(line) {}  // NOLINT(google-explicit-constructor)

  explicit operator bool() const { return line_.data() != nullptr; }
  // The line; there must be one.
  std::string_view operator*() const { return line_; }
  const std::string_view* operator->() const { return &line_; }

 private:
  std::string_view line_;
};

// The reading state of a file: input[begin, end) holds bytes read from the system and not yet
// taken, and a NUL and kScanPadding more bytes follow them.
struct ReadWindow {
  std::unique_ptr<char[]> input;
  std::size_t capacity = 0;  // bytes a read may put in `input`
  std::size_t begin = 0;
  std::size_t end = 0;
  // Set at the physical end or at the SUB that ends the content; from then on nothing more is
  // read.
  bool exhausted = false;
  // Where the file's lines end, and the line-end bytes taken so far.
  LineEndRule line_ends;
  // The SUB bytes of a capture passed over because more than blanks and line ends follow them.
  std::int64_t subs_passed_over = 0;
  // Where in the file a look-ahead after a SUB found a byte that no SUB that ends the content
  // has after it, plus 1; 0 for none yet. A SUB before it is passed over without looking again.
  std::uint64_t text_ahead_end = 0;
  // A pipe cannot be read twice: the bytes that the look-ahead after a SUB read from it wait here
  // for the buffer, and `held_end` says whether the pipe's end came after them.
  std::string held;
  bool held_end = false;
};

// True when a byte that is not SUB waits in the buffer, so that AtEndOfFile is false.
inline bool HasByteAhead(const ReadWindow& window) {
  return !window.exhausted && window.begin < window.end &&
         window.input[window.begin] != line_scan::kSub;
}

// The usual line: its bytes and its line end lie in the buffer, with at least one byte after
// them, and nothing before the line end needs more than the buffer holds. It is taken as a view
// into the buffer; the byte left over keeps an end test that follows from refilling the buffer
// under the view. None, with nothing taken, for every other line and for no window.
inline LineOrEnd TakeUsualLine(ReadWindow* window) {
  if (window == nullptr || window->exhausted) return {};
  const char* const buffer = window->input.get();
  const char* const end = buffer + window->end;
  const char* const first = buffer + window->begin;
  const char* const stop = line_scan::FindSpecialByte(first);
  const LineBreak line_break = window->line_ends.At(*stop);
  if (line_break.effect != LineBreak::Effect::kEndsLine) return {};
  // A byte that ends a line lies before `end`, and the NUL after the bytes read follows it at the
  // latest, so stop[1] can be read.
  const bool companion_follows = stop[1] == line_break.companion;
  const char* const next_line = stop + (companion_follows ? 2 : 1);
  if (next_line >= end) return {};
  window->line_ends.Take(*stop);
  if (companion_follows) window->line_ends.TakeCompanion(static_cast<char>(line_break.companion));
  window->begin = static_cast<std::size_t>(next_line - buffer);
  return std::string_view(first, static_cast<std::size_t>(stop - first));
}

}  // namespace recipesort
