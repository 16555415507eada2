// The capture generator's source of chance: a seeded 64-bit Mersenne Twister with our own
// reduction to a range, so that a seed gives the same capture with every standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <span>
#include <string_view>

namespace recipesort::bench {

class Dice {
 public:
  explicit Dice(std::uint64_t seed) : engine_(seed) {}

  // A number from 0 to count - 1. The engine's sequence is fixed by the standard; the
  // distributions of <random> are not, so the reduction is done here.
  std::size_t Below(std::size_t count) {
    return static_cast<std::size_t>(engine_() % static_cast<std::uint64_t>(count));
  }

  // A number from low to high, both included.
  std::size_t Between(std::size_t low, std::size_t high) { return low + Below(high - low + 1); }

  // True in about `percent` cases of a hundred.
  bool Percent(std::size_t percent) { return Below(100) < percent; }

  std::string_view Pick(std::span<const std::string_view> choices) {
    return choices[Below(choices.size())];
  }

 private:
  std::mt19937_64 engine_;
};

}  // namespace recipesort::bench
