// The modules a listing is searched for, their ordinal-to-name rows, and
// the lookup of a name by ordinal. All of it is constant data built into
// the program at compile time from one list, `module_list`
// (tables/modules.h): nothing is allocated or initialised at run time.
// Adding a module takes an entry there and its table in tables/.
#pragma once

#include "assumption.h"
#include "isa.h"

// The list: the program's, or a test build's own (ORDNAMES_MODULE_LIST
// names a header that defines `module_list` as tables/modules.h does).
#if defined(ORDNAMES_MODULE_LIST)
#include ORDNAMES_MODULE_LIST
#else
#include "tables/modules.h"
#endif

#include <stddef.h>
#include <stdint.h>

inline constexpr int16_t module_count =
    sizeof module_list / sizeof module_list[0];

// Packed: 1024 rows of a 16-bit ordinal and a pointer would otherwise
// carry 6 bytes of padding each (2 in the MS-DOS build).
struct [[gnu::packed]] OrdinalEntry {
  int16_t ordinal;
  const char *name;
};

struct ModuleEntry {
  const OrdinalEntry *entries; // rows in strictly ascending ordinal order
  const char *name;            // the name lines are searched for
  int16_t count;               // number of rows in entries
};

// A name is copied into an annotation as this many bytes at once, from a
// pool padded to allow it; no name is longer.
inline constexpr unsigned name_copy_size = 32;

// The length of a name of the tables, which the byte before it holds.
inline uint8_t name_length_of(const char *name) {
  return static_cast<uint8_t>(name[-1]);
}

// The index in all rows of the first row of module `module`; of
// module_count, the number of all rows.
constexpr int first_row_of(int module) {
  int first = 0;
  for (int m = 0; m < module; ++m)
    first += module_list[m].count;
  return first;
}
inline constexpr int row_count = first_row_of(module_count);

// The rows of all modules, one after another in directory order, their
// names in one padded pool (built in module_directory.cpp).
struct DirectoryRows {
  OrdinalEntry entries[row_count];
};
extern const DirectoryRows directory_rows;

struct Directory {
  ModuleEntry modules[module_count];
};

constexpr Directory build_directory() {
  Directory built{};
  for (int m = 0; m < module_count; ++m)
    built.modules[m] = {directory_rows.entries + first_row_of(m),
                        module_list[m].name, module_list[m].count};
  return built;
}
inline constexpr Directory directory = build_directory();

// The directory, in the order in which a line is searched.
inline constexpr const ModuleEntry (&module_table)[module_count] =
    directory.modules;

// The name of the row of module `module_index` (0 to module_count - 1)
// with this ordinal, or a null pointer when the module has no such row.
const char *find_ordinal_name(int16_t module_index, int16_t ordinal);

// What a marked line gets appended: nothing, or " (name)", or
// " (Unknown)" when `name` is null; and which module and ordinal decided
// it. A name lies in a pool that a copy of name_copy_size bytes from it
// may read. Sixteen bytes, returned in two registers. The fields after the
// name are bit-fields, so that building one takes whole-register
// operations: byte fields made GCC merge each byte into the register of
// the line before, which chained the marked lines one after another
// (10% slower where every line is marked).
// NOLINTBEGIN(misc-non-private-member-variables-in-classes): a record
// that the engine reads field by field; the constructor only orders them.
struct Annotation {
  const char *name;
  uint32_t length : 8;  // of the name
  uint32_t present : 8; // whether anything is appended
  int32_t module : 8;   // the index in module_table of the module, or -1
  int32_t ordinal : 16; // as read from the line, not 0; 0 with no module

  // In the order of the fields a line's annotation once had, the ones
  // added since last, so that the form of nothing appended stays
  // {false, nullptr, 0}.
  constexpr Annotation(bool is_present, const char *found_name,
                       uint8_t name_length, int8_t by_module = -1,
                       int16_t read_ordinal = 0)
      : name(found_name), length(name_length), present(is_present),
        module(by_module), ordinal(read_ordinal) {}
};
// NOLINTEND(misc-non-private-member-variables-in-classes)
static_assert(sizeof(Annotation) <= 16,
              "an annotation is returned in two 64-bit registers");

// Nothing appended.
inline constexpr Annotation no_annotation = {false, nullptr, 0};

// The annotation for module `module_index` read with a non-zero
// `ordinal`: the same lookup as find_ordinal_name.
Annotation annotation_of(int16_t module_index, int16_t ordinal);

