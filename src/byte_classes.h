// The word-level work of the block pass, once per instruction set.
// `classify` finds, in one block of 64 input bytes, where the line feeds,
// CRs, Ctrl-Z bytes and starts of the marker "imp" are, one bit per byte;
// `skip_quiet` passes over blocks that need no work, or in LF text none
// but CRs, `find_end` looks for a line's end only, `line_start` looks back
// for one, `skip_plain` (AVX2) passes over the plain runs of a long line,
// and `copy` moves runs of bytes in whole words. AVX2 does this thirty-two
// bytes to a step where the processor has it, SSE2 sixteen on any x86-64;
// the plain loops give the same results everywhere, the MS-DOS and browser
// builds among them.
#pragma once

#include "buffer_slack.h"
#include "bytes.h"
#include "line_search.h"
#include "name_index.h"
#include "splat.h"

#include <stddef.h>
#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

struct ByteClasses {
  uint64_t line_feeds;
  uint64_t carriage_returns;
  uint64_t end_of_file; // Ctrl-Z
  uint64_t markers;     // an "imp" begins here
};

// One block, and the bytes `classify` reads of it: the marker test looks
// two bytes past the block.
inline constexpr ptrdiff_t block_size = 64;

inline constexpr unsigned char line_feed = '\n';
inline constexpr unsigned char carriage_return = '\r';
inline constexpr unsigned char end_of_file_byte = 0x1a; // Ctrl-Z ends DOS text

// The marker, spelled once: "imp" begins at `at`, in data ending at `end`.
inline constexpr unsigned char marker[] = {'i', 'm', 'p'};
// What `classify` reads of a block: the marker test reads past its end.
inline constexpr ptrdiff_t classified_reach =
    block_size + static_cast<ptrdiff_t>(sizeof marker) - 1;
inline bool is_marker(const unsigned char *at, const unsigned char *end) {
  return end - at >= 3 && at[0] == marker[0] && at[1] == marker[1] &&
         at[2] == marker[2];
}

// The bytes that matter within a long line: those that end it or the
// input, begin the marker, or begin a module name. A block of 64 without
// any of them needs neither the pass nor the name search; the vector
// classifier finds them with one pair of nibble-table lookups.
constexpr name_index::NibbleTables build_plain_tables() {
  unsigned char bytes[3 + name_index::max_modules] = {
      line_feed, end_of_file_byte, marker[0]};
  int count = 3;
  for (int k = 0; k < name_index::search_index.first_byte_count; ++k)
    bytes[count++] = name_index::search_index.first_bytes[k];
  return name_index::nibble_tables_of(bytes, count);
}

inline constexpr name_index::NibbleTables plain_tables = build_plain_tables();
static_assert(plain_tables.high_nibbles <= 8,
              "the bytes that matter in a long line have at most eight "
              "distinct high nibbles, one bit each in a byte-wide table");

// The line feeds of a block that have no CR before them, given its
// classes and whether the byte before the block is a CR.
constexpr uint64_t bare_line_feeds(const ByteClasses &classes, bool cr_before) {
  return classes.line_feeds &
         ~((classes.carriage_returns << 1) | (cr_before ? 1 : 0));
}

// The classes of the `n` bytes at `at` (n at most a block), in data that
// ends at `end`, one byte at a time.
inline ByteClasses classify_bytes(const unsigned char *at, int n,
                                  const unsigned char *end) {
  ByteClasses classes{0, 0, 0, 0};
  for (int k = 0; k < n; ++k) {
    const uint64_t bit = uint64_t{1} << k;
    const unsigned char c = at[k];
    if (c == line_feed)
      classes.line_feeds |= bit;
    else if (c == carriage_return)
      classes.carriage_returns |= bit;
    else if (c == end_of_file_byte)
      classes.end_of_file |= bit;
    else if (is_marker(at + k, end))
      classes.markers |= bit;
  }
  return classes;
}

// A whole block; reads at[0] to at[65].
inline ByteClasses classify_scalar(const unsigned char *at) {
  return classify_bytes(at, block_size, at + classified_reach);
}

// After the last line feed in [lower, at), or `lower` when there is none,
// one byte at a time.
inline const unsigned char *line_start_scalar(const unsigned char *lower,
                                              const unsigned char *at) {
  while (at > lower && at[-1] != line_feed)
    --at;
  return at;
}

// What the block pass needs of a block: its line feeds, those of them
// without a CR before them, its Ctrl-Z bytes and its marker starts. A block
// with no bare LF, Ctrl-Z or marker is quiet.
struct BlockEvents {
  uint64_t line_feeds;
  uint64_t bare;
  uint64_t end_of_file;
  uint64_t markers;
};

