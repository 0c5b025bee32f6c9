// The name search, the one rule for where each module's name first
// occurs in a span of a line. A finder gives the places where a name may
// begin, a step of places at a time; each such place is confirmed with
// masked words (line_words.h), and Occurrences keeps the first place of
// each module. The finders differ by instruction set only: plain code
// takes every byte that begins a name, SSE2 sixteen places a step, AVX2
// thirty-two with its pair filter (name_finder_avx2.h), and so does
// WebAssembly SIMD128 in the plain path (name_finder_wasm.h). The search is
// built over any index of names; the program's is name_index::search_index.
#pragma once

#include "assumption.h"
#include "line_words.h"
#include "module_directory.h"
#include "name_finder_avx2.h"
#include "name_finder_wasm.h"
#include "name_index.h"
#include "ordinal_reader.h"

#include <stddef.h>
#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace name_search {

using name_index::max_modules;
using name_index::ModuleSet;
using name_index::word_size;

// The first occurrences of the names in a span, module by module. Only
// the places of the modules in `found` are ever read, so that the others
// need no initial value.
struct Occurrences {
  ModuleSet wanted;                     // modules whose names are looked for
  ModuleSet found;                      // those found
  const unsigned char *at[max_modules]; // where, for each one found
};

// The rule of first occurrences: of the modules whose names stand at
// `place`, those still wanted first occur there. Each module's places come
// in order. Returns whether any module is still wanted.
[[gnu::always_inline]] inline bool record(Occurrences &found, ModuleSet modules,
                                          const unsigned char *place) {
  modules &= found.wanted;
  for (ModuleSet left = modules; left != 0;
       left &= static_cast<ModuleSet>(left - 1))
    found.at[__builtin_ctz(left)] = place;
  found.found |= modules;
  found.wanted = static_cast<ModuleSet>(found.wanted & ~modules);
  return found.wanted != 0;
}

// All modules of an index.
template <const auto &index> constexpr ModuleSet all_modules() {
  return static_cast<ModuleSet>((1u << index.count) - 1);
}

// The bits of the first `count` of the `width` places of a step
// (0 < count, width <= 64).
constexpr uint64_t first_places(ptrdiff_t count, ptrdiff_t width) {
  assume_that(count > 0 && width > 0 && width <= 64);
  return count >= width ? ~uint64_t{0} >> (64 - width)
                        : (uint64_t{1} << count) - 1;
}

// Plain code: no steps, each byte on its own.
template <const auto &index> struct ScalarFinder {
  static constexpr ptrdiff_t width = 1;
};

#if defined(__SSE2__)
// Sixteen places a step, a compare for each first byte of a name; the
// step loads `reach` bytes from its start.
template <const auto &index> struct Sse2Finder {
  static constexpr ptrdiff_t width = 16;
  static constexpr ptrdiff_t reach =
      width + static_cast<ptrdiff_t>(word_size) - 1;
  static constexpr bool compares_all_names = false;

  static uint64_t starts(const unsigned char *at) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    __m128i found = _mm_setzero_si128();
    for (int k = 0; k < index.first_byte_count; ++k)
      found = _mm_or_si128(
          found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(
                                           index.first_bytes[k]))));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  }

  static ModuleSet names_at(const unsigned char *at, const unsigned char *end) {
    return line_words::names_in_word<index>(line_words::line_word(at, end),
                                            *at);
  }
};
#endif

template <const auto &index, Isa isa> struct FinderFor {
  using type = ScalarFinder<index>;
};
#if defined(__SSE2__)
template <const auto &index> struct FinderFor<index, Isa::sse2> {
  using type = Sse2Finder<index>;
};
#endif
#if defined(__x86_64__)
template <const auto &index> struct FinderFor<index, Isa::avx2> {
  using type = name_finder_avx2::Finder<index>;
};
#endif
#if defined(__wasm_simd128__)
// A WebAssembly build with SIMD128 takes the plain path with its finder.
template <const auto &index> struct FinderFor<index, Isa::scalar> {
  using type = name_finder_wasm::Finder<index>;
};
#endif

// A step with more places where a name may begin than this compares
// every name at every place, where the finder can.
inline constexpr int few_starts = 3;

