#include "line_search.h"

#include "buffer_slack.h"
#include "line_words.h"
#include "name_finder_avx2.h"
#include "splat.h"

#if defined(__SSE2__)
#include <emmintrin.h>

#include <utility>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using name_index::ModuleSet;
using name_index::search_index;
using name_index::word_size;
using namespace line_words;

const unsigned char *digits_end_scalar(const unsigned char *at,
                                       const unsigned char *end) {
  while (end - at >= static_cast<ptrdiff_t>(word_size) &&
         all_digits(load_word(at)))
    at += word_size;
  while (at < end && is_digit(*at))
    ++at;
  return at;
}

// 10^k modulo 2^16, for k = 0 to 8.
constexpr uint16_t powers_of_ten[word_size + 1] = {
    1, 10, 100, 1000, 10000, 34464, 16960, 38528, 57600};

// The value modulo 2^16 of `value` followed by the first `head` (1 to 7)
// bytes of `word`, which are digits.
uint16_t append_head(uint16_t value, uint64_t word, size_t head) {
  return static_cast<uint16_t>(value * uint32_t{powers_of_ten[head]} +
                               head_digits(word, head));
}

// The value modulo 2^16 of `value` followed by the digits [from, to). As
// 10^16 is a multiple of 2^16, only the last sixteen digits can count.
// They go in whole words of eight, the first few padded in front with
// zeros where a word can be loaded from them before `loadable`.
uint16_t append_digits(uint16_t value, const unsigned char *from,
                       const unsigned char *to, const unsigned char *loadable) {
  constexpr ptrdiff_t counted = 16;
  if (to - from > counted) {
    value = 0;
    from = to - counted;
  }
  const auto head = static_cast<size_t>(to - from) % word_size;
  if (head != 0 && loadable - from >= static_cast<ptrdiff_t>(word_size)) {
    value = append_head(value, load_word(from), head);
    from += head;
  }
  for (; (to - from) % static_cast<ptrdiff_t>(word_size) != 0; ++from)
    value = static_cast<uint16_t>(value * 10u + (*from - '0'));
  for (; from < to; from += word_size)
    value = static_cast<uint16_t>(value * uint32_t{powers_of_ten[word_size]} +
                                  eight_digits(load_word(from)));
  return value;
}

// The first occurrences in one piece of the names of some modules.
struct Occurrences {
  ModuleSet wanted;                      // modules still looked for
  ModuleSet found;                       // modules found in this piece
  const unsigned char *at[module_count]; // where, for each in `found`
};

// Calls visit(p) for each p in [at, stop) whose byte begins some name, in
// order, until it returns false.
template <typename Visit>
[[gnu::always_inline]] inline bool each_start_scalar(const unsigned char *at,
                                                     const unsigned char *stop,
                                                     Visit &visit) {
  for (; at < stop; ++at)
    if (search_index.group_of[*at] != 0 && !visit(at))
      return false;
  return true;
}

#if defined(__x86_64__)
// Each byte of each name repeated across a vector, for the compares below
// to take straight from memory.
constexpr auto build_splats() {
  struct Splats {
    Splat of[module_count][word_size];
  } splats{};
  for (int m = 0; m < module_count; ++m)
    for (size_t k = 0; k < search_index.names[m].length; ++k)
      splats.of[m][k] =
          splat_of(static_cast<unsigned char>(module_table[m].name[k]));
  return splats;
}

constexpr auto name_splats = build_splats();
using Splats = decltype(name_splats);

template <int M>
using name_positions =
    std::make_integer_sequence<int, search_index.names[M].length>;

// The bytes of each name that text made of near misses (pieces of names)
// rarely matches all at once: the first two and the last two.
struct NameEnds {
  int count;
  int offsets[4];
};

constexpr NameEnds ends_of(size_t length) {
  NameEnds ends{};
  const auto last = static_cast<int>(length) - 1;
  for (int offset : {0, 1, last - 1, last})
    if (offset >= 0 &&
        (ends.count == 0 || offset > ends.offsets[ends.count - 1]))
      ends.offsets[ends.count++] = offset;
  return ends;
}

template <int M>
inline constexpr NameEnds name_ends = ends_of(search_index.names[M].length);

template <int M>
using name_end_indexes = std::make_integer_sequence<int, name_ends<M>.count>;
#endif

