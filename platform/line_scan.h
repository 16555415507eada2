// The scan of the read buffer for the bytes that end or change a line. Inline, because the file
// layer's usual line read runs it in the caller's loop.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <bit>
#include <cstddef>

namespace recipesort::line_scan {

inline constexpr char kCr = '\r';
inline constexpr char kLf = '\n';
inline constexpr char kNul = '\0';
inline constexpr char kSub = '\x1a';

// The read buffer holds a NUL right after the bytes read, and enough bytes after that for the
// scan below to read a whole block of sixteen bytes there.
inline constexpr std::size_t kScanPadding = 16;

// True for the bytes that interrupt the copying of a line. The CR that ends most lines is tested
// first, so that the line-end rule after the scan knows it from this test: 1.7% fewer
// instructions in the sorting pass on the archive, 1.9% on the mixed capture (callgrind).
inline bool IsSpecialByte(char byte) {
  if (byte == kCr) return true;
  return byte == kLf || byte == kNul || byte == kSub;
}

#if defined(__SSE2__)
// The first byte below 32 at or after `from`, sixteen bytes at a time: a byte is one when the
// larger of it and 31 is 31.
inline const char* FirstControlByte(const char* from) {
  const __m128i highest_control = _mm_set1_epi8(0x1F);
  for (;; from += kScanPadding) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i controls = _mm_cmpeq_epi8(_mm_max_epu8(bytes, highest_control), highest_control);
    const auto marks = static_cast<unsigned>(_mm_movemask_epi8(controls));
    if (marks != 0) return from + std::countr_zero(marks);
  }
}
#else
// The first byte below 32 at or after `from`, one byte at a time: the portable form of the scan.
inline const char* FirstControlByte(const char* from) {
  while (static_cast<unsigned char>(*from) >= 0x20) ++from;
  return from;
}
#endif

// The first CR, LF, NUL or SUB at or after `from`; there must be a NUL ahead, followed by
// kScanPadding readable bytes. Every one of these bytes lies below 32, so the bytes are looked at
// many at a time for a byte below 32, and only such a byte is looked at more closely. A byte
// loop instead of the SSE2 scan costs 40% more instructions on the 1M-line capture and 50% on
// the 50 MB archive; strcspn costs 14% more (callgrind).
inline const char* FindSpecialByte(const char* from) {
  for (;;) {
    const char* const control = FirstControlByte(from);
    if (IsSpecialByte(*control)) return control;
    from = control + 1;  // a tab or another control byte: part of the line
  }
}

}  // namespace recipesort::line_scan
