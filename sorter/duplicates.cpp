// Telling copies among the recipes of a run, and the file DUPLICATES.
#include "sorter/duplicates.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "common/line_block.h"
#include "common/text.h"
#include "sorter/spilled_runs.h"

namespace recipesort {
namespace {

constexpr char kBlank = ' ';
constexpr std::size_t kWord = sizeof(std::uint64_t);

// A streaming hash of four lanes, each taking every fourth 16 bytes of the text: the first word
// mixed with the lane's key, the second with the lane's state, multiplied into 128 bits and the
// halves folded into the lane's new state. One multiplication takes 16 bytes, and the four of a
// 64-byte stripe do not wait on each other: the 50 MB of a collection's recipes, each whole, in
// 1.5 ms, against 4.7 ms for two 64-bit multiplications for every 8 bytes. A word equal to its
// lane's key would multiply to zero and lose the lane's past; the keys are arbitrary 64-bit
// numbers, so that is one word in 2^64, as likely as any other collision of the hash.
constexpr std::size_t kLanes = 4;
constexpr std::uint64_t kLaneSeeds[kLanes] = {0x243F6A8885A308D3ULL, 0x13198A2E03707344ULL,
                                              0xA4093822299F31D0ULL, 0x082EFA98EC4E6C89ULL};
constexpr std::uint64_t kLaneKeys[kLanes] = {0x9E3779B97F4A7C15ULL, 0xD6E8FEB86659FD93ULL,
                                             0xCA5A826395121157ULL, 0xA0761D6478BD642FULL};
constexpr std::uint64_t kTailKey = 0xE7037ED1A0B428DBULL;
constexpr std::uint64_t kLengthKey = 0x8EBC6AF09C88C6E3ULL;
constexpr std::uint64_t kFinalKey = 0x589965CC75374CC3ULL;
constexpr std::size_t kStep = 2 * kWord;
constexpr std::size_t kStripe = kLanes * kStep;

std::uint64_t WordAt(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The 128-bit product of `left` and `right`, its halves folded into 64 bits.
std::uint64_t FoldedProduct(std::uint64_t left, std::uint64_t right) {
  __extension__ using Product = unsigned __int128;
  const Product product = static_cast<Product>(left) * right;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// A lane's state after the 16 bytes at `at`.
std::uint64_t Step(std::uint64_t state, const char* at, std::uint64_t key) {
  return FoldedProduct(WordAt(at) ^ key, WordAt(at + kWord) ^ state);
}

// The hash of a text given in pieces: the same whatever the pieces, so that the blanks at the
// ends of lines can be left out by handing over the bytes between them.
class StreamHash {
 public:
  void Add(std::string_view bytes) {
    total_ += bytes.size();
    if (held_ > 0) {
      const std::size_t taken = std::min(bytes.size(), kStripe - held_);
      std::memcpy(stripe_ + held_, bytes.data(), taken);
      held_ += taken;
      bytes.remove_prefix(taken);
      if (held_ < kStripe) return;
      TakeStripes(stripe_, 1);
      held_ = 0;
    }
    const std::size_t whole = bytes.size() / kStripe;
    TakeStripes(bytes.data(), whole);
    bytes.remove_prefix(whole * kStripe);
    std::memcpy(stripe_, bytes.data(), bytes.size());
    held_ = bytes.size();
  }

  // The lanes joined, then the bytes held (less than a stripe, padded with zeros to whole
  // steps: the length, hashed last, tells how many of them are the text's).
  std::uint64_t Value() const {
    std::uint64_t hash = lanes_[0];
    for (std::size_t lane = 1; lane < kLanes; ++lane)
      hash = FoldedProduct(hash ^ kLaneKeys[lane], lanes_[lane] ^ kTailKey);
    char tail[kStripe] = {};
    std::memcpy(tail, stripe_, held_);
    for (std::size_t at = 0; at < held_; at += kStep) hash = Step(hash, tail + at, kTailKey);
    hash = FoldedProduct(hash ^ kLengthKey, total_ ^ kFinalKey);
    return FoldedProduct(hash ^ kFinalKey, hash ^ kLengthKey);
  }

 private:
  // The lanes are locals over a run of stripes, not members written back after each one.
  void TakeStripes(const char* bytes, std::size_t stripes) {
    std::uint64_t first = lanes_[0];
    std::uint64_t second = lanes_[1];
    std::uint64_t third = lanes_[2];
    std::uint64_t fourth = lanes_[3];
    for (const char* end = bytes + stripes * kStripe; bytes != end; bytes += kStripe) {
      first = Step(first, bytes, kLaneKeys[0]);
      second = Step(second, bytes + kStep, kLaneKeys[1]);
      third = Step(third, bytes + 2 * kStep, kLaneKeys[2]);
      fourth = Step(fourth, bytes + 3 * kStep, kLaneKeys[3]);
    }
    lanes_[0] = first;
    lanes_[1] = second;
    lanes_[2] = third;
    lanes_[3] = fourth;
  }

  std::uint64_t lanes_[kLanes] = {kLaneSeeds[0], kLaneSeeds[1], kLaneSeeds[2], kLaneSeeds[3]};
  std::uint64_t total_ = 0;
  char stripe_[kStripe] = {};
  std::size_t held_ = 0;
};

#if defined(__SSE2__)
// The marks of the CRs right after a blank among the sixteen bytes at `at` (at[-1] readable).
unsigned BlankBeforeCrMarks(const char* at) {
  const __m128i crs = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)),
                                     _mm_set1_epi8(kLineEnd[0]));
  const __m128i blanks = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at - 1)),
                                        _mm_set1_epi8(kBlank));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(crs, blanks)));
}
#endif