// Confirms the names at the places `starts` of the step at `at`, one by
// one, in a piece ending at `end`; the finder's reach from `at` can be
// loaded. Returns whether any module is still wanted.
template <class Finder>
[[gnu::always_inline]] inline bool
confirm_places(Occurrences &found, const unsigned char *at, uint64_t starts,
               const unsigned char *end) {
  for (; starts != 0; starts &= starts - 1) {
    const unsigned char *place = at + __builtin_ctzll(starts);
    if (!record(found, Finder::names_at(place, end), place))
      return false;
  }
  return true;
}

// The same for a step with many places, with the finder that compares
// every name at every place at once: the first place of each module's
// name among the step's first `count` places that ends by `end`.
template <const auto &index, class Finder>
[[gnu::always_inline]] inline bool
confirm_all_places(Occurrences &found, const unsigned char *at, ptrdiff_t count,
                   const unsigned char *end) {
  uint64_t places[max_modules];
  const uint64_t valid = first_places(count, Finder::width);
  for (ModuleSet modules = Finder::all_names(at, places) & found.wanted;
       modules != 0; modules &= static_cast<ModuleSet>(modules - 1)) {
    const int module = __builtin_ctz(modules);
    // Near the end of the piece, a name must end by `end`.
    const ptrdiff_t fit = end - at - index.names[module].length + 1;
    const uint64_t here = places[module] & valid &
                          (fit <= 0 ? 0 : first_places(fit, Finder::width));
    if (here != 0 && !record(found, static_cast<ModuleSet>(1u << module),
                             at + __builtin_ctzll(here)))
      return false;
  }
  return true;
}

// The search: the first occurrences in [begin, stop) of the names of
// `found.wanted`, in a piece that ends at `end` (stop <= end), so that a
// name must end by `end`; bytes up to `loadable` may be loaded. Steps go
// while their reach ends by `loadable`; the rest goes byte by byte.
template <const auto &index, Isa isa>
[[gnu::always_inline]] inline void
find_names(Occurrences &found, const unsigned char *begin,
           const unsigned char *stop, const unsigned char *end,
           const unsigned char *loadable) {
  using Finder = typename FinderFor<index, isa>::type;
  const unsigned char *at = begin;
  if constexpr (Finder::width > 1) {
    for (; at < stop && loadable - at >= Finder::reach; at += Finder::width) {
      const ptrdiff_t count = stop - at;
      const uint64_t starts =
          Finder::starts(at) & first_places(count, Finder::width);
      if (starts == 0)
        continue;
      if constexpr (Finder::compares_all_names) {
        if (__builtin_popcountll(starts) > few_starts) {
          if (!confirm_all_places<index, Finder>(found, at, count, end))
            return;
          continue;
        }
      }
      if (!confirm_places<Finder>(found, at, starts, end))
        return;
    }
  }
  for (; at < stop; ++at)
    if (index.group_of[*at] != 0 &&
        !record(found, line_words::names_at<index>(at, end, loadable), at))
      return;
}

// The annotation of a line held whole, ending at `end`, from the first
// occurrences of its names: their ordinals in directory order until one
// is not 0, looked up through the memo, if any.
template <Isa isa>
[[gnu::always_inline]] inline Annotation
annotation_from(const Occurrences &found, const unsigned char *end,
                const unsigned char *loadable, lookup::Memo *memo) {
  for (ModuleSet modules = found.found; modules != 0;
       modules &= static_cast<ModuleSet>(modules - 1)) {
    const int module = __builtin_ctz(modules);
    const int16_t ordinal = ordinals::ordinal_after<isa>(
        found.at[module] + name_index::search_index.names[module].length, end,
        loadable);
    if (ordinal != 0)
      return lookup::annotation_in<isa>(static_cast<int16_t>(module), ordinal,
                                        memo);
  }
  return no_annotation;
}

// The rule for a line held whole: the first occurrence of every name,
// then their ordinals.
template <Isa isa>
[[gnu::always_inline]] inline Annotation
annotate_whole_line(const unsigned char *begin, const unsigned char *end,
                    const unsigned char *loadable, lookup::Memo *memo) {
  constexpr const auto &index = name_index::search_index;
  Occurrences found; // NOLINT(cppcoreguidelines-pro-type-member-init)
  found.wanted = all_modules<index>();
  found.found = 0;
  find_names<index, isa>(found, begin, end, end, loadable);
  return annotation_from<isa>(found, end, loadable, memo);
}

} // namespace name_search
