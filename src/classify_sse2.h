// The SSE2 classifier, which every x86-64 processor has: sixteen bytes to
// a compare.
#pragma once

#if defined(__SSE2__)
#include "byte_classes.h"
#include "line_search.h"

#include <emmintrin.h>

struct Sse2Classifier {
  static constexpr Isa isa = Isa::sse2;
  static constexpr ptrdiff_t copy_overrun = 15;

  static __m128i load(const unsigned char *from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
  }
  static __m128i same(__m128i bytes, unsigned char c) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(c)));
  }
  static uint64_t bits(__m128i found) {
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  }
  // Where the marker begins among the 16 bytes at `at`.
  static __m128i markers_16(const unsigned char *at, __m128i bytes) {
    __m128i all = same(bytes, marker[0]);
    for (ptrdiff_t j = 1; j < marker_length; ++j)
      all = _mm_and_si128(all, same(load(at + j), marker[j]));
    return all;
  }

  static BlockMasks classify(const unsigned char *at) {
    BlockMasks masks{0, 0, 0, 0};
    for (ptrdiff_t step = 0; step < 4; ++step) {
      const unsigned char *word = at + 16 * step;
      const __m128i bytes = load(word);
      const __m128i line_feeds = same(bytes, line_feed);
      const __m128i bare =
          _mm_andnot_si128(same(load(word - 1), carriage_return), line_feeds);
      const auto shift = static_cast<int>(16 * step);
      masks.line_feeds |= bits(line_feeds) << shift;
      masks.bare |= bits(bare) << shift;
      masks.end_of_file |= bits(same(bytes, end_of_file_byte)) << shift;
      masks.markers |= bits(markers_16(word, bytes)) << shift;
    }
    return masks;
  }

  static const unsigned char *find_end(const unsigned char *&at,
                                       const unsigned char *last) {
    for (; at <= last; at += block_size) {
      uint64_t ends = 0;
      for (ptrdiff_t step = 0; step < 4; ++step) {
        const __m128i bytes = load(at + 16 * step);
        ends |= bits(_mm_or_si128(same(bytes, line_feed),
                                  same(bytes, end_of_file_byte)))
                << static_cast<int>(16 * step);
      }
      if (ends != 0)
        return at + lowest_bit(ends);
    }
    return nullptr;
  }

  static uint64_t line_feeds(const unsigned char *at) {
    uint64_t found = 0;
    for (ptrdiff_t step = 0; step < 4; ++step)
      found |= bits(same(load(at + 16 * step), line_feed))
               << static_cast<int>(16 * step);
    return found;
  }

  [[gnu::always_inline]] static void
  copy(unsigned char *to, const unsigned char *from, size_t size) {
    for (size_t k = 0; k < size; k += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i *>(to + k), load(from + k));
  }
};
#endif
