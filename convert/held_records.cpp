// Reading the earlier records of the appended-to converted file into hashes, and checking this
// run's records against them.
#include "convert/held_records.h"

#include <functional>
#include <string>

#include "common/recipe_lines.h"

namespace recipesort {

std::uint64_t HeldRecords::HashOf(std::string_view record) {
  return std::hash<std::string_view>{}(record);
}

void HeldRecords::ReadFrom(ChannelTable& files, Channel channel, std::string_view name) {
  files.OpenForReading(channel, name);
  std::string record;  // the record being read, its storage reused from record to record
  bool in_record = false;
  while (const LineOrEnd line = files.ReadLineViewIfAny(channel)) {
    if (line->starts_with(kBeginLine)) {
      record.clear();
      in_record = true;
    }
    if (!in_record) continue;
    record.append(*line).append(kLineEnd);
    if (*line == kEndLine) {
      hashes_.insert(HashOf(record));
      in_record = false;
    }
  }
  files.CloseReading(channel);
}

}  // namespace recipesort
