// The records that the appended-to converted file held before this run, kept as 64-bit hashes
// of their texts, so that the report can say how many of this run's records it already held.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_set>

#include "platform/channels.h"

namespace recipesort {

class HeldRecords {
 public:
  // Reads the records of the file `name` on `channel` (closed again after): each one from its
  // begin line to its end line, lines ended by the CR rule as the file was written. Only for a
  // file that exists and is regular; a failure to read it ends the run as any read does.
  void ReadFrom(ChannelTable& files, Channel channel, std::string_view name);

  // Counts `record` (its lines, each ended by CR LF) when the file held an equal one.
  void Check(std::string_view record) {
    if (!hashes_.empty() && hashes_.contains(HashOf(record))) ++already_held_;
  }

  // How many of the records checked were held before this run.
  std::int64_t AlreadyHeld() const { return already_held_; }

 private:
  static std::uint64_t HashOf(std::string_view record);

  std::unordered_set<std::uint64_t> hashes_;  // one per earlier record, its text not kept
  std::int64_t already_held_ = 0;
};

}  // namespace recipesort
