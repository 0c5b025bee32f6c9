// Constants for vector compares and lookups: a byte repeated across a
// 32-byte vector, laid out in memory, and a way of reading constant data
// that makes the compiler load it rather than build it in a register. A
// compare can take such a load as its operand at no cost, while a constant
// built in a register is built afresh after every call in a loop that
// makes calls. With AVX2, also the lookup of byte classes by nibble.
#pragma once

#if defined(__x86_64__)
#include <immintrin.h>
#endif

struct alignas(32) Splat {
  unsigned char bytes[32];
};

constexpr Splat splat_of(unsigned char byte) {
  Splat splat{};
  for (unsigned char &each : splat.bytes)
    // No <algorithm> in the freestanding build.
    // cppcheck-suppress useStlAlgorithm
    each = byte;
  return splat;
}

// `data`, through a pointer the compiler cannot see through.
template <class T> const T &opaque(const T &data) {
  const T *through = &data;
  asm("" : "+r"(through));
  return *through;
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] inline __m256i vector_of(const Splat &splat) {
  return _mm256_load_si256(reinterpret_cast<const __m256i *>(splat.bytes));
}

// A 16-byte table in both halves of a vector, for byte shuffles to look
// up.
[[gnu::target("avx2")]] inline __m256i
nibble_table(const unsigned char (&entries)[16]) {
  return _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i *>(entries)));
}

// For each byte, the entry of its low nibble in `low_table` and of its
// high nibble in `high_table`, ANDed: non-zero for the bytes of a class
// whose high nibbles each own a bit of the entries.
[[gnu::target("avx2")]] inline __m256i
nibble_classes(__m256i bytes, __m256i low_table, __m256i high_table) {
  const __m256i nibble = _mm256_set1_epi8(0x0f);
  return _mm256_and_si256(
      _mm256_shuffle_epi8(low_table, _mm256_and_si256(bytes, nibble)),
      _mm256_shuffle_epi8(
          high_table, _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble)));
}
#endif
