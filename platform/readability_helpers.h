// The readability of the files of a directory being listed, asked on helper threads while the
// listing goes on: the path walk of each check is the dearer part of a listed capture's cost.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace recipesort {

// Files of a listing whose readability is to be asked, in the order the listing found them:
// their names, each ended by a NUL, their places among the listing's entries, and the answers,
// 0 or the errno. The answers have their room already, so that a helper allocates nothing (a
// thread's first allocation gives it a heap of its own, which stays for the run).
struct ReadabilityBatch {
  // Each check walks a path in the kernel (10,000 files take 7-8 ms on one thread): a batch is
  // about as long as the directory takes to list its next 256 files, so that the checks keep
  // pace with the listing.
  static constexpr std::size_t kFiles = 256;

  std::string names;
  std::size_t count = 0;
  std::array<std::uint32_t, kFiles> entries{};
  std::array<std::int16_t, kFiles> errors{};

  void Add(std::string_view name, std::size_t entry) {
    names.append(name).push_back('\0');
    entries[count++] = static_cast<std::uint32_t>(entry);
  }
  bool Full() const { return count == kFiles; }
  // Asks each file's readability, relative to the directory `base`.
  void Answer(int base);
};

// Answers the readability of a directory's files on helper threads (up to 7, one less than the
// processors) while the directory is still being listed: each full batch is handed over as the
// listing fills it, and the last ones are answered by the caller too. A helper starts when a
// batch finds every helper busy; each has its own descriptor of the directory, so that the
// threads share no open file's count. A directory of fewer files than a batch starts none.
// The answers are set, in the order handed, as batches come back, and their room is filled
// again: the batches in use stay a few whatever the size of the folder.
class ReadabilityHelpers {
 public:
  // Sets the answer for the entry `entry` of the listing: 0 or the errno. Called on the thread
  // that lists.
  using SetAnswer = std::function<void(std::size_t entry, int error)>;

  ReadabilityHelpers(int directory, SetAnswer set_answer);
  ~ReadabilityHelpers() { StopHelpers(); }
  ReadabilityHelpers(const ReadabilityHelpers&) = delete;
  ReadabilityHelpers& operator=(const ReadabilityHelpers&) = delete;

  // The batch the listing fills next: the room of one whose answers are set, or a new one.
  std::unique_ptr<ReadabilityBatch> EmptyBatch();
  // Hands a full batch over to the helpers, starting one when every helper is busy.
  void Hand(std::unique_ptr<ReadabilityBatch> batch);
  // Answers every batch handed over and `last`, the listing's last one, with the helpers that
  // run, and sets every answer. The last batch starts no helper: the caller answers it, so that
  // a directory of fewer files than a batch starts none.
  void Finish(std::unique_ptr<ReadabilityBatch> last);

 private:
  struct Handed {
    std::unique_ptr<ReadabilityBatch> batch;
    bool answered = false;
  };

  // The helpers answer what is left, then end.
  void StopHelpers();
  void StartHelper();
  void Work();
  // Takes the next batch not yet taken and answers it; false when there is none.
  bool AnswerNext(int base);
  // Sets the answers of the batches answered, in the order handed, and keeps their room.
  void SetAnswers();

  static constexpr std::size_t kMostHelpers = 7;
  const int directory_;
  const std::size_t most_helpers_;  // kMostHelpers, or one less than the processors
  SetAnswer set_answer_;
  std::mutex mutex_;
  std::condition_variable handed_;
  std::vector<Handed> batches_;  // in the order handed
  std::size_t next_ = 0;         // the next batch to answer
  std::size_t answers_set_ = 0;  // the batches before it have their answers set
  std::size_t idle_ = 0;         // helpers waiting for a batch
  bool finished_ = false;
  std::vector<std::thread> helpers_;
  std::vector<std::unique_ptr<ReadabilityBatch>> spare_;  // the caller's: answered, set
};

}  // namespace recipesort
