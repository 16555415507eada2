// Telling copies among the recipes of a run, and the file DUPLICATES.
#include "sorter/duplicates.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "common/line_block.h"
#include "common/text.h"

namespace recipesort {
namespace {

// Mixes a line's hash into the recipe's, in order (the finaliser of SplitMix64).
std::uint64_t Mix(std::uint64_t recipe, std::uint64_t line) {
  std::uint64_t value = recipe ^ (line + 0x9e3779b97f4a7c15ULL + (recipe << 6) + (recipe >> 2));
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

// A line's hash, eight bytes at a time: lines are short, and std::hash's per-call set-up and
// byte tail cost a collection run about a tenth of its time.
std::uint64_t LineHash(std::string_view line) {
  constexpr std::uint64_t kMultiplier = 0x9e3779b97f4a7c15ULL;
  std::uint64_t hash = line.size() * kMultiplier;
  const char* at = line.data();
  std::size_t left = line.size();
  for (; left >= sizeof(std::uint64_t); left -= sizeof(std::uint64_t)) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    at += sizeof word;
    hash = std::rotl((hash ^ word) * kMultiplier, 29);
  }
  if (left > 0) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, left);
    hash = std::rotl((hash ^ word) * kMultiplier, 29);
  }
  return hash;
}

// Where the line that starts `lines` ends: the first CR LF, or the end of `lines`. A search for
// the LF with memchr, then a look at the byte before, is a third of the cost of find("\r\n").
std::size_t LineEndAt(std::string_view lines) {
  for (std::size_t from = 1; from < lines.size();) {
    const void* found = std::memchr(lines.data() + from, kLineEnd[1], lines.size() - from);
    if (found == nullptr) break;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - lines.data());
    if (lines[at - 1] == kLineEnd[0]) return at - 1;
    from = at + 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::uint64_t RecipeHash(std::string_view lines) {
  std::uint64_t hash = 0;
  while (!lines.empty()) {
    const std::size_t end = LineEndAt(lines);
    const std::string_view line = lines.substr(0, end);
    hash = Mix(hash, LineHash(TrimTrailingBlanks(line)));
    if (end == std::string_view::npos) break;
    lines.remove_prefix(end + kLineEnd.size());
  }
  return hash;
}

DuplicateFigures Duplicates::Write(ChannelTable& files, Channel channel, std::string_view name) {
  std::sort(seen_.begin(), seen_.end(), [](const Seen& left, const Seen& right) {
    return left.hash != right.hash ? left.hash < right.hash : left.order < right.order;
  });
  // Each group as [first, end) of seen_, in the order of its first copy.
  struct Group {
    std::size_t first;
    std::size_t end;
  };
  std::vector<Group> groups;
  for (std::size_t first = 0; first < seen_.size();) {
    std::size_t end = first + 1;
    while (end < seen_.size() && seen_[end].hash == seen_[first].hash) ++end;
    if (end - first > 1) groups.push_back({first, end});
    first = end;
  }
  DuplicateFigures figures;
  if (groups.empty()) return figures;
  std::sort(groups.begin(), groups.end(), [this](const Group& left, const Group& right) {
    return seen_[left.first].order < seen_[right.first].order;
  });
  files.OpenForWriting(channel, name);
  LineBlock piece;
  for (const Group& group : groups) {
    piece.Clear();
    for (std::size_t index = group.first; index < group.end; ++index) {
      piece.Store(PlaceText(seen_[index].origin));
    }
    piece.Store("");
    files.WriteLines(channel, piece.Text());
    ++figures.groups;
    figures.copies += static_cast<std::int64_t>(group.end - group.first);
  }
  return figures;
}

}  // namespace recipesort