#if defined(__SSE2__)
// Sixteen positions at a time. A word is worth comparing with the names
// when it holds the first byte of some name.
struct Sse2Lanes {
  static constexpr ptrdiff_t width = 16;
  static constexpr bool compares_all_names = false;
  static __m128i same(const unsigned char *at, unsigned char c) {
    return _mm_cmpeq_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)),
        _mm_set1_epi8(static_cast<char>(c)));
  }
  static uint64_t bits(__m128i found) {
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  }
  // The positions of the word at `at` that hold a decimal digit.
  static uint64_t digits(const unsigned char *at) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    return bits(_mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                              _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), bytes)));
  }
  static uint64_t name_starts(const unsigned char *at) {
    __m128i found = _mm_setzero_si128();
    for (int k = 0; k < search_index.first_byte_count; ++k)
      found = _mm_or_si128(found, same(at, search_index.first_bytes[k]));
    return bits(found);
  }
};
#endif

#if defined(__x86_64__)
// Thirty-two positions at a time. A word is worth comparing with the
// names when it holds a name's first two bytes (name_finder_avx2.h).
class Avx2Lanes {
public:
  using Vector = __m256i;
  static constexpr ptrdiff_t width = 32;
  static constexpr bool compares_all_names = true;
  [[gnu::target("avx2")]] static Vector ones() { return _mm256_set1_epi8(-1); }
  [[gnu::target("avx2")]] static Vector none() {
    return _mm256_setzero_si256();
  }
  [[gnu::target("avx2")]] static Vector both(Vector a, Vector b) {
    return _mm256_and_si256(a, b);
  }
  [[gnu::target("avx2")]] static Vector either(Vector a, Vector b) {
    return _mm256_or_si256(a, b);
  }
  [[gnu::target("avx2")]] static Vector load(const unsigned char *at) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
  }
  [[gnu::target("avx2")]] static Vector same(const unsigned char *at,
                                             const Splat &splat) {
    return _mm256_cmpeq_epi8(load(at), vector_of(splat));
  }
  [[gnu::target("avx2")]] static uint64_t bits(Vector found) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(found));
  }
  // The positions of the word at `at` that hold a decimal digit.
  [[gnu::target("avx2")]] static uint64_t digits(const unsigned char *at) {
    const Vector bytes = load(at);
    return bits(
        _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8('0' - 1)),
                         _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), bytes)));
  }
  [[gnu::target("avx2")]] static uint64_t name_starts(const unsigned char *at) {
    return name_finder_avx2::name_pairs(at);
  }

  // The positions of the word at which module M's whole name stands;
  // `at` must have width + 7 bytes loadable. Every name is compared at
  // every position, without a branch.
  template <int M, int... K>
  [[gnu::target("avx2")]] static Vector
  name_at_each(const unsigned char *at, const Splats &splats,
               std::integer_sequence<int, K...> /*bytes*/) {
    Vector all = ones();
    ((all = both(all, same(at + K, splats.of[M][K]))), ...);
    return all;
  }

  // The positions of the word at which module M's name has at least its
  // first two and last two bytes.
  template <int M, int... J>
  [[gnu::target("avx2")]] static Vector
  name_ends_at_each(const unsigned char *at, const Splats &splats,
                    std::integer_sequence<int, J...> /*ends*/) {
    Vector all = ones();
    ((all = both(all, same(at + name_ends<M>.offsets[J],
                           splats.of[M][name_ends<M>.offsets[J]]))),
     ...);
    return all;
  }

  // The positions of the word at which some name may stand: a superset,
  // found with fewer compares, of those at which one does.
  template <int... M>
  [[gnu::target("avx2")]] static uint64_t
  any_name_in(const unsigned char *at,
              std::integer_sequence<int, M...> /*modules*/) {
    const Splats &splats = opaque(name_splats);
    Vector any = none();
    ((any =
          either(any, name_ends_at_each<M>(at, splats, name_end_indexes<M>{}))),
     ...);
    return bits(any);
  }

  // The same for each module on its own.
  template <int... M>
  [[gnu::target("avx2")]] static void
  names_in(const unsigned char *at, uint64_t (&positions)[module_count],
           std::integer_sequence<int, M...> /*modules*/) {
    const Splats &splats = opaque(name_splats);
    ((positions[M] = bits(name_at_each<M>(at, splats, name_positions<M>{}))),
     ...);
  }
};
#endif