// Where the next blank right before a CR lies in lines[from, size), as the CR's place; npos for
// none. Sixteen bytes at a time where SSE2 is there: a search for each CR instead costs a call
// per line (a 50 MB archive's recipes: 3 ms against 12 ms for that search, 8 ms for the search
// eight bytes at a time). It is now about half the cost of a recipe's hash; 64 bytes a step
// gained nothing on the recipes of a collection.
std::size_t NextBlankBeforeCr(std::string_view lines, std::size_t from) {
  std::size_t at = std::max<std::size_t>(from, 1);
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 16;
  for (; at + kBlock <= lines.size(); at += kBlock) {
    if (const unsigned marks = BlankBeforeCrMarks(lines.data() + at); marks != 0)
      return at + static_cast<std::size_t>(std::countr_zero(marks));
  }
#endif
  for (; at < lines.size(); ++at) {
    if (lines[at] == kLineEnd[0] && lines[at - 1] == kBlank) return at;
  }
  return std::string_view::npos;
}

// The blanks right before lines[end], back to `first` at most: where they begin.
std::size_t BlanksBegin(std::string_view lines, std::size_t first, std::size_t end) {
  while (end > first && lines[end - 1] == kBlank) --end;
  return end;
}

// Writes DUPLICATES copy by copy, the groups one after another, and counts them; the file is
// opened at the first copy. A group goes out as one piece, or in pieces of about kPieceBytes
// when it is longer, so that a group of any size costs no memory of its size.
class GroupListing {
 public:
  GroupListing(ChannelTable& files, Channel channel, std::string_view name,
               const Captures& captures)
      : files_(files), channel_(channel), name_(name), captures_(captures) {}

  void Copy(bool first_of_group, std::int64_t capture, std::int64_t line_no) {
    if (first_of_group) {
      EndGroup();
      if (figures_.groups == 0) files_.OpenForWriting(channel_, name_);
      ++figures_.groups;
    } else if (piece_.Text().size() >= kPieceBytes) {
      files_.WriteLines(channel_, piece_.Text());
      piece_.Clear();
    }
    piece_.Store(PlaceText({captures_[static_cast<std::size_t>(capture)].name, line_no}));
    ++figures_.copies;
  }

  DuplicateFigures Finish() {
    EndGroup();
    return figures_;
  }

 private:
  static constexpr std::size_t kPieceBytes = std::size_t{64} * 1024;

  // The empty line after a group, and the group's last piece.
  void EndGroup() {
    if (figures_.groups == 0) return;
    piece_.Store("");
    files_.WriteLines(channel_, piece_.Text());
    piece_.Clear();
  }

  ChannelTable& files_;
  Channel channel_;
  std::string_view name_;
  const Captures& captures_;
  LineBlock piece_;
  DuplicateFigures figures_;
};

}  // namespace

std::uint64_t RecipeHash(std::string_view lines) {
  // The bytes from `kept` on are still to hash; each line end (CR LF) with blanks before it
  // hands over the bytes before the blanks.
  StreamHash hash;
  std::size_t kept = 0;
  for (std::size_t cr = NextBlankBeforeCr(lines, 0); cr != std::string_view::npos;
       cr = NextBlankBeforeCr(lines, cr + 1)) {
    if (cr + 1 == lines.size() || lines[cr + 1] != kLineEnd[1]) continue;
    hash.Add(lines.substr(kept, BlanksBegin(lines, kept, cr) - kept));
    kept = cr;
  }
  hash.Add(lines.substr(kept, BlanksBegin(lines, kept, lines.size()) - kept));
  return hash.Value();
}

