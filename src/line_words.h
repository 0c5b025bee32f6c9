// The word-at-a-time steps of the line rule, shared by every form of the
// search: loading a word of a line, the masked-word confirm of the names
// that begin at a place, and the decimal digits of an ordinal, tested and
// added up eight bytes at once.
#pragma once

#include "bytes.h"
#include "name_index.h"

#include <stddef.h>
#include <stdint.h>

namespace line_words {

using name_index::big_endian;
using name_index::ModuleSet;
using name_index::search_index;
using name_index::word_size;

inline uint64_t load_word(const unsigned char *at) {
  uint64_t word;
  bytes::copy(reinterpret_cast<unsigned char *>(&word), at, word_size);
  return word;
}

// The `room` (less than eight) bytes at `at` as the first bytes of a word
// padded with zeros, built in a register: no bytes past them are read.
inline uint64_t load_partial_word(const unsigned char *at, size_t room) {
  unsigned char bytes[word_size] = {};
  for (size_t k = 0; k < room; ++k)
    bytes[k] = at[k];
  return name_index::word_of(bytes);
}

// For each count of 0 to 8, the mask of that many first bytes of a word
// in memory.
struct FirstBytes {
  uint64_t masks[word_size + 1];
};

constexpr FirstBytes first_bytes_masks() {
  FirstBytes built{};
  for (size_t count = 0; count <= word_size; ++count) {
    unsigned char bytes[word_size] = {};
    for (size_t k = 0; k < count; ++k)
      bytes[k] = 0xff;
    built.masks[count] = name_index::word_of(bytes);
  }
  return built;
}

inline constexpr FirstBytes first_bytes = first_bytes_masks();

// The word at `at` of a line with `room` bytes left from there, the bytes
// past the line zeroed; a word can be loaded at `at`.
inline uint64_t line_word(const unsigned char *at, size_t room) {
  const uint64_t word = load_word(at);
  return room >= word_size ? word : word & first_bytes.masks[room];
}

// The modules whose names begin the word `word`, which starts with `first`:
// one masked word compare for each name of the group of `first`, without a
// branch between them. Bytes past the end of a line are zero in `word`, so
// that a name that does not fit, having no zero byte, is no match.
[[gnu::always_inline]] inline ModuleSet names_in_word(uint64_t word,
                                                      unsigned char first) {
  const name_index::Group &group =
      search_index.groups[search_index.group_of[first]];
  ModuleSet modules = 0;
  for (const name_index::Name &name : group.names) {
    const bool match = ((word ^ name.word) & name.mask) == 0;
    modules |= static_cast<ModuleSet>(name.module & -ModuleSet{match});
  }
  return modules;
}

// The modules whose names begin at `at`, in a piece ending at `end`;
// bytes up to `loadable` may be loaded.
[[gnu::always_inline]] inline ModuleSet
names_at(const unsigned char *at, const unsigned char *end,
         const unsigned char *loadable) {
  const auto room = static_cast<size_t>(end - at);
  const uint64_t word = loadable - at >= static_cast<ptrdiff_t>(word_size)
                            ? line_word(at, room)
                            : load_partial_word(at, room);
  return names_in_word(word, *at);
}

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
// (a carry out of it), which nothing reads.
inline uint64_t non_digits(uint64_t word) {
  constexpr uint64_t high = 0xf0f0f0f0f0f0f0f0;
  constexpr uint64_t sixes = 0x0606060606060606;
  const uint64_t values = first_byte_lowest(word) ^ zero_digits;
  return (values | (values + sixes)) & high;
}

inline bool is_digit(unsigned char c) {
  return static_cast<unsigned>(c - '0') < 10;
}

inline bool all_digits(uint64_t word) { return non_digits(word) == 0; }

// How many of the word's bytes, first in memory first, are digits before
// the first that is not; `non` is non_digits(word), not 0 (it is 0 when
// all eight are).
inline size_t leading_digits(uint64_t non) {
  return static_cast<size_t>(__builtin_ctzll(non)) / 8;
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

// The number the eight decimal digits of a word stand for, first digit
// first in memory.
inline uint32_t eight_digits(uint64_t word) {
  return digit_values(first_byte_lowest(word) - zero_digits);
}

// The number the first `count` (1 to 7) bytes of `word` stand for, which
// are digits. Taking '0' from every byte borrows only into the bytes after
// the digits, which the shift then drops, putting zeros in front.
inline uint32_t head_digits(uint64_t word, size_t count) {
  return digit_values((first_byte_lowest(word) - zero_digits)
                      << (8 * (word_size - count)));
}

// The common ordinal after a name that ends at `at`, in a line ending at
// `end`: one character skipped, then one to seven digits and a byte that
// is not one, or the end of the line. Read from one word, which must be
// loadable after the skipped character; the bytes past the line are
// zeroed, so that they are no digits. False, with `ordinal` unset, when
// the number takes another form (blanks, a sign, eight digits or more,
// none at all).
template <uint32_t (*sum)(uint64_t) = digit_values>
[[gnu::always_inline]] inline bool quick_ordinal(const unsigned char *at,
                                                 const unsigned char *end,
                                                 int16_t &ordinal) {
  if (at == end) {
    ordinal = 0;
    return true; // no character to skip, no number
  }
  const unsigned char *digits = at + 1;
  const uint64_t word = line_word(digits, static_cast<size_t>(end - digits));
  const uint64_t non = non_digits(word);
  if (non == 0)
    return false;
  const size_t count = leading_digits(non);
  if (count == 0)
    return false;
  ordinal = static_cast<int16_t>(sum((first_byte_lowest(word) - zero_digits)
                                     << (8 * (word_size - count))));
  return true;
}

} // namespace line_words
