// The places in 32 bytes where a module name may begin, found with AVX2:
// where a byte is the first byte of some name and the next byte is that
// name's second byte. Its tables are built at compile time from the names.
#pragma once

#if defined(__x86_64__)
#include "name_index.h"
#include "splat.h"

#include <immintrin.h>
#include <stdint.h>

namespace pair_filter {

// A 16-byte table in both halves of a vector, as it lies in memory.
constexpr Splat doubled(const unsigned char (&entries)[16]) {
  Splat splat{};
  for (int k = 0; k < 32; ++k)
    splat.bytes[k] = entries[k % 16];
  return splat;
}

// The tables of the filter, as whole vectors in memory, so that its
// shuffles and compares take them from there rather than building them in
// registers.
struct Tables {
  Splat first_low;
  Splat first_high;
  Splat second_low[2];
  Splat second_high;
  Splat nibble;
};

inline constexpr Tables tables = {
    doubled(name_index::first_byte_tables.low),
    doubled(name_index::first_byte_tables.high),
    {doubled(name_index::search_index.second_low[0]),
     doubled(name_index::search_index.second_low[1])},
    splat_of(name_index::search_index.high_nibbles[1]),
    splat_of(0x0f)};

// One bit for each of the 32 bytes at `at` (33 must be loadable) that
// begins a name's first two bytes: the low and the high nibble of each
// byte look up bit sets in two tables, which meet only for first bytes,
// and two more tables give the second byte that must follow.
[[gnu::target("avx2")]] inline uint64_t name_pairs(const unsigned char *at) {
  const Tables &in = opaque(tables);
  const __m256i bytes =
      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
  const __m256i low = _mm256_and_si256(bytes, vector_of(in.nibble));
  const __m256i high =
      _mm256_and_si256(_mm256_srli_epi16(bytes, 4), vector_of(in.nibble));
  const __m256i first =
      _mm256_and_si256(_mm256_shuffle_epi8(vector_of(in.first_low), low),
                       _mm256_shuffle_epi8(vector_of(in.first_high), high));
  // Most words of most lines hold no first byte at all.
  if (_mm256_testz_si256(first, first))
    return 0;
  const __m256i second =
      _mm256_blendv_epi8(_mm256_shuffle_epi8(vector_of(in.second_low[0]), low),
                         _mm256_shuffle_epi8(vector_of(in.second_low[1]), low),
                         _mm256_cmpeq_epi8(high, vector_of(in.second_high)));
  const __m256i none = _mm256_cmpeq_epi8(first, _mm256_setzero_si256());
  const __m256i next =
      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 1));
  const __m256i pair =
      _mm256_andnot_si256(none, _mm256_cmpeq_epi8(next, second));
  return static_cast<uint32_t>(_mm256_movemask_epi8(pair));
}

} // namespace pair_filter
#endif
