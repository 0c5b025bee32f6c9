#include "line_search.h"

#include "bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

using name_index::index;
using name_index::ModuleSet;
using name_index::word_size;

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

uint64_t load_word(const unsigned char *at) {
  uint64_t word;
  bytes::copy(reinterpret_cast<unsigned char *>(&word), at, word_size);
  return word;
}

// True when all eight bytes of the word are decimal digits: each has the
// high nibble 3, and adding 6 carries out of no low nibble.
bool all_digits(uint64_t word) {
  constexpr uint64_t high = 0xf0f0f0f0f0f0f0f0;
  constexpr uint64_t threes = 0x3030303030303030;
  constexpr uint64_t sixes = 0x0606060606060606;
  return (word & high) == threes && ((word + sixes) & high) == threes;
}

const unsigned char *digits_end(const unsigned char *at,
                                const unsigned char *end) {
  while (end - at >= static_cast<ptrdiff_t>(word_size) &&
         all_digits(load_word(at)))
    at += word_size;
  while (at < end && is_digit(*at))
    ++at;
  return at;
}

// The value modulo 2^16 of `value` followed by the digits [from, to). As
// 10^16 is a multiple of 2^16, only the last sixteen digits can count.
uint16_t append_digits(uint16_t value, const unsigned char *from,
                       const unsigned char *to) {
  constexpr ptrdiff_t counted = 16;
  if (to - from > counted) {
    value = 0;
    from = to - counted;
  }
  for (; from < to; ++from)
    value = static_cast<uint16_t>(value * 10u + (*from - '0'));
  return value;
}

// The modules whose names begin at `at`, in a piece ending at `end`: one
// masked word compare for each name of the group of the byte at `at`,
// without a branch between them. The word is loaded whole where it may
// run past `end`; bytes past the end never count, as a name that does not
// fit is no match.
template <bool check_fit>
[[gnu::always_inline]] inline ModuleSet
names_in_word(const name_index::Group &group, uint64_t word, size_t room) {
  ModuleSet modules = 0;
  for (const name_index::Name &name : group.names) {
    bool match = ((word ^ name.word) & name.mask) == 0;
    if constexpr (check_fit)
      match = match && name.length <= room;
    modules |= static_cast<ModuleSet>(name.module & -ModuleSet{match});
  }
  return modules;
}

[[gnu::always_inline]] inline ModuleSet
names_at(const unsigned char *at, const unsigned char *end, bool whole_word) {
  const name_index::Group &group = index.groups[index.group_of[*at]];
  const auto room = static_cast<size_t>(end - at);
  if (room >= word_size)
    return names_in_word<false>(group, load_word(at), room);
  if (whole_word)
    return names_in_word<true>(group, load_word(at), room);
  unsigned char padded[word_size] = {};
  for (size_t k = 0; k < room; ++k)
    padded[k] = at[k];
  return names_in_word<true>(group, load_word(padded), room);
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
    if (index.group_of[*at] != 0 && !visit(at))
      return false;
  return true;
}

// The same in words of Lanes::width bytes, which may be loaded while they
// end at `loadable` or before.
template <class Lanes, typename Visit>
[[gnu::always_inline]] inline void
each_start_in_lanes(const unsigned char *at, const unsigned char *stop,
                    const unsigned char *loadable, Visit &visit) {
  constexpr ptrdiff_t width = Lanes::width;
  const Lanes lanes;
  while (at < stop && loadable - at >= width) {
    uint64_t starts = lanes.first_bytes(at);
    if (stop - at < width)
      starts &= (uint64_t{1} << (stop - at)) - 1;
    for (; starts != 0; starts &= starts - 1)
      if (!visit(at + __builtin_ctzll(starts)))
        return;
    at += width;
  }
  each_start_scalar(at, stop, visit);
}

