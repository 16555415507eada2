// The readability of a listed directory's files, asked on helper threads.
#include "platform/readability_helpers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/signals.h"

namespace recipesort {

// Walks `names` in step with the index, stepping over each name and its NUL: "a\0bc\0" gives "a"
// at offset 0 and "bc" at offset 2. AT_EACCESS asks for the effective user and group, as an open
// would.
void ReadabilityBatch::Answer(int base) {
  const char* name = names.data();
  for (std::size_t index = 0; index < count; ++index, name += std::strlen(name) + 1) {
    const bool readable = ::faccessat(base, name, R_OK, AT_EACCESS) == 0;
    errors[index] = static_cast<std::int16_t>(readable ? 0 : errno);
  }
}

namespace {

// With 8 processors and `most` 7 this gives 7. hardware_concurrency may return 0 when the count is
// unknown; testing it first keeps the subtraction from wrapping, and with no helpers Finish
// answers every batch on the caller's thread.
std::size_t HelpersWanted(std::size_t most) {
  const std::size_t processors = std::thread::hardware_concurrency();
  return std::min(most, processors > 1 ? processors - 1 : 0);
}

}  // namespace

ReadabilityHelpers::ReadabilityHelpers(int directory, SetAnswer set_answer)
    : directory_(directory),
      most_helpers_(HelpersWanted(kMostHelpers)),
      set_answer_(std::move(set_answer)) {}

std::unique_ptr<ReadabilityBatch> ReadabilityHelpers::EmptyBatch() {
  // Comes before the look at `spare_`, since it is what puts answered batches there.
  SetAnswers();
  if (spare_.empty()) return std::make_unique<ReadabilityBatch>();
  std::unique_ptr<ReadabilityBatch> batch = std::move(spare_.back());
  spare_.pop_back();
  batch->names.clear();
  batch->count = 0;
  return batch;
}

void ReadabilityHelpers::Hand(std::unique_ptr<ReadabilityBatch> batch) {
  {
    const std::lock_guard lock(mutex_);
    batches_.push_back({std::move(batch), false});
    if (idle_ > 0) {
      handed_.notify_one();
      return;
    }
  }
  StartHelper();
}

void ReadabilityHelpers::Finish(std::unique_ptr<ReadabilityBatch> last) {
  {
    const std::lock_guard lock(mutex_);
    if (last != nullptr && last->count > 0) batches_.push_back({std::move(last), false});
    finished_ = true;
  }
  handed_.notify_all();
  // The caller takes batches beside the helpers. When none is left to take, some may still be in a
  // helper's hands, so the join in StopHelpers must come before the last SetAnswers, which would
  // stop at an unanswered one.
  while (AnswerNext(directory_)) {
  }
  StopHelpers();
  SetAnswers();
}

void ReadabilityHelpers::StopHelpers() {
  {
    const std::lock_guard lock(mutex_);
    finished_ = true;
  }
  handed_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
  helpers_.clear();
}

void ReadabilityHelpers::StartHelper() {
  if (helpers_.size() >= most_helpers_) return;
  const SignalsBlocked blocked;
  try {
    helpers_.emplace_back([this] { Work(); });
  } catch (const std::system_error&) {
    // The batches are answered by the helpers that run, or at the end by the caller.
  }
}

void ReadabilityHelpers::Work() {
  const int own = ::openat(directory_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int base = own >= 0 ? own : directory_;
  for (;;) {
    if (AnswerNext(base)) continue;
    std::unique_lock lock(mutex_);
    // A batch may have been handed over since AnswerNext found none. Looking again under the lock,
    // before `finished_`, keeps a helper from ending while one is left to take.
    if (next_ < batches_.size()) continue;
    if (finished_) break;
    ++idle_;
    handed_.wait(lock, [this] { return finished_ || next_ < batches_.size(); });
    --idle_;
  }
  if (own >= 0) ::close(own);
}

bool ReadabilityHelpers::AnswerNext(int base) {
  std::size_t taken = 0;
  ReadabilityBatch* batch = nullptr;
  {
    const std::lock_guard lock(mutex_);
    if (next_ >= batches_.size()) return false;
    taken = next_++;
    // Keeps the batch's own address, not that of its element: a push_back in Hand may move the
    // elements of `batches_` while the answering runs unlocked.
    batch = batches_[taken].batch.get();
  }
  batch->Answer(base);
  const std::lock_guard lock(mutex_);
  batches_[taken].answered = true;
  return true;
}

void ReadabilityHelpers::SetAnswers() {
  for (;;) {
    std::unique_ptr<ReadabilityBatch> batch;
    {
      const std::lock_guard lock(mutex_);
      // Stops at the first unanswered batch to keep the order: with batches 0 and 2 answered but
      // not 1, only 0 is set.
      if (answers_set_ == batches_.size() || !batches_[answers_set_].answered) return;
      // The emptied element stays in the vector, so that the indices held by helpers remain right.
      batch = std::move(batches_[answers_set_++].batch);
    }
    for (std::size_t index = 0; index < batch->count; ++index) {
      set_answer_(batch->entries[index], batch->errors[index]);
    }
    spare_.push_back(std::move(batch));
  }
}

}  // namespace recipesort
