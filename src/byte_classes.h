// The word-level work of the block pass. `classify` finds, in 64 input
// bytes at once, where the line feeds, carriage returns, Ctrl-Z bytes and
// starts of the marker "imp" are, one bit per byte; `copy` moves short
// runs of bytes in whole words. SSE2 does both sixteen bytes to a step on
// x86, AVX2 thirty-two where the processor has it; elsewhere (the MS-DOS
// build among them) plain loops and memcpy give the same results.
#pragma once

#include "bytes.h"

#include <stddef.h>
#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ORDNAMES_HAVE_AVX2_PATH 1
#endif

struct ByteClasses {
  uint64_t line_feeds;
  uint64_t carriage_returns;
  uint64_t end_of_file; // Ctrl-Z
  uint64_t markers;     // an "imp" begins here
};

// Bytes that `classify` may read past the 64 it classifies (the marker
// test looks two ahead) and that `copy` may read and write past its end.
constexpr size_t word_slack = 32;

// Reads at[0] to at[65].
[[gnu::always_inline]] inline ByteClasses classify_64(const unsigned char *at) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i ctrl_z = _mm_set1_epi8(0x1a);
  const __m128i i = _mm_set1_epi8('i');
  const __m128i m = _mm_set1_epi8('m');
  const __m128i p = _mm_set1_epi8('p');
  ByteClasses classes{0, 0, 0, 0};
  for (ptrdiff_t step = 0; step < 4; ++step) {
    const auto *word = reinterpret_cast<const __m128i *>(at + 16 * step);
    const __m128i bytes = _mm_loadu_si128(word);
    const __m128i next =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16 * step + 1));
    const __m128i after =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 16 * step + 2));
    const __m128i marker = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(bytes, i), _mm_cmpeq_epi8(next, m)),
        _mm_cmpeq_epi8(after, p));
    const auto shift = static_cast<int>(16 * step);
    const auto bits = [shift](__m128i found) {
      return static_cast<uint64_t>(
                 static_cast<unsigned>(_mm_movemask_epi8(found)))
             << shift;
    };
    classes.line_feeds |= bits(_mm_cmpeq_epi8(bytes, lf));
    classes.carriage_returns |= bits(_mm_cmpeq_epi8(bytes, cr));
    classes.end_of_file |= bits(_mm_cmpeq_epi8(bytes, ctrl_z));
    classes.markers |= bits(marker);
  }
  return classes;
#else
  ByteClasses classes{0, 0, 0, 0};
  for (int k = 0; k < 64; ++k) {
    const uint64_t bit = uint64_t{1} << k;
    const unsigned char c = at[k];
    if (c == '\n')
      classes.line_feeds |= bit;
    else if (c == '\r')
      classes.carriage_returns |= bit;
    else if (c == 0x1a)
      classes.end_of_file |= bit;
    else if (c == 'i' && at[k + 1] == 'm' && at[k + 2] == 'p')
      classes.markers |= bit;
  }
  return classes;
#endif
}

#if defined(ORDNAMES_HAVE_AVX2_PATH)
// The same with AVX2, 32 bytes to a step, for processors that have it.
[[gnu::target("avx2")]] inline ByteClasses
classify_64_avx2(const unsigned char *at) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i ctrl_z = _mm256_set1_epi8(0x1a);
  const __m256i i = _mm256_set1_epi8('i');
  const __m256i m = _mm256_set1_epi8('m');
  const __m256i p = _mm256_set1_epi8('p');
  ByteClasses classes{0, 0, 0, 0};
  for (ptrdiff_t step = 0; step < 2; ++step) {
    const unsigned char *word = at + 32 * step;
    const __m256i bytes =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(word));
    const __m256i next =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(word + 1));
    const __m256i after =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(word + 2));
    const __m256i marker =
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(bytes, i),
                                          _mm256_cmpeq_epi8(next, m)),
                         _mm256_cmpeq_epi8(after, p));
    const auto shift = static_cast<int>(32 * step);
    const __m256i found[] = {_mm256_cmpeq_epi8(bytes, lf),
                             _mm256_cmpeq_epi8(bytes, cr),
                             _mm256_cmpeq_epi8(bytes, ctrl_z), marker};
    uint64_t bits[4];
    for (int k = 0; k < 4; ++k)
      bits[k] = static_cast<uint64_t>(
                    static_cast<uint32_t>(_mm256_movemask_epi8(found[k])))
                << shift;
    classes.line_feeds |= bits[0];
    classes.carriage_returns |= bits[1];
    classes.end_of_file |= bits[2];
    classes.markers |= bits[3];
  }
  return classes;
}

// Copies `size` bytes, reading and writing up to 31 bytes past the end.
[[gnu::target("avx2")]] inline void
copy_avx2(unsigned char *to, const unsigned char *from, size_t size) {
  for (size_t i = 0; i < size; i += 32)
    _mm256_storeu_si256(
        reinterpret_cast<__m256i *>(to + i),
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from + i)));
}

inline bool have_avx2() { return __builtin_cpu_supports("avx2"); }
#endif

// Copies `size` bytes, reading and writing up to 15 bytes past the end.
[[gnu::always_inline]] inline void
copy_words(unsigned char *to, const unsigned char *from, size_t size) {
#if defined(__SSE2__)
  for (size_t i = 0; i < size; i += 16)
    _mm_storeu_si128(
        reinterpret_cast<__m128i *>(to + i),
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + i)));
#else
  bytes::copy(to, from, size);
#endif
}

struct BaselineWords {
  static ByteClasses classify(const unsigned char *at) {
    return classify_64(at);
  }
  static void copy(unsigned char *to, const unsigned char *from, size_t size) {
    copy_words(to, from, size);
  }
};

#if defined(ORDNAMES_HAVE_AVX2_PATH)
struct Avx2Words {
  [[gnu::target("avx2")]] static ByteClasses classify(const unsigned char *at) {
    return classify_64_avx2(at);
  }
  [[gnu::target("avx2")]] static void
  copy(unsigned char *to, const unsigned char *from, size_t size) {
    copy_avx2(to, from, size);
  }
};
#endif
