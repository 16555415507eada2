// Properties of the line reader: the buffered reader gives the same lines, the same stops and the
// same record of CR and LF bytes read as the byte-at-a-time model, whatever the read buffer's
// size, and its lines joined again give back the input less the bytes that the rules drop; by
// the CR rule and as the capture is read, where every LF that follows no CR ends a line and only
// a SUB with nothing but blanks and line ends after it ends the content.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/channels.h"
#include "platform/failure.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/in_memory_files.h"
#include "tests/fuzz/properties.h"
#include "tests/fuzz/reference_lines.h"

namespace recipesort::fuzz {
namespace {

constexpr Channel kChannel = 1;
constexpr std::string_view kFileName = "LINES.TXT";
constexpr std::size_t kLargeBuffer = 64 * 1024;
constexpr char kSub = '\x1a';

struct ReadResult {
  // Views into `text`, which holds every line's bytes in turn: the lines of an input are no longer
  // than the input together, so one allocation holds them all.
  std::vector<std::string_view> lines;
  std::vector<LineEndsTaken> line_ends_taken;  // after each line, by LineEndBytesRead
  std::optional<Failure> stop;                 // what stopped the read loop, if anything
  std::optional<Failure> stop_after;           // what a read after the end test turned true gave
  bool end_test_steady = true;                 // asking the end test twice gave the same answer
  LoneLineFeeds lone = LoneLineFeeds::kNone;   // LoneLineFeedEnds after the last line
  std::int64_t subs_passed_over = 0;           // SubsPassedOver after the last line
  bool more_bytes_than_input = false;          // the lines would not fit; the rest not kept
  std::unique_ptr<char[]> text;
  friend bool operator==(const ReadResult& one, const ReadResult& other) {
    return one.lines == other.lines && one.line_ends_taken == other.line_ends_taken &&
           one.stop == other.stop && one.stop_after == other.stop_after &&
           one.end_test_steady == other.end_test_steady && one.lone == other.lone &&
           one.subs_passed_over == other.subs_passed_over &&
           one.more_bytes_than_input == other.more_bytes_than_input;
  }
};

// The read buffer's size from the first byte: 1 to 16 bytes, or 64 KiB.
std::size_t BufferSizeFor(std::string_view input) {
  if (input.empty()) return kLargeBuffer;
  const std::size_t choice = static_cast<unsigned char>(input[0]) % 17;
  return choice == 16 ? kLargeBuffer : choice + 1;
}

// The first line unconditionally, then one more while the end test is false; then one read too
// many, which must stop.
ReadResult ReadAsThePassesDo(std::string_view input, InMemoryFiles& system, std::size_t buffer_size,
                             bool ask_twice, LineEnds line_ends) {
  StopRecorder ending;
  ChannelTable files(ending, buffer_size, kDefaultWriteBufferSize, system);
  ReadResult result;
  result.text = std::make_unique_for_overwrite<char[]>(input.size() + 1);
  char* out = result.text.get();
  const char* const text_end = out + input.size();
  try {
    files.OpenForReading(kChannel, kFileName, line_ends);
    std::string line;
    const auto record = [&] {
      // More bytes than the input holds: no model gives that, so the results differ.
      if (line.size() > static_cast<std::size_t>(text_end - out)) {
        result.more_bytes_than_input = true;
        return;
      }
      std::memcpy(out, line.data(), line.size());
      result.lines.emplace_back(out, line.size());
      out += line.size();
      const LineEndBytesMet met = files.LineEndBytesRead(kChannel);
      result.line_ends_taken.push_back(LineEndsTaken{met.carriage_return, met.line_feed});
    };
    files.ReadLine(kChannel, line);
    record();
    for (;;) {
      const bool at_end = files.AtEndOfFile(kChannel);
      if (ask_twice && files.AtEndOfFile(kChannel) != at_end) result.end_test_steady = false;
      if (at_end) break;
      files.ReadLine(kChannel, line);
      record();
    }
    result.lone = files.LoneLineFeedEnds(kChannel);
    result.subs_passed_over = files.SubsPassedOver(kChannel);
  } catch (const Stopped& stopped) {
    result.stop = stopped.failure;
    return result;
  }
  try {
    files.ReadLine(kChannel);
  } catch (const Stopped& stopped) {
    result.stop_after = stopped.failure;
  }
  return result;
}

ReadResult ReadByModel(std::string_view bytes, LineEnds line_ends) {
  ReferenceLines model = ReadLinesByRules(bytes, line_ends == LineEnds::kCapture);
  ReadResult result;
  if (model.lone_line_feed)
    result.lone = model.took_cr ? LoneLineFeeds::kSome : LoneLineFeeds::kEvery;
  result.subs_passed_over = static_cast<std::int64_t>(model.subs_dropped);
  result.lines = std::move(model.lines);
  result.line_ends_taken = std::move(model.line_ends_taken);
  result.text = std::move(model.text);
  if (model.past_end) {
    result.stop = Failure::kInputPastEndOfFile;
  } else {
    result.stop_after = Failure::kInputPastEndOfFile;
  }
  return result;
}

std::string Describe(const ReadResult& result) {
  std::string text = std::to_string(result.lines.size()) + " lines";
  for (std::size_t index = 0; index < result.lines.size() && index < 8; ++index) {
    text += "\n  [" + std::to_string(index) + "] \"" + Printable(result.lines[index]) + "\"";
    if (index < result.line_ends_taken.size()) {
      const LineEndsTaken& taken = result.line_ends_taken[index];
      text += taken.carriage_return ? " CR read" : "";
      text += taken.line_feed ? " LF read" : "";
    }
  }
  if (result.stop) text += "\n  stopped: " + std::string(FailureMessage(*result.stop));
  text += "\n  after the end: ";
  text += result.stop_after ? std::string(FailureMessage(*result.stop_after)) : "no stop";
  if (!result.end_test_steady) text += "\n  the end test changed its answer";
  if (result.lone == LoneLineFeeds::kSome) text += "\n  some lines end at LF alone";
  if (result.lone == LoneLineFeeds::kEvery) text += "\n  every line ends at LF alone";
  if (result.subs_passed_over > 0)
    text += "\n  " + std::to_string(result.subs_passed_over) + " SUB passed over";
  if (result.more_bytes_than_input) text += "\n  more bytes in lines than in the input";
  return text;
}

// A CR stands in a line only right after an LF; NUL and SUB never do; in a capture, where LF
// ends lines, no LF (and so no CR) does either.
std::string CheckLineBytes(const std::vector<std::string_view>& lines, bool capture) {
  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::string_view line = lines[index];
    for (std::size_t at = 0; at < line.size(); ++at) {
      const bool stray_cr = line[at] == '\r' && (at == 0 || line[at - 1] != '\n');
      const bool kept_lf = capture && line[at] == '\n';
      if (stray_cr || kept_lf || line[at] == '\0' || line[at] == kSub) {
        return "line " + std::to_string(index) + " holds a byte the rules never keep: \"" +
               Printable(line) + "\"";
      }
    }
  }
  return {};
}

// Where the content of `input` ends: at its first SUB by the CR rule; in a capture, at the first
// SUB with only SUB, CR, LF, blank and NUL after it.
std::size_t ContentEnd(std::string_view input, bool capture) {
  if (!capture) return std::min(input.find(kSub), input.size());
  std::size_t end = input.size();
  for (std::size_t at = input.size(); at-- > 0;) {
    if (input[at] == kSub) end = at;
    if (input[at] != kSub && input[at] != '\r' && input[at] != '\n' && input[at] != ' ' &&
        input[at] != '\0') {
      break;
    }
  }
  return end;
}

// The lines joined give back the content of the input, less every NUL (and in a capture every
// SUB) and the CR (with an LF right after it), or in a capture the LF alone, that ends each line
// but the last.
std::string CheckJoinedLines(std::string_view input, const std::vector<std::string_view>& lines,
                             bool capture) {
  const std::string_view content = input.substr(0, ContentEnd(input, capture));
  std::size_t at = 0;
  const auto skip_nuls = [&] {
    while (at < content.size() && (content[at] == '\0' || (capture && content[at] == kSub))) ++at;
  };
  for (std::size_t index = 0; index < lines.size(); ++index) {
    for (const char byte : lines[index]) {
      skip_nuls();
      if (at == content.size() || content[at] != byte) {
        return "line " + std::to_string(index) + " differs from the input at byte " +
               std::to_string(at);
      }
      ++at;
    }
    skip_nuls();
    if (at == content.size()) {
      if (index + 1 != lines.size()) return "the input ended before line " + std::to_string(index);
      return {};
    }
    if (capture && content[at] == '\n') {
      ++at;
      continue;
    }
    if (content[at] != '\r') {
      return "line " + std::to_string(index) + " ends before a byte other than its line end, " +
             "at byte " + std::to_string(at);
    }
    ++at;
    if (at < content.size() && content[at] == '\n') ++at;
  }
  skip_nuls();
  if (at != content.size())
    return "input left over after the last line, at byte " + std::to_string(at);
  return {};
}

// The properties for one way of reading the file kFileName of `system`, which holds `input`.
std::string CheckLineReaderIn(std::string_view input, InMemoryFiles& system, LineEnds line_ends) {
  const std::size_t chosen_size = BufferSizeFor(input);
  const ReadResult chosen = ReadAsThePassesDo(input, system, chosen_size, false, line_ends);
  const ReadResult expected = ReadByModel(input, line_ends);
  if (chosen != expected) {
    return "buffer of " + std::to_string(chosen_size) + " bytes: " + Describe(chosen) +
           "\nthe model: " + Describe(expected);
  }
  const ReadResult single = ReadAsThePassesDo(input, system, 1, true, line_ends);
  if (single != chosen)
    return "buffer of 1 byte: " + Describe(single) + "\nlarger: " + Describe(chosen);
  const ReadResult large = ReadAsThePassesDo(input, system, kLargeBuffer, false, line_ends);
  if (large != chosen)
    return "buffer of 64 KiB: " + Describe(large) + "\nsmaller: " + Describe(chosen);

  const bool capture = line_ends == LineEnds::kCapture;
  const bool nothing_to_read = ContentEnd(input, capture) == 0;
  if (nothing_to_read != (chosen.stop == Failure::kInputPastEndOfFile)) {
    return "an input whose content ends before its first byte, and only such, stops the first "
           "read: " +
           Describe(chosen);
  }
  if (std::string problem = CheckLineBytes(chosen.lines, capture); !problem.empty()) return problem;
  return CheckJoinedLines(input, chosen.lines, capture);
}

}  // namespace

// The file is held in memory: through a read buffer of 1 byte, a file of the kernel's costs a
// system call for every byte, and those calls took two thirds of the target's time.
std::string CheckLineReader(std::string_view input) {
  static InMemoryFiles system;
  system.Put(kFileName, input);
  for (const LineEnds line_ends : {LineEnds::kCarriageReturn, LineEnds::kCapture}) {
    const std::string problem = CheckLineReaderIn(input, system, line_ends);
    if (!problem.empty()) {
      return (line_ends == LineEnds::kCarriageReturn ? "by the CR rule: " : "as the capture: ") +
             problem;
    }
  }
  return {};
}

}  // namespace recipesort::fuzz
