// The recipes of a run that occur more than once: a recipe whose text, as written to its sorted
// file, equals another's when the blanks at the ends of lines are not counted is a copy of it.
// Nothing is merged: every copy is sorted as usual, and the groups are only listed, in the file
// DUPLICATES, each copy by its place. A recipe costs one hash and its place, never its text, and
// past a fixed number of recipes not even that: they are sorted on disk (spilled_runs.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "platform/capture_list.h"
#include "sorter/recipe_origin.h"

namespace recipesort {

// The hash by which copies are told: the lines of `lines` (each followed by CR LF, a LineBlock's
// text) with the blanks at their ends left out. 64 bits: among a million recipes two different
// ones share a hash with a chance of about 1 in 30 million.
std::uint64_t RecipeHash(std::string_view lines);

struct DuplicateFigures {
  std::int64_t groups = 0;  // recipes that occur more than once
  std::int64_t copies = 0;  // the recipes in those groups, every copy counted
};

// The recipes a table holds in memory, at most, when it can spill the others: 64 KiB of them.
inline constexpr std::size_t kDuplicatesInMemory = 4096;

class RunFile;

class Duplicates {
 public:
  // With `files`, past `in_memory` recipes the table sorts them in an unnamed scratch file in
  // the current directory, whose failures stop the run through `files`; where no such file can
  // be made, and without `files`, it holds every recipe in memory.
  explicit Duplicates(ChannelTable* files = nullptr, std::size_t in_memory = kDuplicatesInMemory);
  Duplicates(const Duplicates&) = delete;
  Duplicates& operator=(const Duplicates&) = delete;
  ~Duplicates();

  // Notes the recipe written, with the place of its header: the line `line_no` of the run's
  // capture `capture` (from 0).
  void Note(std::string_view lines, std::int64_t capture, std::int64_t line_no) {
    NoteHashed(RecipeHash(lines), capture, line_no);
  }
  // Notes a recipe by its RecipeHash, in any order: the listing depends on the places alone.
  void NoteHashed(std::uint64_t hash, std::int64_t capture, std::int64_t line_no) {
    if (spilled_ != nullptr || (seen_.size() == in_memory_ && files_ != nullptr)) {
      NoteSpilled(hash, capture, line_no);
      return;
    }
    seen_.push_back({hash, PlaceOf(capture, line_no)});
  }

  // Writes DUPLICATES on `channel` when a recipe occurs more than once (the file is not created
  // otherwise): each group as the places of its copies, one a line in the order read, and an
  // empty line after each group; the groups in the order their first copies were read.
  // `captures` are the run's, in run order.
  DuplicateFigures Write(ChannelTable& files, Channel channel, std::string_view name,
                         const Captures& captures);

 private:
  // A recipe's place: its capture's number and its line.
  struct Place {
    std::int64_t capture;
    std::int64_t line_no;
    bool operator<(const Place& other) const {
      return capture != other.capture ? capture < other.capture : line_no < other.line_no;
    }
    bool operator==(const Place& other) const = default;
  };
  // 16 bytes a recipe: the hash that tells copies, and the place packed in 64 bits, the
  // capture's number above a line of kLineBits bits. A place that does not fit (a capture past
  // the 8,388,608th, a line past the 2^40th) is kept in wide_places_, and the packed value holds
  // its index there with kWidePlace set. The order read is that of the places, so no order is
  // kept beside them.
  struct Seen {
    std::uint64_t hash;
    std::uint64_t place;
  };
  static constexpr int kLineBits = 40;
  static constexpr std::uint64_t kWidePlace = std::uint64_t{1} << 63;

  std::uint64_t PlaceOf(std::int64_t capture, std::int64_t line_no);
  Place Unpacked(std::uint64_t place) const;

  // A recipe as the scratch file holds it: its hash and its place, unpacked.
  struct Spilled {
    std::uint64_t hash;
    std::int64_t capture;
    std::int64_t line_no;
  };
  // A copy in a group, as the groups are put in the order of their first copies.
  struct Copy {
    Place first;  // the group's first copy
    Place place;
  };
  struct SpilledOrder {
    bool operator()(const Spilled& left, const Spilled& right) const;
  };
  struct CopyOrder {
    bool operator()(const Copy& left, const Copy& right) const;
  };
  class SpilledSort;

  // Note past in_memory_ recipes: the first time, the recipes held in memory move to a sort on
  // disk (or, where no scratch file can be made, stay in memory with every later one).
  void NoteSpilled(std::uint64_t hash, std::int64_t capture, std::int64_t line_no);
  DuplicateFigures WriteSpilled(ChannelTable& files, Channel channel, std::string_view name,
                                const Captures& captures);

  ChannelTable* files_;
  std::size_t in_memory_;
  // A deque, so that growing it never holds the old and the new storage at once, as a vector's
  // doubling does.
  std::deque<Seen> seen_;
  std::vector<Place> wide_places_;
  // Once more than in_memory_ recipes are noted: the scratch file and the sort of every recipe.
  std::unique_ptr<RunFile> run_file_;
  std::unique_ptr<SpilledSort> spilled_;
};

}  // namespace recipesort
