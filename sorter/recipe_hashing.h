// Where the recipes of a run of many captures are hashed for Duplicates. Written behind (a
// writer thread writes the sorted files' full buffers), a recipe that went into its sorted file's
// buffer is hashed on the writer thread from that buffer, once the buffer is written, and its
// hash comes back to the table when the sorting thread takes the buffer back: the sorting thread
// notes only where the recipe lies, and nothing is copied or woken for it. Otherwise (outputs
// written at once, a recipe larger than a buffer, the last buffers of the sorting pass) the
// recipe is hashed where it is written, as it always was. The hash was 7-9% of a collection's
// run, on the sorting thread that bounds it: a whole run over 10,000 captures of 5 KB now takes
// 0.93-0.94 of the time (medians of 41 and 3 x 81 pairs), 1.50x one capture of the same bytes
// against 1.63x. The hash of a recipe is the same wherever it is taken (the same bytes: a
// sorted file's buffer holds each recipe as written), and the table's listing depends on the
// places alone, not on the order the hashes come back in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "common/recipe_files.h"
#include "platform/channels.h"
#include "platform/output_writer.h"
#include "sorter/duplicates.h"

namespace recipesort {

class RecipeHashing {
 public:
  // Notes in `duplicates` every recipe written through Write, which goes to the sorted files
  // open in `files`.
  RecipeHashing(ChannelTable& files, Duplicates& duplicates);
  // The sorted files' blocks get no more tasks; those on their way are dropped with them.
  ~RecipeHashing();
  RecipeHashing(const RecipeHashing&) = delete;
  RecipeHashing& operator=(const RecipeHashing&) = delete;

  // Writes the recipe `lines` (a LineBlock's text) to the sorted file on `channel` and notes it,
  // with the place of its header, the line `line_no` of the capture `capture`.
  void Write(Channel channel, std::string_view lines, std::int64_t capture, std::int64_t line_no);
  // Every recipe written is noted: the blocks on their way are waited for, and the recipes
  // still buffered hashed here. Writing goes on unhashed. It must come before the sorted files
  // close: a file that closes drops the task of its block on the way, and those hashes with it.
  void Finish();

 private:
  // A recipe in a block: where it lies there, and its place; its hash once the task ran.
  struct Recipe {
    std::size_t offset;
    std::size_t size;
    std::int64_t capture;
    std::int64_t line_no;
    std::uint64_t hash;
  };
  // The recipes of one block, hashed on the writer thread.
  class HashTask;
  // One sorted file: the recipes in its buffer, which go with the buffer as its task.
  class Bin final : public BlockWork {
   public:
    std::unique_ptr<BlockTask> TaskForBlock() override;
    void BlockDone(std::unique_ptr<BlockTask> task) override;

    Duplicates* duplicates = nullptr;
    Channel channel = 0;
    bool behind = false;  // its blocks are hashed on the writer thread
    std::vector<Recipe> buffered;
  };
  Bin* BinOn(Channel channel);
  void Detach() noexcept;

  ChannelTable& files_;
  Duplicates& duplicates_;
  std::array<Bin, kSortBins.size()> bins_;
};

}  // namespace recipesort
