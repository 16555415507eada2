// Hashing the recipes of a run of many captures on the writer thread, from the blocks that hold
// them, or where they are written.
#include "sorter/recipe_hashing.h"

#include <utility>

namespace recipesort {

class RecipeHashing::HashTask final : public BlockTask {
 public:
  explicit HashTask(std::vector<Recipe> recipes) : recipes_(std::move(recipes)) {}

  void Run(std::string_view bytes) noexcept override {
    for (Recipe& recipe : recipes_)
      recipe.hash = RecipeHash(bytes.substr(recipe.offset, recipe.size));
  }
  std::vector<Recipe>& Recipes() { return recipes_; }

 private:
  std::vector<Recipe> recipes_;
};

std::unique_ptr<BlockTask> RecipeHashing::Bin::TaskForBlock() {
  if (buffered.empty()) return nullptr;
  return std::make_unique<HashTask>(std::exchange(buffered, {}));
}

void RecipeHashing::Bin::BlockDone(std::unique_ptr<BlockTask> task) {
  std::vector<Recipe>& recipes = static_cast<HashTask&>(*task).Recipes();
  for (const Recipe& recipe : recipes)
    duplicates->NoteHashed(recipe.hash, recipe.capture, recipe.line_no);
  // The vector goes back to the bin for its next block, when the bin has none of its own yet.
  if (buffered.capacity() == 0) {
    recipes.clear();
    buffered = std::move(recipes);
  }
}

RecipeHashing::RecipeHashing(ChannelTable& files, Duplicates& duplicates)
    : files_(files), duplicates_(duplicates) {
  for (std::size_t index = 0; index < bins_.size(); ++index) {
    Bin& bin = bins_[index];
    bin.duplicates = &duplicates;
    bin.channel = kSortBins[index].channel;
    bin.behind = files_.GiveBlockWork(bin.channel, &bin);
  }
}

RecipeHashing::~RecipeHashing() {
  Detach();
}

void RecipeHashing::Detach() noexcept {
  for (Bin& bin : bins_) {
    if (!bin.behind) continue;
    bin.behind = false;
    files_.GiveBlockWork(bin.channel, nullptr);
  }
}

RecipeHashing::Bin* RecipeHashing::BinOn(Channel channel) {
  for (Bin& bin : bins_) {
    if (bin.channel == channel) return &bin;
  }
  return nullptr;
}

void RecipeHashing::Write(Channel channel, std::string_view lines, std::int64_t capture,
                          std::int64_t line_no) {
  Bin* const bin = BinOn(channel);
  if (bin == nullptr || !bin->behind) {
    duplicates_.Note(lines, capture, line_no);
    files_.WriteLines(channel, lines);
    return;
  }
  files_.WriteLines(channel, lines);
  // A recipe that went into the buffer is its last bytes; a larger one was written at once,
  // and is hashed from the recipe's own bytes.
  const std::size_t buffered = files_.BufferedOutput(channel).size();
  if (buffered < lines.size()) {
    duplicates_.Note(lines, capture, line_no);
    return;
  }
  bin->buffered.push_back({buffered - lines.size(), lines.size(), capture, line_no, 0});
}

void RecipeHashing::Finish() {
  for (Bin& bin : bins_) {
    if (!bin.behind) continue;
    files_.AwaitBlockWritten(bin.channel);
    const std::string_view bytes = files_.BufferedOutput(bin.channel);
    for (const Recipe& recipe : bin.buffered)
      duplicates_.Note(bytes.substr(recipe.offset, recipe.size), recipe.capture, recipe.line_no);
    bin.buffered.clear();
  }
  Detach();
}

}  // namespace recipesort
