// The module names, laid out at compile time for the line search: each
// name as one masked word, the modules grouped by the first letter of
// their names, and nibble tables that test a byte for being such a first
// letter in one vector shuffle (the one builder of such tables is here).
#pragma once

#include "module_directory.h"

#include <stddef.h>
#include <stdint.h>

namespace name_index {

// Nibble tables for a class of bytes: `low[b & 15] & high[b >> 4]` is
// non-zero for exactly the bytes of the class, each distinct high nibble
// among them owning one bit. A vector byte shuffle looks both up, for 32
// bytes at once. Exact while the class has at most eight high nibbles.
struct NibbleTables {
  unsigned char low[16];
  unsigned char high[16];
  int high_nibbles; // how many distinct ones: the bits used
};

constexpr NibbleTables nibble_tables_of(const unsigned char *bytes, int count) {
  NibbleTables tables{};
  int bit_of_high[16] = {};
  for (int k = 0; k < count; ++k) {
    const int high = bytes[k] >> 4;
    if (bit_of_high[high] == 0)
      bit_of_high[high] = 1 << tables.high_nibbles++;
    if (tables.high_nibbles > 8)
      return tables; // each user asserts against this
    tables.high[high] = static_cast<unsigned char>(bit_of_high[high]);
    tables.low[bytes[k] & 15] |= static_cast<unsigned char>(bit_of_high[high]);
  }
  return tables;
}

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

constexpr bool name_fits_a_word(const ModuleEntry &module) {
  const size_t length = length_of(module.name);
  return length > 0 && length <= word_size;
}

constexpr bool names_fit_a_word() {
  bool all = true;
  for (const ModuleEntry &module : module_table)
    all = all && name_fits_a_word(module);
  return all;
}
static_assert(names_fit_a_word(),
              "every module name is 1 to 8 bytes, one masked word");

// The most names that begin with the same byte.
constexpr int widest_group() {
  int widest = 0;
  for (const ModuleEntry &module : module_table) {
    int same = 0;
    for (const ModuleEntry &other : module_table)
      // No <numeric> in the freestanding build.
      // cppcheck-suppress useStlAlgorithm
      same += other.name[0] == module.name[0];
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
  Index built{};
  built.high_nibbles[0] =
      static_cast<unsigned char>(module_table[0].name[0] >> 4);
  for (const ModuleEntry &module : module_table) {
    const auto high = static_cast<unsigned char>(module.name[0] >> 4);
    if (high != built.high_nibbles[0])
      built.high_nibbles[1] = high;
  }
  int groups = 1;
  for (int i = 0; i < module_count; ++i) {
    built.names[i] = name_of(i);
    const auto first = static_cast<unsigned char>(module_table[i].name[0]);
    if (built.group_of[first] == 0) {
      built.group_of[first] = static_cast<uint8_t>(groups++);
      built.first_bytes[built.first_byte_count++] = first;
    }
    const int row = first >> 4 == built.high_nibbles[0] ? 0 : 1;
    built.second_low[row][first & 15] =
        static_cast<unsigned char>(module_table[i].name[1]);
    Group &group = built.groups[built.group_of[first]];
    int slot = 0;
    while (group.names[slot].length != 0)
      ++slot;
    group.names[slot] = name_of(i);
  }
  return built;
}

// The vector search finds pairs of first and second bytes, which holds
// for these names: two bytes or more each, one second byte for each first
// byte, and first bytes of at most two high nibbles.
constexpr bool pairs_are_unique() {
  const auto high_of = [](const char *name) {
    return static_cast<unsigned char>(name[0]) >> 4;
  };
  for (const ModuleEntry &module : module_table) {
    if (module.name[1] == '\0')
      return false;
    for (const ModuleEntry &other : module_table) {
      if (other.name[0] == module.name[0] && other.name[1] != module.name[1])
        return false;
      if (high_of(other.name) != high_of(module_table[0].name) &&
          high_of(other.name) != high_of(module.name) &&
          high_of(module.name) != high_of(module_table[0].name))
        return false; // a third high nibble
    }
  }
  return true;
}
static_assert(pairs_are_unique(),
              "names of two bytes or more, one second byte for each first "
              "byte, first bytes of at most two high nibbles");

// No name begins another, so at most one module's name stands at any
// place of a line.
constexpr bool no_name_begins_another() {
  for (const ModuleEntry &module : module_table)
    for (const ModuleEntry &other : module_table) {
      if (&other == &module)
        continue;
      size_t k = 0;
      while (module.name[k] != '\0' && module.name[k] == other.name[k])
        ++k;
      if (module.name[k] == '\0')
        return false;
    }
  return true;
}
static_assert(no_name_begins_another(),
              "at most one name stands at a place of a line");

inline constexpr Index search_index = build_index();

// The bytes that begin a name.
inline constexpr NibbleTables first_byte_tables =
    nibble_tables_of(search_index.first_bytes, search_index.first_byte_count);
static_assert(first_byte_tables.high_nibbles <= 8,
              "first bytes of names of at most eight high nibbles");

} // namespace name_index