#if defined(__SSE2__)
// Records the first occurrences in the word at `at` of the names of
// `found.wanted`, comparing every name at every one of its `valid`
// positions at once.
template <class Lanes>
[[gnu::always_inline]] inline void
find_in_word(Occurrences &found, const unsigned char *at, uint64_t valid,
             const unsigned char *end) {
  constexpr ptrdiff_t width = Lanes::width;
  constexpr ptrdiff_t reach = width + static_cast<ptrdiff_t>(word_size) - 1;
  constexpr auto modules = std::make_integer_sequence<int, module_count>{};
  if ((Lanes::any_name_in(at, modules) & valid) == 0)
    return;
  uint64_t positions[module_count];
  Lanes::names_in(at, positions, modules);
  ModuleSet hits = 0;
  for (int module = 0; module < module_count; ++module)
    hits |= static_cast<ModuleSet>(((positions[module] & valid) != 0 ? 1u : 0u)
                                   << module);
  hits &= found.wanted;
  for (; hits != 0; hits &= static_cast<ModuleSet>(hits - 1)) {
    const int module = __builtin_ctz(hits);
    uint64_t here = positions[module] & valid;
    if (end - at < reach) {
      // Near the end of the piece: a name must end by `end`.
      const ptrdiff_t fit = end - at - search_index.names[module].length + 1;
      here &= fit <= 0       ? 0
              : fit >= width ? ~uint64_t{0}
                             : (uint64_t{1} << fit) - 1;
    }
    if (here != 0) {
      found.at[module] = at + __builtin_ctzll(here);
      found.found |= static_cast<ModuleSet>(1u << module);
      found.wanted = static_cast<ModuleSet>(found.wanted & ~(1u << module));
    }
  }
}

// Finds the first occurrences in [at, stop) of the names of `found.wanted`
// a word of Lanes::width positions at a time, while the word and seven
// bytes after it end at `loadable` or before; the rest goes one by one.
// Where a word holds a few places a name may begin, each is confirmed on
// its own; where it holds many (as text made to mislead a search does),
// the lanes that can compare every name at once do so.
template <class Lanes, typename Visit>
[[gnu::always_inline]] inline void
find_in_lanes(Occurrences &found, const unsigned char *at,
              const unsigned char *stop, const unsigned char *end,
              const unsigned char *loadable, Visit &visit) {
  constexpr ptrdiff_t width = Lanes::width;
  constexpr ptrdiff_t reach = width + static_cast<ptrdiff_t>(word_size) - 1;
  constexpr int few_starts = 3;
  for (; at < stop && loadable - at >= reach; at += width) {
    const uint64_t valid = stop - at >= width
                               ? ~uint64_t{0} >> (64 - width)
                               : (uint64_t{1} << (stop - at)) - 1;
    uint64_t starts = Lanes::name_starts(at) & valid;
    if (starts == 0)
      continue;
    if constexpr (Lanes::compares_all_names) {
      if (__builtin_popcountll(starts) > few_starts) {
        find_in_word<Lanes>(found, at, valid, end);
        if (found.wanted == 0)
          return;
        continue;
      }
    }
    for (; starts != 0; starts &= starts - 1)
      if (!visit(at + __builtin_ctzll(starts)))
        return;
  }
  each_start_scalar(at, stop, visit);
}
#endif

// The end of the run of decimal digits at `at`, or `end` if it runs that
// far: two vectors of bytes at a time while they can be loaded before
// `loadable`, so that a run of up to 63 digits takes one step and one
// branch, then a word of eight at a time.
template <class Lanes>
[[gnu::always_inline]] inline const unsigned char *
digits_end_in_lanes(const unsigned char *at, const unsigned char *end,
                    const unsigned char *loadable) {
  constexpr ptrdiff_t width = Lanes::width;
  constexpr uint64_t lanes = ~uint64_t{0} >> (64 - 2 * width);
  for (; at < end && loadable - at >= 2 * width; at += 2 * width) {
    const uint64_t digits =
        Lanes::digits(at) | (Lanes::digits(at + width) << width);
    const uint64_t others = ~digits & lanes;
    if (others != 0) {
      at += __builtin_ctzll(others);
      return at < end ? at : end;
    }
  }
  return at < end ? digits_end_scalar(at, end) : end;
}

