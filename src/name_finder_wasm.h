// Finding module names with WebAssembly SIMD128, 32 places of a line a
// step in two vectors of 16, for the page's module: where a name may
// begin, and which names stand at a place. It takes the AVX2 finder's
// steps with SIMD128's operations. Where the names suit it
// (name_index::pairs_fit), a place is a first byte of some name with the
// bytes after it that some name that begins with it has (the pair
// filter); otherwise any byte that begins a name, by nibble lookup or, for
// first bytes of more than eight high nibbles, by compares. The tables
// are built at compile time from the index.
#pragma once

#if defined(__wasm_simd128__)
#include "line_words.h"
#include "name_index.h"

#include <stddef.h>
#include <stdint.h>
#include <wasm_simd128.h>

namespace name_finder_wasm {

using name_index::byte_of;
using name_index::ends_of;
using name_index::max_modules;
using name_index::ModuleSet;
using name_index::NameEnds;
using name_index::word_size;

// Sixteen bytes of constant data, loaded as one vector.
struct alignas(16) Lanes {
  unsigned char bytes[16];
};

constexpr Lanes lanes_of(const unsigned char (&entries)[16]) {
  Lanes lanes{};
  for (int k = 0; k < 16; ++k)
    lanes.bytes[k] = entries[k];
  return lanes;
}

inline v128_t vector_of(const Lanes &lanes) {
  return wasm_v128_load(lanes.bytes);
}

// The bytes that begin a name, looked up by nibble (exact while their
// high nibbles are at most eight), and for the pair filter, the values
// that make a first byte's key, and for each way and each byte after the
// first, the byte that must follow a first byte, by its key
// (name_index::Index::after).
struct Tables {
  bool nibbles_exact;
  Lanes first_low;
  Lanes first_high;
  Lanes key_high;
  Lanes after[name_index::max_pair_ways][2];
};

template <const auto &index> constexpr Tables build_tables() {
  const NibbleTables first =
      nibble_tables_of(index.first_bytes, index.first_byte_count);
  Tables built{first.high_nibbles <= 8,
               lanes_of(first.low),
               lanes_of(first.high),
               lanes_of(index.key_of_high),
               {}};
  for (int w = 0; w < index.ways; ++w)
    for (int k = 0; k < 2; ++k)
      built.after[w][k] = lanes_of(index.after[w][k]);
  return built;
}

template <const auto &index>
inline constexpr Tables tables = build_tables<index>();

// The finder: `vectors` vectors of 16 places a step, which loads `reach`
// bytes from the step's start. Two, as the AVX2 finder's 32 places: over
// listings more or fewer made no difference that could be measured, and
// lines of near misses went best with two.
template <const auto &index> struct Finder {
  static constexpr int vectors = 2;
  static constexpr ptrdiff_t width = 16 * vectors;
  static constexpr ptrdiff_t reach =
      width + static_cast<ptrdiff_t>(word_size) - 1;
  static constexpr bool compares_all_names = true;

  using Step = v128_t[vectors];

  static v128_t load(const unsigned char *at) { return wasm_v128_load(at); }

  // One bit per place of a step, from its vectors of compare results.
  static uint64_t bits(const Step &lanes) {
    uint64_t all = 0;
    for (int v = 0; v < vectors; ++v)
      all |= static_cast<uint64_t>(wasm_i8x16_bitmask(lanes[v])) << (16 * v);
    return all;
  }

  static bool any(const Step &lanes) {
    v128_t all = lanes[0];
    for (int v = 1; v < vectors; ++v)
      all = wasm_v128_or(all, lanes[v]);
    return wasm_v128_any_true(all);
  }

  // The places among those of the step at `at` where a name may begin.
  static uint64_t starts(const unsigned char *at) {
    if constexpr (index.pairs)
      return name_pairs(at);
    else if constexpr (tables<index>.nibbles_exact)
      return first_bytes_by_nibble(at);
    else
      return first_bytes(at);
  }

  // The first bytes of names among 16 bytes: non-zero lanes where the
  // entries of the low and the high nibble meet.
  static v128_t first_lanes(v128_t low, v128_t high) {
    const Tables &in = tables<index>;
    return wasm_v128_and(wasm_i8x16_swizzle(vector_of(in.first_low), low),
                         wasm_i8x16_swizzle(vector_of(in.first_high), high));
  }

  // For each byte, by its key, the byte a way's table says must follow
  // it.
  static v128_t after(const Lanes &table, v128_t key) {
    return wasm_i8x16_swizzle(vector_of(table), key);
  }

  // The pair filter: the places that begin a name's first bytes
  // (index.prefix of them), a first byte with the bytes after it that
  // some name that begins with it has; up to two bytes more than the
  // step's places are loaded.
  static uint64_t name_pairs(const unsigned char *at) {
    const Tables &in = tables<index>;
    const v128_t nibble = wasm_i8x16_splat(0x0f);
    Step low;
    Step high;
    Step first;
    for (int v = 0; v < vectors; ++v) {
      const v128_t bytes = load(at + 16 * v);
      low[v] = wasm_v128_and(bytes, nibble);
      high[v] = wasm_u8x16_shr(bytes, 4);
      first[v] = first_lanes(low[v], high[v]);
    }
    // Most words of most lines hold no first byte at all.
    if (!any(first))
      return 0;
    Step pairs;
    for (int v = 0; v < vectors; ++v) {
      // The key: the low nibble XORed with the high nibble's value.
      const v128_t key = wasm_v128_xor(
          low[v], wasm_i8x16_swizzle(vector_of(in.key_high), high[v]));
      const v128_t second = load(at + 16 * v + 1);
      v128_t found = wasm_i8x16_splat(0);
      for (int w = 0; w < index.ways; ++w) {
        v128_t way = wasm_i8x16_eq(second, after(in.after[w][0], key));
        if constexpr (index.prefix == 3)
          way = wasm_v128_and(way, wasm_i8x16_eq(load(at + 16 * v + 2),
                                                 after(in.after[w][1], key)));
        found = wasm_v128_or(found, way);
      }
      pairs[v] =
          wasm_v128_andnot(found, wasm_i8x16_eq(first[v], wasm_i8x16_splat(0)));
    }
    return bits(pairs);
  }

  // The places whose byte begins a name, by nibble lookup...
  static uint64_t first_bytes_by_nibble(const unsigned char *at) {
    const v128_t nibble = wasm_i8x16_splat(0x0f);
    Step found;
    for (int v = 0; v < vectors; ++v) {
      const v128_t bytes = load(at + 16 * v);
      found[v] = wasm_i8x16_ne(
          first_lanes(wasm_v128_and(bytes, nibble), wasm_u8x16_shr(bytes, 4)),
          wasm_i8x16_splat(0));
    }
    return bits(found);
  }

  // ... or, for first bytes of more than eight high nibbles, one compare
  // per first byte.
  static uint64_t first_bytes(const unsigned char *at) {
    Step found;
    for (int v = 0; v < vectors; ++v) {
      const v128_t bytes = load(at + 16 * v);
      found[v] = wasm_i8x16_splat(0);
      for (int k = 0; k < index.first_byte_count; ++k)
        found[v] = wasm_v128_or(
            found[v], wasm_i8x16_eq(bytes, wasm_i8x16_splat(static_cast<int8_t>(
                                               index.first_bytes[k]))));
    }
    return bits(found);
  }

  // The modules whose names stand at `at`, a place where one may begin,
  // in a line ending at `end` (at < end); a word can be loaded at `at`.
  static ModuleSet names_at(const unsigned char *at, const unsigned char *end) {
    return line_words::names_in_word<index>(line_words::line_word(at, end),
                                            *at);
  }

  // The places of the step at `at` at which module M's name has the
  // bytes at the offsets of its ends, or, with `whole`, all its bytes;
  // `reach` bytes are loaded. Without a branch.
  template <int M, bool whole>
  static void name_lanes(const unsigned char *at, Step &lanes) {
    constexpr const name_index::Name &name = index.names[M];
    constexpr NameEnds ends = ends_of(name.length);
    constexpr int count = whole ? static_cast<int>(name.length) : ends.count;
    for (v128_t &lane : lanes)
      lane = wasm_i8x16_splat(-1);
    for (int j = 0; j < count; ++j) {
      const int k = whole ? j : ends.offsets[j];
      const v128_t byte = wasm_i8x16_splat(
          static_cast<int8_t>(byte_of(name, static_cast<size_t>(k))));
      for (int v = 0; v < vectors; ++v)
        lanes[v] =
            wasm_v128_and(lanes[v], wasm_i8x16_eq(load(at + 16 * v + k), byte));
    }
  }

  // Whether the ends of any name from module M on stand at any place of
  // the step at `at`.
  template <int M = 0> static bool any_name_ends(const unsigned char *at) {
    if constexpr (M == index.count) {
      return false;
    } else {
      Step lanes;
      name_lanes<M, false>(at, lanes);
      return any(lanes) || any_name_ends<M + 1>(at);
    }
  }

  // Each module's whole name at each place, from module M on, into
  // `places`; the modules with any.
  template <int M = 0>
  static ModuleSet whole_names(const unsigned char *at,
                               uint64_t (&places)[max_modules]) {
    if constexpr (M == index.count) {
      return 0;
    } else {
      Step lanes;
      name_lanes<M, true>(at, lanes);
      places[M] = bits(lanes);
      const auto here = static_cast<ModuleSet>(places[M] != 0 ? 1u << M : 0u);
      return static_cast<ModuleSet>(here | whole_names<M + 1>(at, places));
    }
  }

  // For text with many places where a name may begin, as text made to
  // mislead a search has: the places of the step at `at` at which each
  // module's name stands, in `places`, the modules with any in the
  // result. A superset found with fewer compares comes first.
  static ModuleSet all_names(const unsigned char *at,
                             uint64_t (&places)[max_modules]) {
    if (!any_name_ends(at))
      return 0;
    return whole_names(at, places);
  }
};

} // namespace name_finder_wasm
#endif
