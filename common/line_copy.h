// Copying one line's bytes into a buffer that has room for them, as the stores of whole lines do
// for every line they hold (LineBlock, KeptLines).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

namespace recipesort {

namespace line_copy_detail {

// For kPiece <= size <= 2 * kPiece: the first kPiece bytes and the last kPiece bytes.
template <std::size_t kPiece>
void CopyInTwoPieces(char* out, const char* in, std::size_t size) {
  std::memcpy(out, in, kPiece);
  std::memcpy(out + size - kPiece, in + size - kPiece, kPiece);
}

}  // namespace line_copy_detail

// Copies `bytes` to `out`. Most lines are short: one of 16 to 128 bytes is copied as two pieces
// of a fixed size that overlap in its middle, inline, and only the others with a memcpy call:
// 2.2% fewer instructions in the sorting pass on the archive, 1.2% on the mixed capture.
inline void CopyLineBytes(char* out, std::string_view bytes) {
  using line_copy_detail::CopyInTwoPieces;
  const char* const in = bytes.data();
  const std::size_t size = bytes.size();
  if (size > 64 && size <= 128) return CopyInTwoPieces<64>(out, in, size);
  if (size > 32 && size <= 64) return CopyInTwoPieces<32>(out, in, size);
  if (size >= 16 && size <= 32) return CopyInTwoPieces<16>(out, in, size);
  if (size > 0) std::memcpy(out, in, size);
}

}  // namespace recipesort
