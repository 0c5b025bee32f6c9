// The module names, laid out at compile time for the line search: each
// name as one masked word, the names grouped by their first byte, and
// what the AVX2 pair filter needs, with whether it holds for the names.
// An index can be built over any list of names (a test builds one over a
// longer list); `search_index` is the one over the directory. The bytes
// that matter in a long line, which the classifier passes blocks without,
// are chosen here too (`long_line_bytes`).
#pragma once

#include "byte_classes.h"
#include "module_directory.h"

#include <stddef.h>
#include <stdint.h>

namespace name_index {

// A set of modules, one bit per index in module_table.
using ModuleSet = uint16_t;
inline constexpr int max_modules = 16;

// Names are compared as one 8-byte word each.
inline constexpr size_t word_size = 8;

inline constexpr bool big_endian =
    __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__; // how a loaded word is laid out

using tables::length_of;

// The word that memory holding bytes[0..7] loads as.
constexpr uint64_t word_of(const unsigned char (&bytes)[word_size]) {
  uint64_t word = 0;
  for (size_t k = 0; k < word_size; ++k) {
    const size_t shift = 8 * (big_endian ? word_size - 1 - k : k);
    word |= uint64_t{bytes[k]} << shift;
  }
  return word;
}

// The names an index is built over, in directory order.
struct NameList {
  const char *names[max_modules];
  int count;
};

constexpr NameList directory_names() {
  static_assert(module_count <= max_modules,
                "module sets are 16 bits wide: widen ModuleSet");
  NameList list{};
  for (const ModuleEntry &module : module_table)
    list.names[list.count++] = module.name;
  return list;
}

// One name: its bytes as a word, zero-padded, and the mask of the bytes
// that belong to it.
struct Name {
  uint64_t word;
  uint64_t mask;
  uint8_t length;
  ModuleSet module; // the module's bit; none for an unused slot
};

constexpr Name name_of(const char *text, int module) {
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

// Byte `k` of a name, as it lies in memory.
constexpr unsigned char byte_of(const Name &name, size_t k) {
  const auto shift = static_cast<int>(8 * (big_endian ? word_size - 1 - k : k));
  return static_cast<unsigned char>(name.word >> shift);
}

// The bytes of a name that text made of near misses (pieces of names)
// rarely matches all at once: the first two and the last two, as far as
// the name has them.
struct NameEnds {
  int count;
  int offsets[4];
};

constexpr NameEnds ends_of(size_t length) {
  NameEnds ends{};
  const auto last = static_cast<int>(length) - 1;
  const int wanted[] = {0, 1, last - 1, last};
  for (int offset : wanted)
    if (offset >= 0 && offset <= last &&
        (ends.count == 0 || offset > ends.offsets[ends.count - 1]))
      ends.offsets[ends.count++] = offset;
  return ends;
}

// Every name is one masked word: 1 to 8 bytes. The line search holds back
// word_size - 1 bytes of a piece for this.
constexpr bool names_fit_a_word(const NameList &list) {
  for (int i = 0; i < list.count; ++i) {
    const size_t length = length_of(list.names[i]);
    if (length == 0 || length > word_size)
      return false;
  }
  return list.count <= max_modules;
}

// The most names that begin with the same byte.
constexpr int widest_group(const NameList &list) {
  int widest = 0;
  for (int i = 0; i < list.count; ++i) {
    int same = 0;
    for (int j = 0; j < list.count; ++j)
      same += list.names[j][0] == list.names[i][0] ? 1 : 0;
    widest = same > widest ? same : widest;
  }
  return widest;
}

// Whether some name begins another, so that two names can stand at one
// place of a line.
constexpr bool a_name_begins_another(const NameList &list) {
  for (int i = 0; i < list.count; ++i)
    for (int j = 0; j < list.count; ++j) {
      if (i == j)
        continue;
      size_t k = 0;
      while (list.names[i][k] != '\0' && list.names[i][k] == list.names[j][k])
        ++k;
      if (list.names[i][k] == '\0')
        return true;
    }
  return false;
}

// The pair filter (name_finder_avx2.h) takes a place where the first
// bytes of a name stand: the first byte looked up by its nibbles, and the
// bytes after it compared with those of each name that begins with it,
// looked up in 16-byte tables by a key of the first byte (keys_of). It
// compares the second byte; where names that begin with one byte differ
// in their second, as SYSTEM and SHELL would, the third too, as text
// holds far more words that begin with S than with SY or SH, and fewer
// again with SYS or SHE. Each distinct prefix after one first byte is a
// way, a compare more; COMM and COMMDLG would share theirs.
inline constexpr int max_pair_ways = 4;

// The keys of the first bytes: a first byte's low nibble XORed with a
// value for its high nibble, chosen so that no two first bytes share a
// key; `found` says whether such values were found. They are for the
// directory's first bytes, A to Z but for one or two, and for any few
// first bytes; a list of many might have none.
struct Keys {
  unsigned char of_high[16];
  bool found;
};

constexpr Keys keys_of(const NameList &list) {
  Keys keys{{}, true};
  bool taken[16] = {};
  bool chosen[16] = {};
  for (int i = 0; i < list.count; ++i) {
    const int high = static_cast<unsigned char>(list.names[i][0]) >> 4;
    if (chosen[high])
      continue;
    chosen[high] = true;
    bool lows[16] = {};
    for (int j = 0; j < list.count; ++j) {
      const auto first = static_cast<unsigned char>(list.names[j][0]);
      if (first >> 4 == high)
        lows[first & 15] = true;
    }
    int value = -1;
    for (int c = 0; c < 16 && value < 0; ++c) {
      bool clear = true;
      for (int low = 0; low < 16; ++low)
        clear = clear && !(lows[low] && taken[low ^ c]);
      value = clear ? c : -1;
    }
    if (value < 0)
      return {{}, false};
    keys.of_high[high] = static_cast<unsigned char>(value);
    for (int low = 0; low < 16; ++low)
      if (lows[low])
        taken[low ^ value] = true;
  }
  return keys;
}

// Whether the first `length` bytes of two names are the same.
constexpr bool same_prefix(const char *a, const char *b, int length) {
  for (int k = 0; k < length; ++k)
    if (a[k] != b[k])
      return false;
  return true;
}

// The most distinct prefixes of `length` bytes among the names that begin
// with one byte.
constexpr int prefix_ways(const NameList &list, int length) {
  int widest = 0;
  for (int i = 0; i < list.count; ++i) {
    int ways = 0;
    for (int j = 0; j < list.count; ++j) {
      if (list.names[j][0] != list.names[i][0])
        continue;
      bool seen = false;
      for (int k = 0; k < j; ++k)
        seen = seen || same_prefix(list.names[k], list.names[j], length);
      ways += seen ? 0 : 1;
    }
    widest = ways > widest ? ways : widest;
  }
  return widest;
}

// The bytes the pair filter compares: two, or three where names that
// begin with one byte differ in their second and every name has three.
constexpr int filtered_prefix(const NameList &list) {
  if (prefix_ways(list, 2) == 1)
    return 2;
  for (int i = 0; i < list.count; ++i)
    if (length_of(list.names[i]) < 3)
      return 2;
  return 3;
}

// Whether the pair filter finds every place a name begins: each name has
// two bytes or more, the second below 0x80 (as module names are text),
// the first bytes have keys of their own, and no first byte has more than
// max_pair_ways ways.
constexpr bool pairs_fit(const NameList &list) {
  for (int i = 0; i < list.count; ++i)
    if (list.names[i][1] == '\0' ||
        static_cast<unsigned char>(list.names[i][1]) >= 0x80)
      return false;
  return prefix_ways(list, filtered_prefix(list)) <= max_pair_ways &&
         keys_of(list).found;
}

// The names that begin with one byte. Unused slots hold an empty name,
// which matches everywhere but stands for no module.
template <int Width> struct Group { Name names[static_cast<size_t>(Width)]; };

template <int Width> struct Index {
  static constexpr int group_width = Width;
  int count;               // of names
  Name names[max_modules]; // by module index
  // For each byte, its group in `groups`; 0, an empty group, for bytes no
  // name begins with.
  uint8_t group_of[256];
  Group<Width> groups[max_modules + 1];
  // The distinct first bytes.
  unsigned char first_bytes[max_modules];
  int first_byte_count;
  // For the pair filter, where `pairs` holds: of the names that begin with
  // each first byte, the `prefix - 1` bytes after it, one prefix in each
  // of `ways` ways: after[w][k][key] is the (k + 1)-th byte after the
  // first byte with that key, its low nibble XORed with key_of_high of its
  // high nibble. A first byte with fewer prefixes than `ways` has its
  // first in the ways left over.
  bool pairs;
  int prefix;
  int ways;
  unsigned char key_of_high[16];
  unsigned char after[max_pair_ways][2][16];
  // No name begins another: at most one stands at a place.
  bool one_name_per_place;
};

template <int Width> constexpr Index<Width> build_index(const NameList &list) {
  Index<Width> built{};
  built.count = list.count;
  built.pairs = pairs_fit(list);
  built.prefix = filtered_prefix(list);
  built.ways = built.pairs ? prefix_ways(list, built.prefix) : 0;
  const Keys keys = keys_of(list);
  for (int high = 0; high < 16; ++high)
    built.key_of_high[high] = keys.of_high[high];
  built.one_name_per_place = !a_name_begins_another(list);
  int groups = 1;
  for (int i = 0; i < list.count; ++i) {
    const char *text = list.names[i];
    built.names[i] = name_of(text, i);
    const auto first = static_cast<unsigned char>(text[0]);
    if (built.group_of[first] == 0) {
      built.group_of[first] = static_cast<uint8_t>(groups++);
      built.first_bytes[built.first_byte_count++] = first;
    }
    if (built.pairs) {
      const int key = (first & 15) ^ keys.of_high[first >> 4];
      for (int w = 0; w < built.ways; ++w) {
        bool fits = true; // the way is free, or holds this prefix
        for (int k = 0; k + 1 < built.prefix; ++k) {
          const unsigned char held = built.after[w][k][key];
          fits = fits &&
                 (held == 0 || held == static_cast<unsigned char>(text[k + 1]));
        }
        if (!fits)
          continue;
        for (int k = 0; k + 1 < built.prefix; ++k)
          built.after[w][k][key] = static_cast<unsigned char>(text[k + 1]);
        break;
      }
    }
    Group<Width> &group = built.groups[built.group_of[first]];
    int slot = 0;
    while (group.names[slot].length != 0)
      ++slot;
    group.names[slot] = name_of(text, i);
  }
  for (int w = 1; w < built.ways; ++w)
    for (int key = 0; key < 16; ++key)
      if (built.after[w][0][key] == 0)
        for (int k = 0; k < 2; ++k)
          built.after[w][k][key] = built.after[0][k][key];
  return built;
}

// The index over the names of `list`.
template <const NameList &list>
inline constexpr Index<widest_group(list)>
    index_of = build_index<widest_group(list)>(list);

inline constexpr NameList directory_name_list = directory_names();
static_assert(names_fit_a_word(directory_name_list),
              "every module name is 1 to 8 bytes, one masked word");

inline constexpr const auto &search_index = index_of<directory_name_list>;

// The bytes that matter within a long line: those that end it or the
// input, begin the marker, or begin a module name. A block without any of
// them needs neither the scan nor the name search.
constexpr NibbleTables build_long_line_bytes() {
  unsigned char bytes[3 + max_modules] = {line_feed, end_of_file_byte,
                                          marker[0]};
  int count = 3;
  for (int k = 0; k < search_index.first_byte_count; ++k)
    bytes[count++] = search_index.first_bytes[k];
  return nibble_tables_of(bytes, count);
}

inline constexpr NibbleTables long_line_bytes = build_long_line_bytes();
static_assert(long_line_bytes.high_nibbles <= 8,
              "the bytes that matter in a long line have at most eight "
              "distinct high nibbles, one bit each in a byte-wide table");
} // namespace name_index
