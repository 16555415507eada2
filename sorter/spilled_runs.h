// Sorting more records than memory is to hold: sorted runs of fixed-size records spilled to an
// unnamed scratch file in the run's directory, then merged back in order with a small buffer per
// run, so that memory stays the same however many records are sorted.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <queue>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/channels.h"

namespace recipesort {

// The scratch file that runs are spilled to. A failure to write or read it ends the program
// through the channel table's stop, as a failure of any output does ("Disk full" on a full
// disk): the file lies beside the run's outputs, which would find no space either.
class RunFile {
 public:
  // A run: `records` records from byte `offset` on.
  struct Run {
    off_t offset = 0;
    std::size_t records = 0;
  };

  // An unnamed file in the current directory; none when the directory cannot hold one.
  static std::unique_ptr<RunFile> Create(ChannelTable& files);
  RunFile(const RunFile&) = delete;
  RunFile& operator=(const RunFile&) = delete;
  ~RunFile();

  // Writes `bytes` at the end of the file.
  void Append(std::string_view bytes);
  off_t End() const { return end_; }
  // Reads `size` bytes from `offset` on, all of which were appended.
  void ReadAt(char* bytes, std::size_t size, off_t offset);

 private:
  RunFile(ChannelTable& files, int fd) : files_(files), fd_(fd) {}
  [[noreturn]] void Fail(int error_number);

  ChannelTable& files_;
  int fd_;
  off_t end_ = 0;
};

// Writes one run, through a buffer of `buffered` records.
template <typename Record>
class RunWriter {
 public:
  RunWriter(RunFile& file, std::size_t buffered) : file_(file), start_(file.End()) {
    buffer_.reserve(buffered);
  }
  void Add(const Record& record) {
    if (buffer_.size() == buffer_.capacity()) WriteOut();
    buffer_.push_back(record);
    ++records_;
  }
  RunFile::Run Finish() {
    WriteOut();
    return {start_, records_};
  }

 private:
  void WriteOut() {
    file_.Append({reinterpret_cast<const char*>(buffer_.data()), buffer_.size() * sizeof(Record)});
    buffer_.clear();
  }

  RunFile& file_;
  off_t start_;
  std::size_t records_ = 0;
  std::vector<Record> buffer_;
};

// Reads one run back, through a buffer of `buffered` records.
template <typename Record>
class RunReader {
  static_assert(std::is_trivially_copyable_v<Record>);

 public:
  RunReader(RunFile& file, RunFile::Run run, std::size_t buffered)
      : file_(&file), run_(run), buffer_(std::min(buffered, run.records)) {
    Refill();
  }
  bool AtEnd() const { return next_ == held_; }
  const Record& Head() const { return buffer_[next_]; }
  void Advance() {
    if (++next_ == held_) Refill();
  }

 private:
  void Refill() {
    const std::size_t count = std::min(buffer_.size(), run_.records - taken_);
    file_->ReadAt(reinterpret_cast<char*>(buffer_.data()), count * sizeof(Record),
                  run_.offset + static_cast<off_t>(taken_ * sizeof(Record)));
    taken_ += count;
    held_ = count;
    next_ = 0;
  }

  RunFile* file_;
  RunFile::Run run_;
  std::vector<Record> buffer_;
  std::size_t taken_ = 0;  // records of the run read so far
  std::size_t held_ = 0;
  std::size_t next_ = 0;
};

// Runs merged at once, at most: a merge holds a buffer for each.
inline constexpr std::size_t kMergedAtOnce = 16;

// Hands `take` every record of `runs` in the order `less`, each run sorted so. Runs past
// kMergedAtOnce are first merged, kMergedAtOnce at a time, into longer runs at the file's end,
// until that many are left. The runs merged at once hold `held` records between them, and the
// run written `held` / kMergedAtOnce.
template <typename Record, typename Less, typename Take>
void MergeRuns(RunFile& file, std::vector<RunFile::Run> runs, std::size_t held, Less less,
               Take take) {
  const auto merge = [&file, held, &less](std::span<const RunFile::Run> some, auto&& give) {
    const std::size_t buffered = std::max<std::size_t>(held / some.size(), 1);
    std::vector<RunReader<Record>> readers;
    readers.reserve(some.size());
    for (const RunFile::Run& run : some) readers.emplace_back(file, run, buffered);
    // The heap's top is the reader whose head comes first.
    const auto later = [&readers, &less](std::size_t left, std::size_t right) {
      return less(readers[right].Head(), readers[left].Head());
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heads(later);
    for (std::size_t index = 0; index < readers.size(); ++index) {
      if (!readers[index].AtEnd()) heads.push(index);
    }
    while (!heads.empty()) {
      const std::size_t index = heads.top();
      heads.pop();
      give(readers[index].Head());
      readers[index].Advance();
      if (!readers[index].AtEnd()) heads.push(index);
    }
  };
  while (runs.size() > kMergedAtOnce) {
    std::vector<RunFile::Run> longer;
    for (std::size_t first = 0; first < runs.size(); first += kMergedAtOnce) {
      const std::span<const RunFile::Run> some =
          std::span(runs).subspan(first, std::min(kMergedAtOnce, runs.size() - first));
      RunWriter<Record> writer(file, std::max<std::size_t>(held / kMergedAtOnce, 1));
      merge(some, [&writer](const Record& record) { writer.Add(record); });
      longer.push_back(writer.Finish());
    }
    runs = std::move(longer);
  }
  merge(runs, take);
}

// Records sorted by `less` with at most `held` of them in memory: past that, each `held` are
// sorted and spilled as a run to `file`, and the runs are merged when the records are taken.
template <typename Record, typename Less>
class SpillingSort {
  static_assert(std::is_trivially_copyable_v<Record>);

 public:
  SpillingSort(RunFile& file, std::size_t held, Less less)
      : file_(file), held_most_(std::max<std::size_t>(held, 1)), less_(less) {}

  void Add(const Record& record) {
    if (held_.size() == held_most_) Spill();
    held_.push_back(record);
  }

  // Hands `take` every record added, in order; the sort is empty afterwards.
  template <typename Take>
  void TakeInOrder(Take take) {
    if (runs_.empty()) {
      std::sort(held_.begin(), held_.end(), less_);
      for (const Record& record : held_) take(record);
      held_ = {};
      return;
    }
    if (!held_.empty()) Spill();
    held_ = {};
    MergeRuns<Record>(file_, std::move(runs_), held_most_, less_, take);
    runs_.clear();
  }

 private:
  // The records held, sorted, as a run: written in one piece.
  void Spill() {
    std::sort(held_.begin(), held_.end(), less_);
    const RunFile::Run run{file_.End(), held_.size()};
    file_.Append({reinterpret_cast<const char*>(held_.data()), held_.size() * sizeof(Record)});
    runs_.push_back(run);
    held_.clear();
  }

  RunFile& file_;
  std::size_t held_most_;
  Less less_;
  std::vector<Record> held_;
  std::vector<RunFile::Run> runs_;
};

}  // namespace recipesort
