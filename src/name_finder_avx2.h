// Finding module names with AVX2: the pair filter, which finds the places
// in 32 bytes where a name may begin (a byte that is the first byte of
// some name, and after it that name's second byte), and the confirm of the
// names at one place, all names of the group at once. Their tables are
// built at compile time from the names.
#pragma once

#if defined(__x86_64__)
#include "line_words.h"
#include "name_index.h"
#include "splat.h"

#include <immintrin.h>
#include <stdint.h>

namespace name_finder_avx2 {

// A 16-byte table in both halves of a vector, as it lies in memory.
constexpr Splat doubled(const unsigned char (&entries)[16]) {
  Splat splat{};
  for (int k = 0; k < 32; ++k)
    splat.bytes[k] = entries[k % 16];
  return splat;
}

// The tables of the pair filter, as whole vectors in memory, so that its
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
// and two more tables give the second byte that must follow. The bytes
// repeated across a vector are read through opaque(), so that the
// compares take them from memory rather than building them in registers.
[[gnu::target("avx2")]] inline uint64_t name_pairs(const unsigned char *at) {
  const Tables &in = tables;
  const Tables &splats = opaque(tables);
  const __m256i bytes =
      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
  const __m256i low = _mm256_and_si256(bytes, vector_of(splats.nibble));
  const __m256i high =
      _mm256_and_si256(_mm256_srli_epi16(bytes, 4), vector_of(splats.nibble));
  const __m256i first =
      _mm256_and_si256(_mm256_shuffle_epi8(vector_of(in.first_low), low),
                       _mm256_shuffle_epi8(vector_of(in.first_high), high));
  // Most words of most lines hold no first byte at all.
  if (_mm256_testz_si256(first, first))
    return 0;
  const __m256i second = _mm256_blendv_epi8(
      _mm256_shuffle_epi8(vector_of(in.second_low[0]), low),
      _mm256_shuffle_epi8(vector_of(in.second_low[1]), low),
      _mm256_cmpeq_epi8(high, vector_of(splats.second_high)));
  const __m256i none = _mm256_cmpeq_epi8(first, _mm256_setzero_si256());
  const __m256i next =
      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 1));
  const __m256i pair =
      _mm256_andnot_si256(none, _mm256_cmpeq_epi8(next, second));
  return static_cast<uint32_t>(_mm256_movemask_epi8(pair));
}

// The names of each group as the confirm compares them, four lanes at
// once: their words and masks; and apart, for each lane, its module and
// the length of its name. An unused lane has a full mask and a zero word,
// which no word that begins with a name's first byte matches.
inline constexpr int lanes = 4;
static_assert(name_index::group_width <= lanes, "a group fits the lanes");

struct alignas(32) GroupLanes {
  uint64_t words[lanes];
  uint64_t masks[lanes];
};

struct LaneName {
  uint8_t module;
  uint8_t length;
};

// By group, as in search_index.
struct AllGroupLanes {
  GroupLanes of[name_index::max_modules + 1];
  LaneName names[name_index::max_modules + 1][lanes];
};

constexpr AllGroupLanes build_group_lanes() {
  AllGroupLanes built{};
  for (int g = 0; g <= name_index::max_modules; ++g)
    for (int lane = 0; lane < lanes; ++lane) {
      built.of[g].masks[lane] = ~uint64_t{0};
      if (lane >= name_index::group_width)
        continue;
      const name_index::Name &name =
          name_index::search_index.groups[g].names[lane];
      if (name.length == 0)
        continue;
      built.of[g].words[lane] = name.word;
      built.of[g].masks[lane] = name.mask;
      built.names[g][lane] = {
          static_cast<uint8_t>(__builtin_ctz(unsigned{name.module})),
          name.length};
    }
  return built;
}

inline constexpr AllGroupLanes group_lanes = build_group_lanes();

// The lanes of `group` whose names begin `word`, one bit each: a word of a
// line at a place where a name may begin, with the bytes past the line
// zeroed (line_words::line_word), so that a name that does not fit, having
// no zero byte, is no match.
[[gnu::target("avx2")]] inline int name_lanes(uint64_t word,
                                              const GroupLanes &group) {
  const __m256i repeated = _mm256_set1_epi64x(static_cast<long long>(word));
  const __m256i masked = _mm256_and_si256(
      repeated,
      _mm256_load_si256(reinterpret_cast<const __m256i *>(group.masks)));
  const __m256i hits = _mm256_cmpeq_epi64(
      masked,
      _mm256_load_si256(reinterpret_cast<const __m256i *>(group.words)));
  return _mm256_movemask_pd(_mm256_castsi256_pd(hits));
}

// Whether a name stands at `at`, a place where the pair filter found one
// may begin, in a line ending at `end`, and if so, in `name`, its module
// and length; a word can be loaded at `at`. No name begins another, so
// one stands there at most.
[[gnu::target("avx2")]] inline bool
name_at(const unsigned char *at, const unsigned char *end, LaneName &name) {
  const int group = name_index::search_index.group_of[*at];
  const int hits =
      name_lanes(line_words::line_word(at, static_cast<size_t>(end - at)),
                 group_lanes.of[group]);
  if (hits == 0)
    return false;
  name = group_lanes.names[group][__builtin_ctz(static_cast<unsigned>(hits))];
  return true;
}

// digit_values in vector lanes: pairs, then fours, then all eight, in
// three multiply-adds.
[[gnu::target("avx2")]] inline uint32_t digit_values_in_lanes(uint64_t values) {
  const __m128i digits = _mm_cvtsi64_si128(static_cast<long long>(values));
  const __m128i pairs =
      _mm_maddubs_epi16(digits, _mm_setr_epi8(10, 1, 10, 1, 10, 1, 10, 1, 0, 0,
                                              0, 0, 0, 0, 0, 0));
  const __m128i fours =
      _mm_madd_epi16(pairs, _mm_setr_epi16(100, 1, 100, 1, 0, 0, 0, 0));
  const __m128i all =
      _mm_madd_epi16(_mm_packus_epi32(fours, fours),
                     _mm_setr_epi16(10000, 1, 0, 0, 0, 0, 0, 0));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(all));
}

} // namespace name_finder_avx2
#endif