constexpr BlockEvents events_of(const ByteClasses &classes, bool cr_before) {
  return {classes.line_feeds, bare_line_feeds(classes, cr_before),
          classes.end_of_file, classes.markers};
}

// Text going out with a CR put before each bare LF: the first byte not
// yet written, where it goes, and where the room for it ends.
struct CarriageReturns {
  const unsigned char *pending;
  unsigned char *out;
  unsigned char *room_end;
};

// Whether the room of `crs` holds what is pending up to the end of the
// block at `at` and a CR for each of its bytes.
inline bool have_room(const CarriageReturns &crs, const unsigned char *at) {
  return crs.room_end - crs.out >= (at + block_size - crs.pending) + block_size;
}

// Writes what is pending up to each of the `bare` line feeds of the block
// at `at`, with a CR before each; `copy` copies in whole words.
template <void (*copy)(unsigned char *, const unsigned char *, size_t)>
void put_carriage_returns(CarriageReturns &crs, const unsigned char *at,
                          uint64_t bare) {
  for (; bare != 0; bare &= bare - 1) {
    const unsigned char *lf = at + __builtin_ctzll(bare);
    const auto size = static_cast<size_t>(lf - crs.pending);
    copy(crs.out, crs.pending, size);
    crs.out[size] = carriage_return;
    crs.out += size + 1;
    crs.pending = lf; // the LF itself goes out with what follows
  }
}

// The first block from `at` on, stepping 64 bytes while they start at
// `last` or before, that is not quiet, and its events, with a whole-block
// classifier; `with_crs`, bare LFs get their CRs in `*crs` on the way while
// its room lasts, and only a block whose bare LFs it would not hold stops
// the pass for them. When every block up to `last` is passed, the result
// is past `last` and `events` says nothing. Reads at[-1] on.
template <bool with_crs, ByteClasses (*classify)(const unsigned char *),
          void (*copy)(unsigned char *, const unsigned char *, size_t)>
inline const unsigned char *
skip_quiet_blocks(const unsigned char *at, const unsigned char *last,
                  BlockEvents &events, CarriageReturns *crs) {
  for (; at <= last; at += block_size) {
    events = events_of(classify(at), at[-1] == carriage_return);
    if ((events.end_of_file | events.markers) != 0)
      break;
    if (events.bare != 0) {
      if (!with_crs || !have_room(*crs, at))
        break;
      put_carriage_returns<copy>(*crs, at, events.bare);
    }
  }
  return at;
}

struct ScalarWords {
  static constexpr Isa isa = Isa::scalar;
  static constexpr bool skips_plain = false;
  static ByteClasses classify(const unsigned char *at) {
    return classify_scalar(at);
  }
  template <bool with_crs>
  static const unsigned char *
  skip_quiet(const unsigned char *at, const unsigned char *last,
             BlockEvents &events, CarriageReturns *crs) {
    return skip_quiet_blocks<with_crs, classify_scalar, copy>(at, last, events,
                                                              crs);
  }

  static const unsigned char *line_start(const unsigned char *lower,
                                         const unsigned char *at) {
    return line_start_scalar(lower, at);
  }
  // The first line feed or Ctrl-Z in the blocks from `at` on that start
  // at `last` or before, or null with `at` left at the first block after
  // them.
  static const unsigned char *find_end(const unsigned char *&at,
                                       const unsigned char *last) {
    for (; at <= last; at += block_size)
      for (int k = 0; k < block_size; ++k)
        if (at[k] == line_feed || at[k] == end_of_file_byte)
          return at + k;
    return nullptr;
  }
  // Copies exactly `size` bytes.
  static void copy(unsigned char *to, const unsigned char *from, size_t size) {
    bytes::copy(to, from, size);
  }
};

