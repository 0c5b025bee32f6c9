// The AVX2 classifier, where the processor has it: thirty-two bytes to a
// compare, the quiet blocks passed in a loop that keeps its constants in
// registers.
#pragma once

#if defined(__x86_64__)
#include "byte_classes.h"
#include "isa.h"
#include "splat.h"

#include <immintrin.h>

// The bytes the classifier compares with, laid out in memory.
struct ClassSplats {
  Splat line_feed, carriage_return, end_of_file, marker[marker_length];
};

constexpr ClassSplats build_class_splats() {
  ClassSplats splats{splat_of(line_feed),
                     splat_of(carriage_return),
                     splat_of(end_of_file_byte),
                     {}};
  for (ptrdiff_t j = 0; j < marker_length; ++j)
    splats.marker[j] = splat_of(marker[j]);
  return splats;
}

inline constexpr ClassSplats class_splats = build_class_splats();

struct Avx2Classifier {
  static constexpr Isa isa = Isa::avx2;
  // A copy of nothing still writes its first 64 bytes.
  static constexpr ptrdiff_t copy_overrun = 64;

  // The bytes compared with, as vectors.
  struct Vectors {
    __m256i line_feed, carriage_return, end_of_file, marker[marker_length];
  };

  // Loaded from memory, not built in registers: see splat.h.
  [[gnu::target("avx2")]] static Vectors vectors() {
    const ClassSplats &s = opaque(class_splats);
    Vectors v{vector_of(s.line_feed),
              vector_of(s.carriage_return),
              vector_of(s.end_of_file),
              {}};
    for (ptrdiff_t j = 0; j < marker_length; ++j)
      v.marker[j] = vector_of(s.marker[j]);
    return v;
  }