#if defined(__SSE2__)
// First bytes of names, sixteen positions at a time: one compare for each
// distinct first byte.
struct Sse2Lanes {
  static constexpr ptrdiff_t width = 16;
  uint64_t first_bytes(const unsigned char *at) const {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    __m128i found = _mm_setzero_si128();
    for (int k = 0; k < index.first_byte_count; ++k)
      found = _mm_or_si128(
          found, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(
                                           index.first_bytes[k]))));
    return static_cast<unsigned>(_mm_movemask_epi8(found));
  }
};
#endif

#if defined(__x86_64__)
// Thirty-two positions at a time: the low and the high nibble of each
// byte look up bit sets in two tables, which meet only for first bytes;
// two more tables give the second byte that must follow each of them.
struct Avx2Lanes {
  static constexpr ptrdiff_t width = 32;
  [[gnu::target("avx2")]] static __m256i table(const unsigned char *bytes) {
    return _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes)));
  }
  __m256i low_table;
  __m256i high_table;
  __m256i second_tables[2];
  __m256i second_high;
  [[gnu::target("avx2")]] Avx2Lanes()
      : low_table(table(index.low_nibble)),
        high_table(table(index.high_nibble)),
        second_tables{table(index.second_low[0]), table(index.second_low[1])},
        second_high(
            _mm256_set1_epi8(static_cast<char>(index.high_nibbles[1]))) {}
  [[gnu::target("avx2")]] uint64_t first_bytes(const unsigned char *at) const {
    const __m256i nibble = _mm256_set1_epi8(0x0f);
    const __m256i bytes =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    const __m256i next =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 1));
    const __m256i low = _mm256_and_si256(bytes, nibble);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi16(bytes, 4), nibble);
    const __m256i first =
        _mm256_and_si256(_mm256_shuffle_epi8(low_table, low),
                         _mm256_shuffle_epi8(high_table, high));
    const __m256i second =
        _mm256_blendv_epi8(_mm256_shuffle_epi8(second_tables[0], low),
                           _mm256_shuffle_epi8(second_tables[1], low),
                           _mm256_cmpeq_epi8(high, second_high));
    const __m256i none = _mm256_cmpeq_epi8(first, _mm256_setzero_si256());
    const __m256i pair =
        _mm256_andnot_si256(none, _mm256_cmpeq_epi8(next, second));
    return static_cast<uint32_t>(_mm256_movemask_epi8(pair));
  }
};
#endif