#if defined(__SSE2__)
struct Sse2Words {
  static constexpr Isa isa = Isa::sse2;
  static constexpr bool skips_plain = false;
  static __m128i load(const unsigned char *from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(from));
  }
  static __m128i same(__m128i bytes, unsigned char c) {
    return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(c)));
  }
  static uint64_t bits(__m128i found) {
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  }
  static __m128i marker_16(const unsigned char *at, __m128i bytes) {
    return _mm_and_si128(
        _mm_and_si128(same(bytes, marker[0]), same(load(at + 1), marker[1])),
        same(load(at + 2), marker[2]));
  }
  static ByteClasses classify(const unsigned char *at) {
    ByteClasses classes{0, 0, 0, 0};
    for (ptrdiff_t step = 0; step < 4; ++step) {
      const unsigned char *word = at + 16 * step;
      const __m128i bytes = load(word);
      const auto shift = static_cast<int>(16 * step);
      classes.line_feeds |= bits(same(bytes, line_feed)) << shift;
      classes.carriage_returns |= bits(same(bytes, carriage_return)) << shift;
      classes.end_of_file |= bits(same(bytes, end_of_file_byte)) << shift;
      classes.markers |= bits(marker_16(word, bytes)) << shift;
    }
    return classes;
  }
  template <bool with_crs>
  static const unsigned char *
  skip_quiet(const unsigned char *at, const unsigned char *last,
             BlockEvents &events, CarriageReturns *crs) {
    return skip_quiet_blocks<with_crs, classify, copy>(at, last, events, crs);
  }

  static const unsigned char *line_start(const unsigned char *lower,
                                         const unsigned char *at) {
    for (; at - lower >= 16; at -= 16) {
      const auto found = static_cast<unsigned>(
          _mm_movemask_epi8(same(load(at - 16), line_feed)));
      if (found != 0)
        return at - 16 + (32 - __builtin_clz(found));
    }
    return line_start_scalar(lower, at);
  }
  static const unsigned char *find_end(const unsigned char *&at,
                                       const unsigned char *last) {
    for (; at <= last; at += block_size) {
      uint64_t ends = 0;
      for (ptrdiff_t step = 0; step < 4; ++step) {
        const __m128i bytes = load(at + 16 * step);
        ends |= bits(_mm_or_si128(same(bytes, line_feed),
                                  same(bytes, end_of_file_byte)))
                << (16 * step);
      }
      if (ends != 0)
        return at + __builtin_ctzll(ends);
    }
    return nullptr;
  }
  // Copies `size` bytes, reading and writing up to 15 bytes past the end.
  [[gnu::always_inline]] static void
  copy(unsigned char *to, const unsigned char *from, size_t size) {
    for (size_t k = 0; k < size; k += 16)
      _mm_storeu_si128(
          reinterpret_cast<__m128i *>(to + k),
          _mm_loadu_si128(reinterpret_cast<const __m128i *>(from + k)));
  }
};
#endif

#if defined(__x86_64__)
// The bytes the AVX2 classifier compares with.
struct ClassSplats {
  Splat line_feed, carriage_return, end_of_file, i, m, p;
};
inline constexpr ClassSplats class_splats = {
    splat_of(line_feed), splat_of(carriage_return), splat_of(end_of_file_byte),
    splat_of(marker[0]), splat_of(marker[1]),       splat_of(marker[2])};

