// The ordinal after a name: one character of any kind is skipped, then
// blanks, one optional sign and decimal digits, kept modulo 2^16 and read
// as signed. No digits give 0.
//
// The digit rule is spelled once, here: a digit is '0' to '9', tested
// eight bytes at once (non_digits, or a vector compare for long runs), and
// digits add up as value * 10 + digit modulo 2^16 (append_digits). Over it
// go two readers: the common form read from one word (quick_ordinal), and
// OrdinalReader, which takes any form and can stop at the end of a piece
// and go on in the next.
#pragma once

#include "assumption.h"
#include "line_words.h"
#include "module_directory.h"

#include <stddef.h>
#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace ordinals {

using line_words::line_word;
using line_words::load_word;
using line_words::word_at;
using name_index::big_endian;
using name_index::word_size;

// Eight '0' digits, as a word.
inline constexpr uint64_t zero_digits = 0x3030303030303030;

// A loaded word with its first byte in memory lowest.
inline uint64_t first_byte_lowest(uint64_t word) {
  return big_endian ? __builtin_bswap64(word) : word;
}

// The digit test, for eight bytes at once, as far as the first byte that
// is not a digit: with '0' taken out by XOR, a digit is 0 to 9, so that
// neither it nor it plus 6 has a bit in the high nibble. That byte shows
// as non-zero bits and none before it do; bytes after it may show wrongly
// (a carry out of it), which nothing reads. A zero byte, as line_word
// makes of the bytes past a line, is no digit.
inline uint64_t non_digits(uint64_t word) {
  constexpr uint64_t high = 0xf0f0f0f0f0f0f0f0;
  constexpr uint64_t sixes = 0x0606060606060606;
  const uint64_t values = first_byte_lowest(word) ^ zero_digits;
  return (values | (values + sixes)) & high;
}

// How many of the word's bytes, first in memory first, are digits before
// the first that is not: 0 to 8.
inline unsigned leading_digits(uint64_t word) {
  const uint64_t non = non_digits(word);
  return non == 0 ? static_cast<unsigned>(word_size)
                  : static_cast<unsigned>(__builtin_ctzll(non)) / 8;
}

// The number eight digit values (0 to 9) stand for, the first in the
// lowest byte: pairs, then fours, then all eight, in three
// multiplications.
inline uint32_t digit_values(uint64_t values) {
  values = values * 10 + (values >> 8);
  constexpr uint64_t low_of_pairs = 0x000000ff000000ff;
  values = ((values & low_of_pairs) * (100 + (1000000ull << 32)) +
            ((values >> 16) & low_of_pairs) * (1 + (10000ull << 32))) >>
           32;
  return static_cast<uint32_t>(values);
}

// 10^k modulo 2^16, for k = 0 to 8.
inline constexpr uint16_t powers_of_ten[word_size + 1] = {
    1, 10, 100, 1000, 10000, 34464, 16960, 38528, 57600};

// `value` followed by the first `count` (1 to 8) bytes of `word`, which
// are digits, modulo 2^16. Taking '0' from every byte borrows only into
// the bytes after the digits, which the shift drops, putting zeros in
// front of the digits.
inline uint16_t append_digits(uint16_t value, uint64_t word, unsigned count) {
  assume_that(count >= 1 && count <= word_size);
  const uint64_t values = (first_byte_lowest(word) - zero_digits)
                          << (8 * (word_size - count));
  return static_cast<uint16_t>(value * uint32_t{powers_of_ten[count]} +
                               digit_values(values));
}

// `value` followed by the digits [from, to), modulo 2^16; bytes up to
// `loadable` may be loaded. As 10^16 is a multiple of 2^16, only the last
// sixteen digits count. They go in whole words, the first few alone.
inline uint16_t append_run(uint16_t value, const unsigned char *from,
                           const unsigned char *to,
                           const unsigned char *loadable) {
  constexpr ptrdiff_t counted = 16;
  if (to - from > counted) {
    value = 0;
    from = to - counted;
  }
  const auto head =
      static_cast<unsigned>(static_cast<size_t>(to - from) % word_size);
  if (head != 0) {
    value = append_digits(value, word_at(from, to, loadable), head);
    from += head;
  }
  for (; from < to; from += word_size)
    value = append_digits(value, load_word(from), word_size);
  return value;
}

// The places of the `Width` bytes at `at` that hold a digit, one bit each,
// for the instruction sets with vectors.
template <Isa isa> struct DigitLanes {
  static constexpr ptrdiff_t width = 0; // none: words only
  static uint64_t digits(const unsigned char * /*at*/) { return 0; }
};

#if defined(__SSE2__)
template <> struct DigitLanes<Isa::sse2> {
  static constexpr ptrdiff_t width = 16;
  static uint64_t digits(const unsigned char *at) {
    const __m128i bytes =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
    const __m128i digit =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
                      _mm_cmpgt_epi8(_mm_set1_epi8('9' + 1), bytes));
    return static_cast<unsigned>(_mm_movemask_epi8(digit));
  }
};
#endif