std::uint64_t Duplicates::PlaceOf(std::int64_t capture, std::int64_t line_no) {
  constexpr std::int64_t kLines = std::int64_t{1} << kLineBits;
  constexpr std::int64_t kCaptures = std::int64_t{1} << (63 - kLineBits);
  if (capture >= 0 && capture < kCaptures && line_no >= 0 && line_no < kLines) {
    return static_cast<std::uint64_t>(capture) << kLineBits | static_cast<std::uint64_t>(line_no);
  }
  wide_places_.push_back({capture, line_no});
  return kWidePlace | (wide_places_.size() - 1);
}

Duplicates::Place Duplicates::Unpacked(std::uint64_t place) const {
  if ((place & kWidePlace) != 0) return wide_places_[place & ~kWidePlace];
  constexpr std::uint64_t kLineMask = (std::uint64_t{1} << kLineBits) - 1;
  return {static_cast<std::int64_t>(place >> kLineBits),
          static_cast<std::int64_t>(place & kLineMask)};
}

class Duplicates::SpilledSort : public SpillingSort<Spilled, SpilledOrder> {
 public:
  using SpillingSort::SpillingSort;
};

bool Duplicates::SpilledOrder::operator()(const Spilled& left, const Spilled& right) const {
  if (left.hash != right.hash) return left.hash < right.hash;
  return Place{left.capture, left.line_no} < Place{right.capture, right.line_no};
}

bool Duplicates::CopyOrder::operator()(const Copy& left, const Copy& right) const {
  return left.first == right.first ? left.place < right.place : left.first < right.first;
}

Duplicates::Duplicates(ChannelTable* files, std::size_t in_memory)
    : files_(files), in_memory_(in_memory) {}

Duplicates::~Duplicates() = default;

void Duplicates::NoteSpilled(std::uint64_t hash, std::int64_t capture, std::int64_t line_no) {
  if (spilled_ == nullptr) {
    run_file_ = RunFile::Create(*files_);
    if (run_file_ == nullptr) {
      files_ = nullptr;
      seen_.push_back({hash, PlaceOf(capture, line_no)});
      return;
    }
    spilled_ = std::make_unique<SpilledSort>(*run_file_, in_memory_, SpilledOrder{});
    for (const Seen& seen : seen_) {
      const Place place = Unpacked(seen.place);
      spilled_->Add({seen.hash, place.capture, place.line_no});
    }
    seen_ = {};
    wide_places_ = {};
  }
  spilled_->Add({hash, capture, line_no});
}

DuplicateFigures Duplicates::Write(ChannelTable& files, Channel channel, std::string_view name,
                                   const Captures& captures) {
  if (spilled_ != nullptr) return WriteSpilled(files, channel, name, captures);
  const auto read_before = [this](const Seen& left, const Seen& right) {
    return Unpacked(left.place) < Unpacked(right.place);
  };
  std::sort(seen_.begin(), seen_.end(), [&read_before](const Seen& left, const Seen& right) {
    return left.hash != right.hash ? left.hash < right.hash : read_before(left, right);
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
  std::sort(groups.begin(), groups.end(),
            [this, &read_before](const Group& left, const Group& right) {
              return read_before(seen_[left.first], seen_[right.first]);
            });
  GroupListing listing(files, channel, name, captures);
  for (const Group& group : groups) {
    for (std::size_t index = group.first; index < group.end; ++index) {
      const Place place = Unpacked(seen_[index].place);
      listing.Copy(index == group.first, place.capture, place.line_no);
    }
  }
  return listing.Finish();
}

// The recipes come back from the disk in the order (hash, place): each run of one hash with two
// recipes or more is a group, led by its first copy. Each copy of a group, with the group's
// first copy beside it, goes to a second sort, which gives the copies in the order of their
// groups' first copies, each group's in the order read: the order of DUPLICATES.
DuplicateFigures Duplicates::WriteSpilled(ChannelTable& files, Channel channel,
                                          std::string_view name, const Captures& captures) {
  SpillingSort<Copy, CopyOrder> copies(*run_file_, in_memory_, CopyOrder{});
  std::optional<Spilled> leader;  // the first recipe of the present hash
  bool grouped = false;           // whether the leader's group has been begun
  spilled_->TakeInOrder([&](const Spilled& recipe) {
    if (!leader || leader->hash != recipe.hash) {
      leader = recipe;
      grouped = false;
      return;
    }
    const Place first{leader->capture, leader->line_no};
    if (!grouped) copies.Add({first, first});
    grouped = true;
    copies.Add({first, {recipe.capture, recipe.line_no}});
  });
  spilled_.reset();
  GroupListing listing(files, channel, name, captures);
  copies.TakeInOrder([&listing](const Copy& copy) {
    listing.Copy(copy.place == copy.first, copy.place.capture, copy.place.line_no);
  });
  return listing.Finish();
}

}  // namespace recipesort