struct Avx2Words {
  static constexpr Isa isa = Isa::avx2;
  static constexpr bool skips_plain = true;
  // The classes of the 32 bytes at `at`, one bit each.
  struct Half {
    uint32_t line_feeds, carriage_returns, end_of_file, markers;
  };
  [[gnu::target("avx2")]] static __m256i load(const unsigned char *from) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(from));
  }
  [[gnu::target("avx2")]] static __m256i same(__m256i bytes,
                                              const Splat &splat) {
    return _mm256_cmpeq_epi8(bytes, vector_of(splat));
  }
  [[gnu::target("avx2")]] static uint32_t where(__m256i bytes,
                                                const Splat &splat) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(same(bytes, splat)));
  }
  [[gnu::target("avx2")]] static Half classify_32(const unsigned char *at) {
    const ClassSplats &k = opaque(class_splats);
    const __m256i bytes = load(at);
    const __m256i markers = _mm256_and_si256(
        _mm256_and_si256(same(bytes, k.i), same(load(at + 1), k.m)),
        same(load(at + 2), k.p));
    return {where(bytes, k.line_feed), where(bytes, k.carriage_return),
            where(bytes, k.end_of_file),
            static_cast<uint32_t>(_mm256_movemask_epi8(markers))};
  }
  // The events of the 32 bytes at `at`, one lane each, with the bytes
  // compared with held in registers by the caller.
  struct QuietVectors {
    __m256i line_feed, carriage_return, end_of_file, i, m, p;
  };
  struct EventLanes {
    __m256i line_feeds, bare, end_of_file, markers;
  };
  [[gnu::target("avx2")]] static EventLanes events_32(const unsigned char *at,
                                                      const QuietVectors &k) {
    const __m256i bytes = load(at);
    const __m256i line_feeds = _mm256_cmpeq_epi8(bytes, k.line_feed);
    const __m256i bare = _mm256_andnot_si256(
        _mm256_cmpeq_epi8(load(at - 1), k.carriage_return), line_feeds);
    const __m256i starts =
        _mm256_and_si256(_mm256_and_si256(_mm256_cmpeq_epi8(bytes, k.i),
                                          _mm256_cmpeq_epi8(load(at + 1), k.m)),
                         _mm256_cmpeq_epi8(load(at + 2), k.p));
    return {line_feeds, bare, _mm256_cmpeq_epi8(bytes, k.end_of_file), starts};
  }
  [[gnu::target("avx2")]] static uint64_t bits_64(__m256i low, __m256i high) {
    return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low))} |
           uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
  }
  // skip_quiet_blocks, in a loop without calls: the constants stay in
  // registers, each loaded whole from memory rather than built, and the
  // masks are made only of a block that is not quiet.
  template <bool with_crs>
  [[gnu::target("avx2")]] static const unsigned char *
  skip_quiet(const unsigned char *at, const unsigned char *last,
             BlockEvents &events, CarriageReturns *crs) {
    const ClassSplats &s = opaque(class_splats);
    const QuietVectors k = {
        vector_of(s.line_feed),   vector_of(s.carriage_return),
        vector_of(s.end_of_file), vector_of(s.i),
        vector_of(s.m),           vector_of(s.p)};
    for (;; at += block_size) {
      // Set in the loop below before any use: zeroing them costs the
      // marked lines about ten instructions each.
      EventLanes low;  // NOLINT(cppcoreguidelines-pro-type-member-init)
      EventLanes high; // NOLINT(cppcoreguidelines-pro-type-member-init)
      __m256i stops;
      for (;; at += block_size) {
        if (at > last)
          return at;
        low = events_32(at, k);
        high = events_32(at + 32, k);
        stops =
            _mm256_or_si256(_mm256_or_si256(low.end_of_file, high.end_of_file),
                            _mm256_or_si256(low.markers, high.markers));
        const __m256i any =
            _mm256_or_si256(stops, _mm256_or_si256(low.bare, high.bare));
        if (!_mm256_testz_si256(any, any))
          break;
      }
      if (!with_crs || !_mm256_testz_si256(stops, stops) ||
          !have_room(*crs, at)) {
        events = {bits_64(low.line_feeds, high.line_feeds),
                  bits_64(low.bare, high.bare),
                  bits_64(low.end_of_file, high.end_of_file),
                  bits_64(low.markers, high.markers)};
        return at;
      }
      put_carriage_returns<copy>(*crs, at, bits_64(low.bare, high.bare));
    }
  }
  // The first block from `at` on, stepping 64 bytes while they start at
  // `last` or before, that holds a byte that matters in a long line.
  [[gnu::target("avx2")]] static const unsigned char *
  skip_plain(const unsigned char *at, const unsigned char *last) {
    const __m256i low_table = nibble_table(plain_tables.low);
    const __m256i high_table = nibble_table(plain_tables.high);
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
  line_start(const unsigned char *lower, const unsigned char *at) {
    const ClassSplats &k = opaque(class_splats);
    for (; at - lower >= 32; at -= 32) {
      const uint32_t found = where(load(at - 32), k.line_feed);
      if (found != 0)
        return at - __builtin_clz(found);
    }
    return line_start_scalar(lower, at);
  }
  [[gnu::target("avx2")]] static const unsigned char *
  find_end(const unsigned char *&at, const unsigned char *last) {
    const ClassSplats &k = class_splats;
    for (; at <= last; at += block_size) {
      const __m256i low = load(at);
      const __m256i high = load(at + 32);
      const uint64_t ends =
          uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
              same(low, k.line_feed), same(low, k.end_of_file))))} |
          uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(
              same(high, k.line_feed), same(high, k.end_of_file))))}
              << 32;
      if (ends != 0)
        return at + __builtin_ctzll(ends);
    }
    return nullptr;
  }
  [[gnu::target("avx2")]] static ByteClasses classify(const unsigned char *at) {
    const Half low = classify_32(at);
    const Half high = classify_32(at + 32);
    const auto join = [](uint32_t first, uint32_t second) {
      return uint64_t{first} | (uint64_t{second} << 32);
    };
    return {join(low.line_feeds, high.line_feeds),
            join(low.carriage_returns, high.carriage_returns),
            join(low.end_of_file, high.end_of_file),
            join(low.markers, high.markers)};
  }
  // Copies `size` bytes, reading and writing up to 63 bytes past the end:
  // the first 64 go at once, which is most lines whole, with no loop to
  // mispredict; longer runs go four vectors to a step, and what is left
  // after them in two or four.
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
    copy_32(to, from);
    copy_32(to + 32, from + 32);
  }
  [[gnu::target("avx2")]] static void copy_32(unsigned char *to,
                                              const unsigned char *from) {
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(to), load(from));
  }
};

// AVX2, and the bit-manipulation instructions (BMI1, BMI2) every processor
// with it has.
inline bool have_avx2() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("bmi2");
}
#endif
