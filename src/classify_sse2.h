// The SSE2 classifier, which every x86-64 processor has: sixteen bytes to
// a compare (classify_lanes.h).
#pragma once

#if defined(__SSE2__)
#include "classify_lanes.h"

#include <emmintrin.h>

struct Sse2Vectors {
  using Vector = __m128i;
  // Its masks cost as little as the test: the plain pass uses them.
  static constexpr bool quiet_in_lanes = false;
  static Vector load(const unsigned char *from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
  }
  static void store(unsigned char *to, Vector v) {
    _mm_storeu_si128(reinterpret_cast<__m128i *>(to), v);
  }
  static Vector same(Vector bytes, unsigned char c) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(c)));
  }
  static Vector none() { return _mm_setzero_si128(); }
  static Vector both(Vector a, Vector b) { return _mm_and_si128(a, b); }
  static Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
  static Vector but_not(Vector a, Vector b) { return _mm_andnot_si128(b, a); }
  static bool any(Vector v) { return _mm_movemask_epi8(v) != 0; }
  static uint64_t bits(Vector a, Vector b, Vector c, Vector d) {
    const auto of = [](Vector v) {
      return uint64_t{static_cast<unsigned>(_mm_movemask_epi8(v))};
    };
    return of(a) | of(b) << 16 | of(c) << 32 | of(d) << 48;
  }
};

using Sse2Classifier = LaneClassifier<Sse2Vectors, Isa::sse2>;
#endif