namespace lookup {

// The rank index: one bit per ordinal of each module, set where it has a
// row, 32 to a word, and for each word the index in all rows of the first
// row whose bit lies in it. A row's index is that plus the bits set below
// its own in the word. Module M's words cover the ordinals from 0 to its
// last row's; words[M] begin at first_word.
struct Span {
  uint16_t first_word;
  uint16_t limit; // the ordinals below it have a bit
};

inline constexpr unsigned ordinals_per_word = 32;

constexpr int16_t last_ordinal_of(int module) {
  const tables::ListedModule &listed = module_list[module];
  return listed.rows[listed.count - 1].ordinal;
}

constexpr unsigned words_of(int module) {
  return static_cast<unsigned>(last_ordinal_of(module)) / ordinals_per_word + 1;
}

struct Spans {
  Span of[module_count];
  unsigned words; // of all modules
};

constexpr Spans build_spans() {
  Spans built{};
  for (int m = 0; m < module_count; ++m) {
    built.of[m] = {static_cast<uint16_t>(built.words),
                   static_cast<uint16_t>(words_of(m) * ordinals_per_word)};
    built.words += words_of(m);
  }
  return built;
}
inline constexpr Spans spans = build_spans();

struct RankWords {
  uint32_t bits[spans.words];
  uint16_t first_rows[spans.words];
};
static_assert(row_count <= UINT16_MAX, "first_rows are 16 bits wide");
extern const RankWords rank_words; // built in module_directory.cpp

// The bits set in `word`: one instruction where AVX2 is, as with every
// processor since, or the build's processor has one; else added up in the
// word.
template <Isa isa>
[[gnu::always_inline]] inline unsigned count_bits(uint32_t word) {
#if defined(__POPCNT__) || defined(__wasm__) || defined(__aarch64__)
  constexpr bool instruction = true;
#else
  constexpr bool instruction = isa == Isa::avx2;
#endif
  if constexpr (instruction) {
    return static_cast<unsigned>(__builtin_popcount(word));
  } else {
    word -= (word >> 1) & 0x55555555u;
    word = (word & 0x33333333u) + ((word >> 2) & 0x33333333u);
    word = (word + (word >> 4)) & 0x0f0f0f0fu;
    return (word * 0x01010101u) >> 24;
  }
}

// The row of module `module_index` with this ordinal, or a null pointer.
// A negative ordinal is above every limit as 16 bits unsigned; 0 has no
// bit set, as ordinals start at 1.
template <Isa isa = Isa::scalar>
[[gnu::always_inline]] inline const OrdinalEntry *row_of(int16_t module_index,
                                                         int16_t ordinal) {
  assume_that(module_index >= 0 && module_index < module_count);
  const Span span = spans.of[module_index];
  const auto at = static_cast<uint16_t>(ordinal);
  if (at >= span.limit)
    return nullptr;
  const unsigned word = span.first_word + at / ordinals_per_word;
  // The ordinal's bit on top, the bits below it under it.
  const uint32_t up_to = rank_words.bits[word]
                         << (ordinals_per_word - 1 - at % ordinals_per_word);
  if ((up_to >> (ordinals_per_word - 1)) == 0)
    return nullptr;
  return &directory_rows.entries[rank_words.first_rows[word] +
                                 count_bits<isa>(up_to) - 1];
}

// The annotation for a module read with a non-zero ordinal.
template <Isa isa = Isa::scalar>
[[gnu::always_inline]] inline Annotation annotation_in(int16_t module_index,
                                                       int16_t ordinal) {
  const OrdinalEntry *row = row_of<isa>(module_index, ordinal);
  const auto module = static_cast<int8_t>(module_index);
  if (row == nullptr)
    return {true, nullptr, 0, module, ordinal};
  const char *name = row->name;
  return {true, name, name_length_of(name), module, ordinal};
}

// The last annotation looked up for each module, which the caller keeps
// for a run: where lines repeat a reference, as where every line holds
// `imp GDI.1`, a compare that the processor foresees takes the place of
// the lookup, whose loads would otherwise stand between one line's
// output and the next. Ordinal 0, never looked up, marks an empty entry.
struct Memo {
  struct Entry {
    const char *name;
    int16_t ordinal;
    uint8_t length;
  };
  Entry of[module_count] = {};
};

// The same through the memo, if any, which it keeps up to date.
template <Isa isa = Isa::scalar>
[[gnu::always_inline]] inline Annotation
annotation_in(int16_t module_index, int16_t ordinal, Memo *memo) {
  if (memo == nullptr)
    return annotation_in<isa>(module_index, ordinal);
  Memo::Entry &last = memo->of[module_index];
  const auto module = static_cast<int8_t>(module_index);
  if (last.ordinal != ordinal) {
    const Annotation found = annotation_in<isa>(module_index, ordinal);
    last = {found.name, ordinal, static_cast<uint8_t>(found.length)};
    return found;
  }
  return {true, last.name, last.length, module, ordinal};
}

} // namespace lookup