// The same with the finder's lanes.
template <Isa finder>
[[gnu::always_inline]] inline const unsigned char *
digits_end(const unsigned char *at, const unsigned char *end,
           [[maybe_unused]] const unsigned char *loadable) {
#if defined(__x86_64__)
  if constexpr (finder == Isa::avx2)
    return digits_end_in_lanes<Avx2Lanes>(at, end, loadable);
#endif
#if defined(__SSE2__)
  if constexpr (finder == Isa::sse2)
    return digits_end_in_lanes<Sse2Lanes>(at, end, loadable);
#endif
  return digits_end_scalar(at, end);
}

// The ordinal a finished reading gives, as signed.
int16_t ordinal_of(const OrdinalReader &reader) {
  return static_cast<int16_t>(reader.negative
                                  ? static_cast<uint16_t>(0u - reader.value)
                                  : reader.value);
}

// Reads the ordinal after a name, from `at` as far as `end` or the end
// of the number; bytes up to `loadable` may be loaded.
template <Isa finder>
[[gnu::always_inline]] inline const unsigned char *
read_ordinal_from(OrdinalReader &reader, const unsigned char *at,
                  const unsigned char *end, const unsigned char *loadable) {
  using Phase = OrdinalReader::Phase;
  Phase &phase = reader.phase;
  switch (phase) {
  case Phase::skip_one:
    if (at == end)
      return at;
    ++at;
    phase = Phase::blanks;
    [[fallthrough]];
  case Phase::blanks:
    while (at < end && (*at == ' ' || *at == '\t'))
      ++at;
    if (at == end)
      return at;
    if (*at == '+' || *at == '-')
      reader.negative = *at++ == '-';
    phase = Phase::digits;
    [[fallthrough]];
  case Phase::digits: {
    // Most numbers are shorter than a word: one word read does them.
    if (loadable - at >= static_cast<ptrdiff_t>(word_size)) {
      const uint64_t word = load_word(at);
      const uint64_t non = non_digits(word);
      if (non != 0) {
        size_t count = leading_digits(non);
        if (static_cast<ptrdiff_t>(count) >= end - at)
          count = static_cast<size_t>(end - at);
        else
          phase = Phase::done;
        if (count != 0)
          reader.value = append_head(reader.value, word, count);
        return at + count;
      }
    }
    const unsigned char *run = digits_end<finder>(at, end, loadable);
    reader.value = append_digits(reader.value, at, run, loadable);
    if (run < end)
      phase = Phase::done;
    return run;
  }
  case Phase::done:
    break;
  }
  return at;
}

} // namespace

void LineSearch::start_line() {
  wanted_ = static_cast<ModuleSet>((1u << module_count) - 1);
  reading_ = 0;
  winner_ = module_count;
}

// A module has a non-zero ordinal: those after it can no longer matter.
[[gnu::always_inline]] inline void LineSearch::won_by(int module) {
  if (module >= winner_)
    return;
  winner_ = module;
  winning_ordinal_ = ordinal_of(readers_[module]);
  const auto before = static_cast<ModuleSet>((1u << module) - 1);
  wanted_ &= before;
  reading_ &= before;
}

// Reads a module's ordinal from `from` on; it is complete, or its reading
// goes on in the next piece, which starts at `stop`.
template <Isa finder>
[[gnu::always_inline]] inline void
LineSearch::read_ordinal(int module, const unsigned char *from,
                         const unsigned char *stop, const unsigned char *end,
                         const unsigned char *loadable, bool last) {
  const auto bit = static_cast<ModuleSet>(1u << module);
  OrdinalReader &reader = readers_[module];
  const unsigned char *next =
      read_ordinal_from<finder>(reader, from, end, loadable);
  if (last || reader.phase == OrdinalReader::Phase::done) {
    reading_ = static_cast<ModuleSet>(reading_ & ~bit);
    if (ordinal_of(reader) != 0)
      won_by(module);
  } else {
    reading_ |= bit;
    resume_[module] = static_cast<uint8_t>(next - stop);
  }
}

