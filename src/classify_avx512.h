// The AVX-512 classifier, where the processor has AVX-512BW and the system
// keeps its registers: a block of 64 bytes is one register, and each class
// of bytes one compare whose mask register is the block's mask. What it
// does not do faster (the plain runs of a long line, the copies, the name
// search) it takes from the AVX2 classifier.
#pragma once

#if defined(__x86_64__)
#include "classify_avx2.h"

#include <immintrin.h>

struct Avx512Classifier : Avx2Classifier {
  [[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2")]] static __m512i
  load_64(const unsigned char *from) {
    return _mm512_loadu_si512(from);
  }
  [[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2")]] static uint64_t
  equal(__m512i bytes, unsigned char c) {
    return _mm512_cmpeq_epi8_mask(bytes,
                                  _mm512_set1_epi8(static_cast<char>(c)));
  }
  [[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2")]] static uint64_t
  markers_at(const unsigned char *at, __m512i bytes) {
    uint64_t markers = equal(bytes, marker[0]);
    for (ptrdiff_t j = 1; j < marker_length; ++j)
      markers &= equal(load_64(at + j), marker[j]);
    return markers;
  }

  [[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2")]] static BlockMasks
  classify(const unsigned char *at) {
    const __m512i bytes = load_64(at);
    const uint64_t line_feeds = equal(bytes, line_feed);
    return {line_feeds, line_feeds & ~equal(load_64(at - 1), carriage_return),
            equal(bytes, end_of_file_byte), markers_at(at, bytes)};
  }

  [[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2")]] static const unsigned char *
  next_events(const unsigned char *at, const unsigned char *last,
              BlockMasks &masks, const unsigned char *&lf_block) {
    const unsigned char *with_lf = lf_block;
    for (; at <= last; at += block_size) {
      const BlockMasks here = classify(at);
      if (!is_quiet(here)) {
        masks = here;
        break;
      }
      with_lf = here.line_feeds != 0 ? at : with_lf;
    }
    lf_block = with_lf;
    return at;
  }

  template <class OnBare>
  [[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2")]] static const unsigned char *
  next_events(const unsigned char *at, const unsigned char *last,
              BlockMasks &masks, const unsigned char *&lf_block,
              OnBare on_bare) {
    const unsigned char *with_lf = lf_block;
    for (; at <= last; at += block_size) {
      const BlockMasks here = classify(at);
      if ((here.end_of_file | here.markers) != 0) {
        masks = here;
        break;
      }
      if (here.bare != 0) {
        with_lf = nullptr;
        if (on_bare(at, here.bare, here.line_feeds))
          continue;
        masks = here;
        break;
      }
      with_lf = here.line_feeds != 0 ? at : with_lf;
    }
    lf_block = with_lf;
    return at;
  }

  [[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2")]] static const unsigned char *
  find_end(const unsigned char *&at, const unsigned char *last) {
    for (; at <= last; at += block_size) {
      const __m512i bytes = load_64(at);
      const uint64_t ends =
          equal(bytes, line_feed) | equal(bytes, end_of_file_byte);
      if (ends != 0)
        return at + lowest_bit(ends);
    }
    return nullptr;
  }

  [[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2")]] static uint64_t
  line_feeds(const unsigned char *at) {
    return equal(load_64(at), line_feed);
  }

  // A register of 64 bytes to a step, in one loop: most lines go in its
  // first step.
  [[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2")]] static void
  copy(unsigned char *to, const unsigned char *from, size_t size) {
    size_t k = 0;
    do {
      _mm512_storeu_si512(to + k, load_64(from + k));
      k += 64;
    } while (k < size);
  }
};

// AVX-512BW and what the AVX2 engine needs, where the system saves and
// restores the mask and the 512-bit registers (XCR0: SSE, AVX, opmask,
// ZMM_Hi256 and Hi16_ZMM state).
inline bool have_avx512() {
  if (!have_avx2() || !__builtin_cpu_supports("avx512f") ||
      !__builtin_cpu_supports("avx512bw"))
    return false;
  uint32_t low = 0;
  uint32_t high = 0;
  __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  constexpr uint32_t zmm_state = 0xe6;
  return (low & zmm_state) == zmm_state;
}
#endif