[[gnu::always_inline]] inline const unsigned char *
read_ordinal_from(OrdinalReader &reader, const unsigned char *at,
                  const unsigned char *end) {
  using Phase = OrdinalReader::Phase;
  auto &phase = reader.phase;
  auto &negative = reader.negative;
  auto &value = reader.value;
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
      negative = *at++ == '-';
    phase = Phase::digits;
    [[fallthrough]];
  case Phase::digits: {
    const unsigned char *run = digits_end(at, end);
    value = append_digits(value, at, run);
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

const unsigned char *OrdinalReader::read(const unsigned char *at,
                                         const unsigned char *end) {
  return read_ordinal_from(*this, at, end);
}

int16_t OrdinalReader::ordinal() const {
  return static_cast<int16_t>(negative ? static_cast<uint16_t>(0u - value)
                                       : value);
}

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
  winning_ordinal_ = readers_[module].ordinal();
  const auto before = static_cast<ModuleSet>((1u << module) - 1);
  wanted_ &= before;
  reading_ &= before;
}

// Reads a module's ordinal from `from` on; it is complete, or its reading
// goes on in the next piece, which starts at `stop`.
[[gnu::always_inline]] inline void
LineSearch::read_ordinal(int module, const unsigned char *from,
                         const unsigned char *stop, const unsigned char *end,
                         bool last) {
  const auto bit = static_cast<ModuleSet>(1u << module);
  OrdinalReader &reader = readers_[module];
  const unsigned char *next = read_ordinal_from(reader, from, end);
  if (last || reader.phase == OrdinalReader::Phase::done) {
    reading_ = static_cast<ModuleSet>(reading_ & ~bit);
    if (reader.ordinal() != 0)
      won_by(module);
  } else {
    reading_ |= bit;
    resume_[module] = static_cast<uint8_t>(next - stop);
  }
}

namespace {

// Finds, in [begin, stop) of a piece ending at `end`, the first occurrence
// of each name of `found.wanted`, with the finder's way of finding the
// positions where a name may begin.
template <NameFinder finder>
[[gnu::always_inline]] inline void
find_names(Occurrences &found, const unsigned char *begin,
           const unsigned char *stop, const unsigned char *end,
           bool may_read_past) {
  auto visit = [&](const unsigned char *at) {
    const ModuleSet modules = names_at(at, end, may_read_past) & found.wanted;
    if (modules == 0)
      return true;
    for (ModuleSet left = modules; left != 0;
         left &= static_cast<ModuleSet>(left - 1))
      found.at[__builtin_ctz(left)] = at;
    found.found |= modules;
    found.wanted = static_cast<ModuleSet>(found.wanted & ~modules);
    return found.wanted != 0;
  };
  const unsigned char *loadable = may_read_past ? end + 31 : end;
  (void)loadable;
  if constexpr (finder == NameFinder::scalar)
    each_start_scalar(begin, stop, visit);
#if defined(__SSE2__)
  if constexpr (finder == NameFinder::sse2)
    each_start_in_lanes<Sse2Lanes>(begin, stop, loadable, visit);
#endif
#if defined(__x86_64__)
  if constexpr (finder == NameFinder::avx2)
    each_start_in_lanes<Avx2Lanes>(begin, stop, loadable, visit);
#endif
}

} // namespace

template <NameFinder finder>
[[gnu::always_inline]] inline const unsigned char *
LineSearch::search_with(const unsigned char *begin, const unsigned char *end,
                        bool last, bool may_read_past) {
  const unsigned char *stop = last ? end : end - held_back;
  // Numbers that ran on from the previous piece. A reading can be due past
  // the end only when the byte it skipped was a CR that turned out to
  // begin the line end: the name then ended the line.
  for (ModuleSet modules = reading_; modules != 0;
       modules &= static_cast<ModuleSet>(modules - 1)) {
    const int module = __builtin_ctz(modules);
    const unsigned char *from =
        end - begin > resume_[module] ? begin + resume_[module] : end;
    read_ordinal(module, from, stop, end, last);
  }
  if (wanted_ == 0)
    return stop;
  Occurrences found;
  found.wanted = wanted_;
  found.found = 0;
  find_names<finder>(found, begin, stop, end, may_read_past);
  wanted_ = static_cast<ModuleSet>(wanted_ & ~found.found);
  // In directory order, so that the first with a non-zero ordinal stops
  // the reading of those after it.
  for (ModuleSet modules = found.found; modules != 0;
       modules &= static_cast<ModuleSet>(modules - 1)) {
    const int module = __builtin_ctz(modules);
    if (module > winner_)
      break;
    readers_[module] = OrdinalReader{};
    read_ordinal(module, found.at[module] + index.names[module].length, stop,
                 end, last);
  }
  return stop;
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten]] const unsigned char *
LineSearch::search_avx2(const unsigned char *begin, const unsigned char *end,
                        bool last, bool may_read_past) {
  return search_with<NameFinder::avx2>(begin, end, last, may_read_past);
}
#endif

const unsigned char *LineSearch::search(const unsigned char *begin,
                                        const unsigned char *end, bool last,
                                        bool may_read_past, NameFinder finder) {
  switch (finder) {
#if defined(__x86_64__)
  case NameFinder::avx2:
    return search_avx2(begin, end, last, may_read_past);
#endif
#if defined(__SSE2__)
  case NameFinder::sse2:
    return search_with<NameFinder::sse2>(begin, end, last, may_read_past);
#endif
  default:
    return search_with<NameFinder::scalar>(begin, end, last, may_read_past);
  }
}

Annotation LineSearch::result(bool marked) const {
  if (!marked || winner_ == module_count)
    return {false, nullptr};
  return {true,
          find_ordinal_name(static_cast<int16_t>(winner_), winning_ordinal_)};
}