namespace {

// Finds, in [begin, stop) of a piece ending at `end`, the first occurrence
// of each name of `found.wanted`, with the finder's way of finding the
// positions where a name may begin; bytes up to `loadable` may be loaded.
template <Isa finder>
[[gnu::always_inline]] inline void
find_names(Occurrences &found, const unsigned char *begin,
           const unsigned char *stop, const unsigned char *end,
           const unsigned char *loadable) {
  auto visit = [&](const unsigned char *at) {
    const ModuleSet modules = names_at(at, end, loadable) & found.wanted;
    if (modules == 0)
      return true;
    for (ModuleSet left = modules; left != 0;
         left &= static_cast<ModuleSet>(left - 1))
      found.at[__builtin_ctz(left)] = at;
    found.found |= modules;
    found.wanted = static_cast<ModuleSet>(found.wanted & ~modules);
    return found.wanted != 0;
  };
  if constexpr (finder == Isa::scalar) {
    each_start_scalar(begin, stop, visit);
  } else {
#if defined(__SSE2__)
    if constexpr (finder == Isa::sse2)
      find_in_lanes<Sse2Lanes>(found, begin, stop, end, loadable, visit);
#endif
#if defined(__x86_64__)
    if constexpr (finder == Isa::avx2)
      find_in_lanes<Avx2Lanes>(found, begin, stop, end, loadable, visit);
#endif
  }
}

// The ordinal after a name that ends at `at`, in a line ending at `end`.
template <Isa isa>
[[gnu::always_inline]] inline int16_t
ordinal_after(const unsigned char *at, const unsigned char *end,
              const unsigned char *loadable) {
  OrdinalReader reader;
  read_ordinal_from<isa>(reader, at, end, loadable);
  return ordinal_of(reader);
}

// The annotation from the first occurrences of the names in a line held
// whole: their ordinals in directory order until one is not 0.
template <Isa isa>
[[gnu::always_inline]] inline Annotation
annotation_from(const Occurrences &found, const unsigned char *end,
                const unsigned char *loadable) {
  for (ModuleSet modules = found.found; modules != 0;
       modules &= static_cast<ModuleSet>(modules - 1)) {
    const int module = __builtin_ctz(modules);
    const int16_t ordinal = ordinal_after<isa>(
        found.at[module] + search_index.names[module].length, end, loadable);
    if (ordinal != 0)
      return annotation_of(static_cast<int16_t>(module), ordinal);
  }
  return {false, nullptr, 0};
}

// The rule for a line held whole: the first occurrence of every name, then
// their ordinals.
template <Isa isa>
[[gnu::always_inline]] inline Annotation
annotate_line_with(const unsigned char *begin, const unsigned char *end,
                   const unsigned char *loadable) {
  Occurrences found; // NOLINT(cppcoreguidelines-pro-type-member-init)
  found.wanted = static_cast<ModuleSet>((1u << module_count) - 1);
  found.found = 0;
  find_names<isa>(found, begin, end, end, loadable);
  return annotation_from<isa>(found, end, loadable);
}

} // namespace

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten, gnu::noinline]] Annotation
annotate_any_line_avx2(const unsigned char *begin, const unsigned char *end,
                       const unsigned char *loadable) {
  return annotate_line_with<Isa::avx2>(begin, end, loadable);
}

// A short line with more than this many places where a name may stand
// takes the general search, which does better with many.
constexpr int few_starts_in_short_line = 4;

[[gnu::target("avx2"), gnu::flatten]] Annotation
annotate_short_line_avx2(uint64_t starts, const unsigned char *begin,
                         const unsigned char *end,
                         const unsigned char *loadable) {
  if (__builtin_popcountll(starts) > few_starts_in_short_line)
    return annotate_any_line_avx2(begin, end, loadable);
  const unsigned char *at[module_count];
  ModuleSet found = 0;
  for (; starts != 0; starts &= starts - 1) {
    const unsigned char *place = begin + __builtin_ctzll(starts);
    name_finder_avx2::LaneName name{};
    if (!name_finder_avx2::name_at(place, end, name))
      continue;
    const auto bit = static_cast<ModuleSet>(1u << name.module);
    if ((found & bit) == 0) {
      at[name.module] = place;
      found |= bit;
    }
  }
  // In directory order, until an ordinal is not 0.
  for (; found != 0; found &= static_cast<ModuleSet>(found - 1)) {
    const int module = __builtin_ctz(found);
    const int16_t ordinal = short_line_ordinal(
        at[module] + search_index.names[module].length, end, loadable);
    if (ordinal != 0)
      return lookup::annotation_in(static_cast<int16_t>(module), ordinal);
  }
  return {false, nullptr, 0};
}

