// Finding module names with AVX2, 32 places of a line at a time: where a
// name may begin, and which names stand at a place. A place is a byte
// that is the first byte of some name with the bytes after it that some
// name that begins with it has (the pair filter, name_index::pairs_fit).
// The tables are built at compile time from the index.
#pragma once

#if defined(__x86_64__)
#include "line_words.h"
#include "name_index.h"
#include "splat.h"

#include <immintrin.h>
#include <stdint.h>

#include <utility>

namespace name_finder_avx2 {

using name_index::ModuleSet;
using name_index::word_size;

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
struct PairTables {
  Splat first_low;
  Splat first_high;
  Splat key_high;
  Splat after[name_index::max_pair_ways];
  Splat nibble;
};

// What follows a first byte, as a step compares it: its second byte, or
// where three bytes are compared, the second XORed with the third moved
// up a bit (pair_hash), so that one compare a way takes both. Where a hash
// of other bytes meets a name's, the place is only one more to confirm.
// The step moves the third bytes up in 16-bit lanes, so that the top bit
// of a place's second byte comes into its hash too: a name's second byte
// is below 0x80 (name_index::pairs_fit), and its own places' hashes are
// as here.
constexpr unsigned char pair_hash(unsigned char second, unsigned char third) {
  return static_cast<unsigned char>(second ^ (third << 1));
}

template <const auto &index> constexpr PairTables build_pair_tables() {
  const NibbleTables first =
      nibble_tables_of(index.first_bytes, index.first_byte_count);
  PairTables built{doubled(first.low),
                   doubled(first.high),
                   doubled(index.key_of_high),
                   {},
                   splat_of(0x0f)};
  for (int w = 0; w < index.ways; ++w) {
    unsigned char follows[16] = {};
    for (int key = 0; key < 16; ++key)
      follows[key] = index.prefix == 3 ? pair_hash(index.after[w][0][key],
                                                   index.after[w][1][key])
                                       : index.after[w][0][key];
    built.after[w] = doubled(follows);
  }
  return built;
}

template <const auto &index>
inline constexpr PairTables pair_tables = build_pair_tables<index>();

// The names of each group as the confirm compares them, four lanes at
// once: their words and masks, and the modules of each set of lanes that
// can match. An unused lane has a full mask and a zero word, which no word
// that begins with a name's first byte matches.
inline constexpr int lanes = 4;

struct alignas(32) GroupLanes {
  uint64_t words[lanes];
  uint64_t masks[lanes];
};

struct AllGroupLanes {
  GroupLanes of[name_index::max_modules + 1];
  ModuleSet modules[name_index::max_modules + 1][1 << lanes];
};

template <const auto &index> constexpr AllGroupLanes build_group_lanes() {
  AllGroupLanes built{};
  for (int g = 0; g <= name_index::max_modules; ++g) {
    for (int lane = 0; lane < lanes; ++lane) {
      built.of[g].masks[lane] = ~uint64_t{0};
      if (lane >= index.group_width)
        continue;
      const name_index::Name &name = index.groups[g].names[lane];
      if (name.length == 0)
        continue;
      built.of[g].words[lane] = name.word;
      built.of[g].masks[lane] = name.mask;
    }
    constexpr int used = index.group_width < lanes ? index.group_width : lanes;
    for (int hits = 0; hits < 1 << lanes; ++hits)
      for (int lane = 0; lane < used; ++lane)
        if ((hits >> lane & 1) != 0)
          built.modules[g][hits] |= index.groups[g].names[lane].module;
  }
  return built;
}

template <const auto &index>
inline constexpr AllGroupLanes group_lanes = build_group_lanes<index>();

// Each byte of each name across a vector, for the compares of every name
// at every place.
struct NameSplats {
  Splat of[name_index::max_modules][word_size];
};

template <const auto &index> constexpr NameSplats build_name_splats() {
  NameSplats splats{};
  for (int m = 0; m < index.count; ++m) {
    const name_index::Name &name = index.names[m];
    for (size_t k = 0; k < name.length; ++k) {
      splats.of[m][k] = splat_of(name_index::byte_of(name, k));
    }
  }
  return splats;
}

template <const auto &index>
inline constexpr NameSplats name_splats = build_name_splats<index>();

template <const auto &index, int M>
inline constexpr name_index::NameEnds
    name_ends = name_index::ends_of(index.names[M].length);

// The finder: 32 places a step, which loads `reach` bytes from the step's
// start.
template <const auto &index> struct Finder {
  static_assert(index.pairs,
                "the pair filter needs every name 2 bytes or more, the "
                "second below 0x80, a key of its own for each first byte "
                "(keys_of), and at most max_pair_ways prefixes after one "
                "first byte");
  static_assert(index.ways >= 1);
  static_assert(nibble_tables_of(index.first_bytes, index.first_byte_count)
                        .high_nibbles <= 8,
                "the first bytes have at most eight high nibbles, one bit "
                "each in a byte-wide table");

  static constexpr ptrdiff_t width = 32;
  static constexpr ptrdiff_t reach =
      width + static_cast<ptrdiff_t>(word_size) - 1;
  static constexpr bool compares_all_names = true;

  [[gnu::target("avx2")]] static __m256i load(const unsigned char *at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
  }

  // The places among the 32 at `at` that begin a name's first bytes
  // (index.prefix of them): the low and the high nibble of each byte look
  // up bit sets in two tables, which meet only for first bytes, and the
  // tables of each way, by the first byte's key, give what must follow
  // (pair_hash). Up to 34 bytes are loaded. The bytes repeated across
  // a vector are read through opaque(), so that the compares take them from
  // memory rather than building them in registers.
  [[gnu::target("avx2")]] static uint64_t starts(const unsigned char *at) {
    const PairTables &in = pair_tables<index>;
    const PairTables &splats = opaque(pair_tables<index>);
    const __m256i bytes = load(at);
    const __m256i low = _mm256_and_si256(bytes, vector_of(splats.nibble));
    const __m256i high =
        _mm256_and_si256(_mm256_srli_epi16(bytes, 4), vector_of(splats.nibble));
    const __m256i first =
        _mm256_and_si256(_mm256_shuffle_epi8(vector_of(in.first_low), low),
                         _mm256_shuffle_epi8(vector_of(in.first_high), high));
    // Most words of most lines hold no first byte at all.
    if (_mm256_testz_si256(first, first))
      return 0;
    // For each byte, its key, and by that the bytes that must follow it.
    const __m256i key = _mm256_xor_si256(
        low, _mm256_shuffle_epi8(vector_of(in.key_high), high));
    // What follows each place: the byte after it, or the hash of the two.
    __m256i follows = load(at + 1);
    if constexpr (index.prefix == 3)
      follows = _mm256_xor_si256(follows, _mm256_slli_epi16(load(at + 2), 1));
    __m256i found = _mm256_setzero_si256();
    for (int w = 0; w < index.ways; ++w)
      found = _mm256_or_si256(
          found, _mm256_cmpeq_epi8(follows, _mm256_shuffle_epi8(
                                                vector_of(in.after[w]), key)));
    const __m256i none = _mm256_cmpeq_epi8(first, _mm256_setzero_si256());
    return static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_andnot_si256(none, found)));
  }

  // The modules whose names stand at `at`, a place where one may begin,
  // in a line ending at `end` (at < end); a word can be loaded at `at`.
  // All names of the group are compared at once, where they fit the
  // lanes.
  [[gnu::target("avx2")]] static ModuleSet names_at(const unsigned char *at,
                                                    const unsigned char *end) {
    const uint64_t word = line_words::line_word(at, end);
    if constexpr (index.group_width <= lanes) {
      const int group = index.group_of[*at];
      const GroupLanes &names = group_lanes<index>.of[group];
      const __m256i masked = _mm256_and_si256(
          _mm256_set1_epi64x(static_cast<long long>(word)),
          _mm256_load_si256(reinterpret_cast<const __m256i *>(names.masks)));
      const __m256i hits = _mm256_cmpeq_epi64(
          masked,
          _mm256_load_si256(reinterpret_cast<const __m256i *>(names.words)));
      return group_lanes<index>.modules[group][_mm256_movemask_pd(
          _mm256_castsi256_pd(hits))];
    } else {
      return line_words::names_in_word<index>(word, *at);
    }
  }

  // The places among the 32 at `at` at which module M's whole name
  // stands; `reach` bytes are loaded. Every byte of the name is compared
  // at every place, without a branch.
  template <int M, size_t... K>
  [[gnu::target("avx2")]] static __m256i
  name_at_each(const unsigned char *at, const NameSplats &splats,
               std::index_sequence<K...> /*bytes*/) {
    __m256i all = _mm256_set1_epi8(-1);
    ((all = _mm256_and_si256(
          all, _mm256_cmpeq_epi8(load(at + K), vector_of(splats.of[M][K])))),
     ...);
    return all;
  }

  // The places at which module M's name has at least its first two and
  // last two bytes.
  template <int M, int... J>
  [[gnu::target("avx2")]] static __m256i
  name_ends_at_each(const unsigned char *at, const NameSplats &splats,
                    std::integer_sequence<int, J...> /*ends*/) {
    constexpr const name_index::NameEnds &ends = name_ends<index, M>;
    __m256i all = _mm256_set1_epi8(-1);
    ((all = _mm256_and_si256(
          all, _mm256_cmpeq_epi8(load(at + ends.offsets[J]),
                                 vector_of(splats.of[M][ends.offsets[J]])))),
     ...);
    return all;
  }

  // For text with many places where a name may begin, as text made to
  // mislead a search has: the places among the 32 at `at` at which each
  // module's name stands, in `places`, the modules with any in the
  // result. A superset found with fewer compares comes first.
  template <int... M>
  [[gnu::target("avx2")]] static ModuleSet
  all_names(const unsigned char *at,
            uint64_t (&places)[name_index::max_modules],
            std::integer_sequence<int, M...> /*modules*/) {
    const NameSplats &splats = opaque(name_splats<index>);
    __m256i any = _mm256_setzero_si256();
    ((any = _mm256_or_si256(
          any,
          name_ends_at_each<M>(
              at, splats,
              std::make_integer_sequence<int, name_ends<index, M>.count>{}))),
     ...);
    if (_mm256_testz_si256(any, any))
      return 0;
    ModuleSet modules = 0;
    ((places[M] = static_cast<uint32_t>(_mm256_movemask_epi8(name_at_each<M>(
          at, splats, std::make_index_sequence<index.names[M].length>{})))),
     ...);
    ((modules |= static_cast<ModuleSet>(places[M] != 0 ? 1u << M : 0u)), ...);
    return modules;
  }

  [[gnu::target("avx2")]] static ModuleSet
  all_names(const unsigned char *at,
            uint64_t (&places)[name_index::max_modules]) {
    return all_names(at, places,
                     std::make_integer_sequence<int, index.count>{});
  }
};

} // namespace name_finder_avx2
#endif
