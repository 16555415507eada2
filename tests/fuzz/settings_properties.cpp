// Properties of ReadSettings over arbitrary DELP.CFG bytes: only "Input past end of file" can
// stop it; the read buffer's size changes nothing; and a file of plain number items gives the
// last group of three as a simple parse of the items does.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/settings.h"
#include "platform/channels.h"
#include "platform/failure.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/properties.h"

namespace recipesort::fuzz {
namespace {

constexpr std::size_t kLargeBuffer = 64 * 1024;

struct SettingsResult {
  std::optional<CaseStyle> style;
  std::optional<Failure> stop;
  bool left_open = false;  // channel 10 still open after a successful read
  friend bool operator==(const SettingsResult&, const SettingsResult&) = default;
};

SettingsResult ReadWithBuffer(std::size_t buffer_size) {
  StopRecorder ending;
  ChannelTable files(ending, buffer_size);
  SettingsResult result;
  try {
    result.style = ReadSettings(files);
    result.left_open = files.IsOpen(kSettingsChannel);
  } catch (const Stopped& stopped) {
    result.stop = stopped.failure;
  }
  return result;
}

std::string Describe(const SettingsResult& result) {
  if (result.stop) return std::string(FailureMessage(*result.stop));
  if (!result.style) return "nothing";
  return "(" + std::to_string(result.style->first) + ", " + std::to_string(result.style->second) +
         ", " + std::to_string(result.style->third) + ")" +
         (result.left_open ? "" : " with channel 10 closed");
}

bool IsDigit(char byte) {
  return byte >= '0' && byte <= '9';
}

std::int16_t ClampedValue(std::string_view item) {
  bool negative = false;
  if (!item.empty() && (item[0] == '+' || item[0] == '-')) {
    negative = item[0] == '-';
    item.remove_prefix(1);
  }
  constexpr std::int64_t kLimit = 1'000'000;
  std::int64_t magnitude = 0;
  for (const char digit : item) magnitude = std::min(magnitude * 10 + (digit - '0'), kLimit);
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()));
}

// The items of a file made only of signed decimal numbers, each separated from the next by one
// of CR LF, CR, LF, a comma, or blanks (optionally followed by one of the others), with blanks
// allowed in front of an item and one separator allowed at the end. Nothing for any other file.
std::optional<std::vector<std::int16_t>> PlainItems(std::string_view bytes) {
  std::vector<std::int16_t> items;
  std::size_t at = 0;
  const auto skip_blanks = [&] {
    while (at < bytes.size() && bytes[at] == ' ') ++at;
  };
  const auto take = [&](char wanted) {
    if (at < bytes.size() && bytes[at] == wanted) {
      ++at;
      return true;
    }
    return false;
  };
  const auto take_line_end = [&] {
    if (take('\r')) {
      take('\n');
      return true;
    }
    return take('\n');
  };
  skip_blanks();
  if (at == bytes.size()) return bytes.empty() ? std::optional(items) : std::nullopt;
  for (;;) {
    skip_blanks();
    const std::size_t start = at;
    if (at < bytes.size() && (bytes[at] == '+' || bytes[at] == '-')) ++at;
    const std::size_t digits = at;
    while (at < bytes.size() && IsDigit(bytes[at])) ++at;
    if (at == digits) return std::nullopt;
    items.push_back(ClampedValue(bytes.substr(start, at - start)));
    if (at == bytes.size()) return items;
    if (bytes[at] == ' ') {
      skip_blanks();
      if (!take(',')) take_line_end();
    } else if (!take(',') && !take_line_end()) {
      return std::nullopt;
    }
    if (at == bytes.size()) return items;
  }
}

// What ReadSettings gives for plain items: the last group of three, (0, 0, 0) for none, and the
// stop when the count is no multiple of three.
SettingsResult ModelResult(const std::vector<std::int16_t>& items) {
  SettingsResult result;
  if (items.size() % 3 != 0) {
    result.stop = Failure::kInputPastEndOfFile;
    return result;
  }
  CaseStyle style;
  if (!items.empty()) {
    style = CaseStyle{items[items.size() - 3], items[items.size() - 2], items.back()};
  }
  result.style = style;
  result.left_open = true;
  return result;
}

}  // namespace

std::string CheckSettingsReader(std::string_view input) {
  const InWorkDirectory in_work_directory;
  WriteWholeFile(kSettingsFileName, input);

  const SettingsResult large = ReadWithBuffer(kLargeBuffer);
  if (large.stop && *large.stop != Failure::kInputPastEndOfFile) {
    return "an existing DELP.CFG stopped with " + Describe(large);
  }
  if (large.style && !large.left_open) return "DELP.CFG was not left open: " + Describe(large);
  const SettingsResult single = ReadWithBuffer(1);
  if (single != large) {
    return "buffer of 1 byte: " + Describe(single) + ", of 64 KiB: " + Describe(large);
  }
  if (const std::optional<std::vector<std::int16_t>> items = PlainItems(input)) {
    const SettingsResult expected = ModelResult(*items);
    if (large != expected) {
      return std::to_string(items->size()) + " plain items read as " + Describe(large) +
             ", the model gives " + Describe(expected);
    }
  }
  return {};
}

}  // namespace recipesort::fuzz
