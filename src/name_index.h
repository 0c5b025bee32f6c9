// The module names, laid out at compile time for the line search: each
// name as one masked word, the modules grouped by the first letter of
// their names, and nibble tables that test a byte for being such a first
// letter in one vector shuffle.
#pragma once

#include "module_directory.h"

#include <stddef.h>
#include <stdint.h>

namespace name_index {

// A set of modules, one bit per index in module_table.
using ModuleSet = uint16_t;
inline constexpr int max_modules = 16;
static_assert(module_count <= max_modules,
              "module sets are 16 bits wide: widen ModuleSet");

// Names are compared as one 8-byte word each.
inline constexpr size_t word_size = 8;

inline constexpr bool big_endian =
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__; // how a loaded word is laid out

constexpr size_t length_of(const char *text) {
  size_t n = 0;
  while (text[n] != '\0')
    ++n;
  return n;
}

// The word that memory holding bytes[0..7] loads as.
constexpr uint64_t word_of(const unsigned char (&bytes)[word_size]) {
  uint64_t word = 0;
  for (size_t k = 0; k < word_size; ++k) {
    const size_t shift = 8 * (big_endian ? word_size - 1 - k : k);
    word |= uint64_t{bytes[k]} << shift;
  }
  return word;
}

// One name: its first bytes as a word, zero-padded, and the mask of the
// bytes that belong to it.
struct Name {
  uint64_t word;
  uint64_t mask;
  uint8_t length;
  ModuleSet module; // the module's bit
};

constexpr Name name_of(int module) {
  const char *text = module_table[module].name;
  unsigned char bytes[word_size] = {};
  unsigned char mask[word_size] = {};
  const size_t length = length_of(text);
  for (size_t k = 0; k < length && k < word_size; ++k) {
    bytes[k] = static_cast<unsigned char>(text[k]);
    mask[k] = 0xff;
  }
  return {word_of(bytes), word_of(mask), static_cast<uint8_t>(length),
          static_cast<ModuleSet>(1u << module)};
}

constexpr bool names_fit_a_word() {
  for (int i = 0; i < module_count; ++i) {
    const size_t length = length_of(module_table[i].name);
    if (length == 0 || length > word_size)
      return false;
  }
  return true;
}
static_assert(names_fit_a_word(),
              "every module name is 1 to 8 bytes, one masked word");

// The most names that begin with the same byte.
constexpr int widest_group() {
  int widest = 0;
  for (int i = 0; i < module_count; ++i) {
    int same = 0;
    for (int j = 0; j < module_count; ++j)
      same += module_table[j].name[0] == module_table[i].name[0];
    widest = same > widest ? same : widest;
  }
  return widest;
}
inline constexpr int group_width = widest_group();

// The names that begin with one byte. Unused slots hold an empty name,
// which matches everywhere but stands for no module.
struct Group {
  Name names[group_width];
};

struct Index {
  Name names[max_modules]; // by module index
  // For each byte, its group in `groups`; 0, an empty group, for bytes no
  // name begins with.
  uint8_t group_of[256];
  Group groups[max_modules + 1];
  // Bit (b >> 4) & 7 of low_nibble[b & 15] & high_nibble[b >> 4] is set
  // for every byte b that begins a name (and for few others).
  unsigned char low_nibble[16];
  unsigned char high_nibble[16];
  // The distinct first bytes.
  unsigned char first_bytes[max_modules];
  int first_byte_count;
  // The second byte of the names that begin with each first byte, looked
  // up by the first byte's low nibble: in second_low[0] for first bytes
  // with the high nibble high_nibbles[0], in second_low[1] for the other.
  unsigned char high_nibbles[2];
  unsigned char second_low[2][16];
};

constexpr Index build_index() {
  Index index{};
  index.high_nibbles[0] =
      static_cast<unsigned char>(module_table[0].name[0] >> 4);
  for (int i = 0; i < module_count; ++i) {
    const auto high = static_cast<unsigned char>(module_table[i].name[0] >> 4);
    if (high != index.high_nibbles[0])
      index.high_nibbles[1] = high;
  }
  int groups = 1;
  for (int i = 0; i < module_count; ++i) {
    index.names[i] = name_of(i);
    const auto first = static_cast<unsigned char>(module_table[i].name[0]);
    if (index.group_of[first] == 0) {
      index.group_of[first] = static_cast<uint8_t>(groups++);
      index.first_bytes[index.first_byte_count++] = first;
      const auto bit = static_cast<unsigned char>(1u << ((first >> 4) & 7));
      index.low_nibble[first & 15] |= bit;
      index.high_nibble[first >> 4] = bit;
    }
    const int row = first >> 4 == index.high_nibbles[0] ? 0 : 1;
    index.second_low[row][first & 15] =
        static_cast<unsigned char>(module_table[i].name[1]);
    Group &group = index.groups[index.group_of[first]];
    int slot = 0;
    while (group.names[slot].length != 0)
      ++slot;
    group.names[slot] = name_of(i);
  }
  return index;
}

// The vector search finds pairs of first and second bytes, which holds
// for these names: at most two high nibbles among the first bytes, and one
// second byte for each first byte.
constexpr bool pairs_are_unique() {
  for (int i = 0; i < module_count; ++i) {
    const char *name = module_table[i].name;
    if (name[1] == '\0')
      return false;
    const unsigned char high = static_cast<unsigned char>(name[0]) >> 4;
    int highs_seen = 0;
    unsigned char highs[2] = {};
    for (int j = 0; j < module_count; ++j) {
      const char *other = module_table[j].name;
      if (other[0] == name[0] && other[1] != name[1])
        return false;
      const unsigned char h = static_cast<unsigned char>(other[0]) >> 4;
      if (highs_seen == 0 ||
          (h != highs[0] && (highs_seen < 2 || h != highs[1]))) {
        if (highs_seen == 2)
          return false;
        highs[highs_seen++] = h;
      }
    }
    (void)high;
  }
  return true;
}
static_assert(pairs_are_unique(),
              "names of two or more bytes, with one second byte for each "
              "first byte, and first bytes of at most two high nibbles");

inline constexpr Index index = build_index();

} // namespace name_index