  [[gnu::target("avx2")]] static __m256i load(const unsigned char *from) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
  }
  [[gnu::target("avx2")]] static uint64_t bits_64(__m256i low, __m256i high) {
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low))} |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
  }

  // The masks of 32 bytes, one lane each.
  struct Lanes {
    __m256i line_feeds, bare, end_of_file, markers;
  };
  [[gnu::target("avx2")]] static Lanes lanes_32(const unsigned char *at,
                                                const Vectors &v) {
    const __m256i bytes = load(at);
    const __m256i line_feeds = _mm256_cmpeq_epi8(bytes, v.line_feed);
    const __m256i bare = _mm256_andnot_si256(
        _mm256_cmpeq_epi8(load(at - 1), v.carriage_return), line_feeds);
    __m256i markers = _mm256_cmpeq_epi8(bytes, v.marker[0]);
    for (ptrdiff_t j = 1; j < marker_length; ++j)
      markers = _mm256_and_si256(markers,
                                 _mm256_cmpeq_epi8(load(at + j), v.marker[j]));
    return {line_feeds, bare, _mm256_cmpeq_epi8(bytes, v.end_of_file), markers};
  }
  [[gnu::target("avx2")]] static BlockMasks masks_of(const Lanes &low,
                                                     const Lanes &high) {
    return {bits_64(low.line_feeds, high.line_feeds),
            bits_64(low.bare, high.bare),
            bits_64(low.end_of_file, high.end_of_file),
            bits_64(low.markers, high.markers)};
  }

  [[gnu::target("avx2")]] static BlockMasks classify(const unsigned char *at) {
    const Vectors v = vectors();
    return masks_of(lanes_32(at, v), lanes_32(at + 32, v));
  }

  // The quiet blocks are told apart in the vector lanes; only a block that
  // is not quiet has its masks made.
  [[gnu::target("avx2")]] static const unsigned char *
  next_events(const unsigned char *at, const unsigned char *last,
              BlockMasks &masks, const unsigned char *&lf_block) {
    const Vectors v = vectors();
    const unsigned char *with_lf = lf_block;
    for (; at <= last; at += block_size) {
      const Lanes low = lanes_32(at, v);
      const Lanes high = lanes_32(at + 32, v);
      const __m256i events = _mm256_or_si256(
          _mm256_or_si256(_mm256_or_si256(low.bare, high.bare),
                          _mm256_or_si256(low.end_of_file, high.end_of_file)),
          _mm256_or_si256(low.markers, high.markers));
      if (!_mm256_testz_si256(events, events)) {
        masks = masks_of(low, high);
        break;
      }
      const __m256i line_feeds =
          _mm256_or_si256(low.line_feeds, high.line_feeds);
      with_lf = _mm256_testz_si256(line_feeds, line_feeds) ? with_lf : at;
    }
    lf_block = with_lf;
    return at;
  }

  // The same, but a block whose only events are bare line feeds, as in LF
  // text, goes to `on_bare(block, bare, line_feeds)`, and where that takes
  // it (true), the pass goes on, its constants still in registers.
  // `lf_block` then tells only of the quiet blocks after the last such
  // block.
  template <class OnBare>
  [[gnu::target("avx2")]] static const unsigned char *
  next_events(const unsigned char *at, const unsigned char *last,
              BlockMasks &masks, const unsigned char *&lf_block,
              OnBare on_bare) {
    const Vectors v = vectors();
    const unsigned char *with_lf = lf_block;
    for (; at <= last; at += block_size) {
      const Lanes low = lanes_32(at, v);
      const Lanes high = lanes_32(at + 32, v);
      const __m256i stops =
          _mm256_or_si256(_mm256_or_si256(low.end_of_file, high.end_of_file),
                          _mm256_or_si256(low.markers, high.markers));
      const __m256i bare = _mm256_or_si256(low.bare, high.bare);
      const __m256i line_feeds =
          _mm256_or_si256(low.line_feeds, high.line_feeds);
      if (!_mm256_testz_si256(stops, stops)) {
        masks = masks_of(low, high);
        break;
      }
      if (!_mm256_testz_si256(bare, bare)) {
        with_lf = nullptr;
        if (on_bare(at, bits_64(low.bare, high.bare),
                    bits_64(low.line_feeds, high.line_feeds)))
          continue;
        masks = masks_of(low, high);
        break;
      }
      with_lf = _mm256_testz_si256(line_feeds, line_feeds) ? with_lf : at;
    }
    lf_block = with_lf;
    return at;
  }

  // The first block from `at` on, of those that start at `last` or
  // before, that holds a byte of the class `wanted`.
  [[gnu::target("avx2")]] static const unsigned char *
  skip_plain(const unsigned char *at, const unsigned char *last,
             const NibbleTables &wanted) {
    const __m256i low_table = nibble_table(wanted.low);
    const __m256i high_table = nibble_table(wanted.high);
    for (; at <= last; at += block_size) {
      const __m256i any =
          _mm256_or_si256(nibble_classes(load(at), low_table, high_table),
                          nibble_classes(load(at + 32), low_table, high_table));
      if (!_mm256_testz_si256(any, any))
        break;
    }
    return at;
  }

  [[gnu::target("avx2")]] static const unsigned char *
  find_end(const unsigned char *&at, const unsigned char *last) {
    const Vectors v = vectors();
    for (; at <= last; at += block_size) {
      const __m256i low = load(at);
      const __m256i high = load(at + 32);
      const uint64_t ends =
          bits_64(_mm256_or_si256(_mm256_cmpeq_epi8(low, v.line_feed),
                                  _mm256_cmpeq_epi8(low, v.end_of_file)),
                  _mm256_or_si256(_mm256_cmpeq_epi8(high, v.line_feed),
                                  _mm256_cmpeq_epi8(high, v.end_of_file)));
      if (ends != 0)
        return at + lowest_bit(ends);
    }
    return nullptr;
  }

  [[gnu::target("avx2")]] static uint64_t line_feeds(const unsigned char *at) {
    const Vectors v = vectors();
    return bits_64(_mm256_cmpeq_epi8(load(at), v.line_feed),
                   _mm256_cmpeq_epi8(load(at + 32), v.line_feed));
  }

  // The first 64 bytes go at once, which is most lines whole, with no loop
  // to mispredict; longer runs go 256 to a step, and what is left after
  // them 64 at a time.
  [[gnu::target("avx2")]] static void
  copy(unsigned char *to, const unsigned char *from, size_t size) {
    copy_64(to, from);
    if (size <= 64)
      return;
    size_t k = 64;
    for (; k + 256 <= size; k += 256) {
      copy_64(to + k, from + k);
      copy_64(to + k + 64, from + k + 64);
      copy_64(to + k + 128, from + k + 128);
      copy_64(to + k + 192, from + k + 192);
    }
    for (; k < size; k += 64)
      copy_64(to + k, from + k);
  }
  [[gnu::target("avx2")]] static void copy_64(unsigned char *to,
                                              const unsigned char *from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), load(from));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to + 32), load(from + 32));
  }
};

// AVX2, and the bit-manipulation instructions (BMI1, BMI2) every processor
// with it has, which the masks use.
inline bool have_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}
#endif