[[gnu::target("avx2"), gnu::flatten]] int16_t
ordinal_after_avx2(const unsigned char *at, const unsigned char *end,
                   const unsigned char *loadable) {
  OrdinalReader reader;
  read_ordinal_from<Isa::avx2>(reader, at, end, loadable);
  return ordinal_of(reader);
}
#endif
#if defined(__SSE2__)
template <>
Annotation annotate_line<Isa::sse2>(const unsigned char *begin,
                                    const unsigned char *end,
                                    const unsigned char *loadable) {
  return annotate_line_with<Isa::sse2>(begin, end, loadable);
}
#endif
template <>
Annotation annotate_line<Isa::scalar>(const unsigned char *begin,
                                      const unsigned char *end,
                                      const unsigned char *loadable) {
  return annotate_line_with<Isa::scalar>(begin, end, loadable);
}

Annotation annotate_line(Isa isa, const unsigned char *begin,
                         const unsigned char *end,
                         const unsigned char *loadable) {
  switch (isa) {
#if defined(__x86_64__)
  case Isa::avx2:
    return annotate_line<Isa::avx2>(begin, end, loadable);
#endif
#if defined(__SSE2__)
  case Isa::sse2:
    return annotate_line<Isa::sse2>(begin, end, loadable);
#endif
  default:
    return annotate_line<Isa::scalar>(begin, end, loadable);
  }
}

template <Isa finder>
[[gnu::always_inline]] inline const unsigned char *
LineSearch::search_with(const unsigned char *begin, const unsigned char *end,
                        bool last, bool may_read_past, PlainRun plain) {
  const unsigned char *stop = last ? end : end - held_back;
  const unsigned char *loadable = may_read_past ? end + word_slack : end;
  // Numbers that ran on from the previous piece. A reading can be due past
  // the end only when the byte it skipped was a CR that turned out to
  // begin the line end: the name then ended the line.
  for (ModuleSet modules = reading_; modules != 0;
       modules &= static_cast<ModuleSet>(modules - 1)) {
    const int module = __builtin_ctz(modules);
    const unsigned char *from =
        end - begin > resume_[module] ? begin + resume_[module] : end;
    read_ordinal<finder>(module, from, stop, end, loadable, last);
  }
  if (wanted_ == 0)
    return stop;
  // Only the entries of modules in `found` are ever read.
  Occurrences found; // NOLINT(cppcoreguidelines-pro-type-member-init)
  found.wanted = wanted_;
  found.found = 0;
  // The starts to look at: [begin, stop), or the parts of it before and
  // after the plain run, in order, so that first occurrences stay first.
  const unsigned char *from[2] = {begin, stop};
  const unsigned char *to[2] = {stop, stop};
  if (plain.to > plain.from && plain.from < stop && plain.to > begin) {
    to[0] = plain.from > begin ? plain.from : begin;
    from[1] = plain.to < stop ? plain.to : stop;
  }
  for (int part = 0; part < 2 && found.wanted != 0; ++part)
    find_names<finder>(found, from[part], to[part], end, loadable);
  wanted_ = static_cast<ModuleSet>(wanted_ & ~found.found);
  // In directory order, so that the first with a non-zero ordinal stops
  // the reading of those after it.
  for (ModuleSet modules = found.found; modules != 0;
       modules &= static_cast<ModuleSet>(modules - 1)) {
    const int module = __builtin_ctz(modules);
    if (module > winner_)
      break;
    readers_[module] = OrdinalReader{};
    read_ordinal<finder>(module,
                         found.at[module] + search_index.names[module].length,
                         stop, end, loadable, last);
  }
  return stop;
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten]] const unsigned char *
LineSearch::search_avx2(const unsigned char *begin, const unsigned char *end,
                        bool last, bool may_read_past, PlainRun plain) {
  return search_with<Isa::avx2>(begin, end, last, may_read_past, plain);
}
#endif

const unsigned char *LineSearch::search(const unsigned char *begin,
                                        const unsigned char *end, bool last,
                                        bool may_read_past, Isa finder,
                                        PlainRun plain) {
  switch (finder) {
#if defined(__x86_64__)
  case Isa::avx2:
    return search_avx2(begin, end, last, may_read_past, plain);
#endif
#if defined(__SSE2__)
  case Isa::sse2:
    return search_with<Isa::sse2>(begin, end, last, may_read_past, plain);
#endif
  default:
    return search_with<Isa::scalar>(begin, end, last, may_read_past, plain);
  }
}

Annotation LineSearch::result(bool marked) const {
  if (!marked || winner_ == module_count)
    return {false, nullptr, 0};
  return annotation_of(static_cast<int16_t>(winner_), winning_ordinal_);
}