#if defined(__x86_64__)
template <> struct DigitLanes<Isa::avx2> {
  static constexpr ptrdiff_t width = 32;
  [[gnu::target("avx2")]] static uint64_t digits(const unsigned char *at) {
    const __m256i bytes =
        _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
    const __m256i digit =
        _mm256_and_si256(_mm256_cmpgt_epi8(bytes, _mm256_set1_epi8('0' - 1)),
                         _mm256_cmpgt_epi8(_mm256_set1_epi8('9' + 1), bytes));
    return static_cast<uint32_t>(_mm256_movemask_epi8(digit));
  }
};
#endif

// The end of the run of digits at `at` in a piece ending at `end`, or
// `end` if it runs that far; bytes up to `loadable` may be loaded. The
// first word is read alone, as most numbers fit it; a longer run goes on
// two vectors at a time where there are vectors, so that a run of up to 63
// digits more takes one step, then a word at a time.
template <Isa isa>
[[gnu::always_inline]] inline const unsigned char *
digits_end(const unsigned char *at, const unsigned char *end,
           const unsigned char *loadable) {
  if (at == end)
    return at;
  const unsigned first = leading_digits(word_at(at, end, loadable));
  if (first < word_size)
    return at + first;
  at += word_size;
  using Lanes = DigitLanes<isa>;
  if constexpr (Lanes::width != 0) {
    constexpr uint64_t lanes = ~uint64_t{0} >> (64 - 2 * Lanes::width);
    for (; at < end && loadable - at >= 2 * Lanes::width;
         at += 2 * Lanes::width) {
      const uint64_t digits =
          Lanes::digits(at) |
          (Lanes::digits(at + Lanes::width) << Lanes::width);
      const uint64_t others = ~digits & lanes;
      if (others != 0) {
        at += __builtin_ctzll(others);
        return at < end ? at : end;
      }
    }
  }
  for (; at < end; at += word_size) {
    const unsigned digits = leading_digits(word_at(at, end, loadable));
    if (digits < word_size)
      return at + digits;
  }
  return end;
}

// The common ordinal after a name that ends at `at`, in a line ending at
// `end`: one character skipped, then 1 to 7 digits and a byte that is not
// one, or the end of the line. Read from one word, which must be loadable
// after the skipped character. False, with `ordinal` unset, when the
// number takes another form (blanks, a sign, eight digits or more, none at
// all): the reader takes those.
[[gnu::always_inline]] inline bool quick_ordinal(const unsigned char *at,
                                                 const unsigned char *end,
                                                 int16_t &ordinal) {
  if (at == end) {
    ordinal = 0;
    return true; // no character to skip, no number
  }
  const uint64_t word = line_word(at + 1, end);
  const unsigned count = leading_digits(word);
  if (count == 0 || count == word_size)
    return false;
  ordinal = static_cast<int16_t>(append_digits(0, word, count));
  return true;
}

// The reader of any form, which can stop at the end of a piece and go on
// in the next.
class OrdinalReader {
public:
  // Reads from `at` on, as far as `end` or the end of the number; bytes up
  // to `loadable` may be loaded. Returns where it stopped.
  template <Isa isa>
  [[gnu::always_inline]] const unsigned char *
  read(const unsigned char *at, const unsigned char *end,
       const unsigned char *loadable) {
    switch (phase_) {
    case Phase::skip_one:
      if (at == end)
        return at;
      ++at;
      phase_ = Phase::blanks;
      [[fallthrough]];
    case Phase::blanks:
      while (at < end && (*at == ' ' || *at == '\t'))
        ++at;
      if (at == end)
        return at;
      if (*at == '+' || *at == '-')
        negative_ = *at++ == '-';
      phase_ = Phase::digits;
      [[fallthrough]];
    case Phase::digits: {
      const unsigned char *run = digits_end<isa>(at, end, loadable);
      value_ = append_run(value_, at, run, loadable);
      if (run < end)
        phase_ = Phase::done;
      return run;
    }
    case Phase::done:
      break;
    }
    return at;
  }

  // Whether the number has ended: nothing after it counts.
  bool done() const { return phase_ == Phase::done; }

  // The ordinal read, as signed.
  int16_t ordinal() const {
    return static_cast<int16_t>(negative_ ? static_cast<uint16_t>(0u - value_)
                                          : value_);
  }

private:
  enum class Phase : uint8_t { skip_one, blanks, digits, done };
  Phase phase_ = Phase::skip_one;
  bool negative_ = false;
  uint16_t value_ = 0; // the digits so far, modulo 2^16
};

// The ordinal after a name that ends at `at`, in a line held whole that
// ends at `end`: the common form from one word where one can be loaded,
// any other with the reader.
template <Isa isa>
[[gnu::always_inline]] inline int16_t
ordinal_after(const unsigned char *at, const unsigned char *end,
              const unsigned char *loadable) {
  int16_t ordinal;
  if (loadable - at > static_cast<ptrdiff_t>(word_size) &&
      quick_ordinal(at, end, ordinal))
    return ordinal;
  OrdinalReader reader;
  reader.read<isa>(at, end, loadable);
  return reader.ordinal();
}

} // namespace ordinals
