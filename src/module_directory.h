// The modules a listing is searched for, their ordinal-to-name rows, and
// the lookup of a name by ordinal. All of it is constant data built into
// the program; nothing is allocated or initialised at run time.
#pragma once

#include <stddef.h>
#include <stdint.h>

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

// The rows of one module, one source per table group in tables/.
namespace tables {

template <size_t N> struct ModuleRows { OrdinalEntry entries[N]; };

inline constexpr int16_t gdi_rows = 235;
inline constexpr int16_t kernel_rows = 193;
inline constexpr int16_t user_rows = 388;
inline constexpr int16_t lzexpand_rows = 7;
inline constexpr int16_t wifeman_rows = 68;
inline constexpr int16_t win87em_rows = 5;
inline constexpr int16_t winnls_rows = 18;
inline constexpr int16_t beep_rows = 19;
inline constexpr int16_t comm_rows = 18;
inline constexpr int16_t egcn4_rows = 36;
inline constexpr int16_t keyboard_rows = 19;
inline constexpr int16_t mouse_rows = 5;
inline constexpr int16_t system_rows = 13;

extern const ModuleRows<gdi_rows> gdi_module;
extern const ModuleRows<kernel_rows> kernel_module;
extern const ModuleRows<user_rows> user_module;
extern const ModuleRows<lzexpand_rows> lzexpand_module;
extern const ModuleRows<wifeman_rows> wifeman_module;
extern const ModuleRows<win87em_rows> win87em_module;
extern const ModuleRows<winnls_rows> winnls_module;
extern const ModuleRows<beep_rows> beep_module;
extern const ModuleRows<comm_rows> comm_module;
extern const ModuleRows<egcn4_rows> egcn4_module;
extern const ModuleRows<keyboard_rows> keyboard_module;
extern const ModuleRows<mouse_rows> mouse_module;
extern const ModuleRows<system_rows> system_module;

// Each module's row array.
inline constexpr const OrdinalEntry *gdi = gdi_module.entries;
inline constexpr const OrdinalEntry *kernel = kernel_module.entries;
inline constexpr const OrdinalEntry *user = user_module.entries;
inline constexpr const OrdinalEntry *lzexpand = lzexpand_module.entries;
inline constexpr const OrdinalEntry *wifeman = wifeman_module.entries;
inline constexpr const OrdinalEntry *win87em = win87em_module.entries;
inline constexpr const OrdinalEntry *winnls = winnls_module.entries;
inline constexpr const OrdinalEntry *beep = beep_module.entries;
inline constexpr const OrdinalEntry *comm = comm_module.entries;
inline constexpr const OrdinalEntry *egcn4 = egcn4_module.entries;
inline constexpr const OrdinalEntry *keyboard = keyboard_module.entries;
inline constexpr const OrdinalEntry *mouse = mouse_module.entries;
inline constexpr const OrdinalEntry *system = system_module.entries;

} // namespace tables

// The directory, in the order in which a line is searched. It is defined
// here, not in a source, so that the search index can be built from the
// names at compile time.
inline constexpr ModuleEntry module_table[] = {
    {tables::gdi, "GDI", tables::gdi_rows},
    {tables::kernel, "KERNEL", tables::kernel_rows},
    {tables::user, "USER", tables::user_rows},
    {tables::lzexpand, "LZEXPAND", tables::lzexpand_rows},
    {tables::wifeman, "WIFEMAN", tables::wifeman_rows},
    {tables::win87em, "WIN87EM", tables::win87em_rows},
    {tables::winnls, "WINNLS", tables::winnls_rows},
    {tables::beep, "BEEP", tables::beep_rows},
    {tables::comm, "COMM", tables::comm_rows},
    {tables::egcn4, "EGCN4", tables::egcn4_rows},
    {tables::keyboard, "KEYBOARD", tables::keyboard_rows},
    {tables::mouse, "MOUSE", tables::mouse_rows},
    {tables::system, "SYSTEM", tables::system_rows},
};

inline constexpr int16_t module_count =
    sizeof module_table / sizeof module_table[0];

// The name of the row of module `module_index` (0 to module_count - 1)
// with this ordinal, or a null pointer when the module has no such row.
const char *find_ordinal_name(int16_t module_index, int16_t ordinal);

// What a marked line gets appended: nothing, or " (name)", or
// " (Unknown)" when `name` is null. A name lies in a pool that a copy of
// name_copy_size bytes from it may read.
struct Annotation {
  bool present;
  const char *name;
  uint8_t length; // of the name
  int8_t module;   // the module's index
  int16_t ordinal; // as read from the line
};

// The annotation for module `module_index` read with a non-zero
// `ordinal`: the same search as find_ordinal_name.
Annotation annotation_of(int16_t module_index, int16_t ordinal);

namespace lookup {

// Binary search over module M's rows; only they are read. `low`
// is the last row known not to lie above the ordinal sought, if any row
// does; the rows after it still in question number fewer than twice the
// step. The first step takes the rows past the largest power of two within
// the count, and each later one halves the step: the steps depend on the
// module alone, so each is a compare with a constant offset. The compiler
// makes them branches, which cost less than a chain of selects where
// ordinals repeat. The row found, or a null pointer.
template <int M>
[[gnu::always_inline]] inline const OrdinalEntry *
row_in_module(int16_t ordinal) {
  const OrdinalEntry *const rows = module_table[M].entries;
  constexpr int count = module_table[M].count;
  static_assert(count > 0, "every module has rows");
  constexpr int top = 1 << (31 - __builtin_clz(static_cast<unsigned>(count)));
  const OrdinalEntry *low =
      rows[count - top].ordinal > ordinal ? rows : rows + (count - top);
  for (int by = top / 2; by > 0; by /= 2)
    low = low[by].ordinal > ordinal ? low : low + by;
  return low->ordinal == ordinal ? low : nullptr;
}

// The same by module index: one jump to the module's own search.
[[gnu::always_inline]] inline const OrdinalEntry *row_of(int16_t module_index,
                                                         int16_t ordinal) {
  static_assert(module_count == 13, "one case for each module");
  switch (module_index) {
  case 0:
    return row_in_module<0>(ordinal);
  case 1:
    return row_in_module<1>(ordinal);
  case 2:
    return row_in_module<2>(ordinal);
  case 3:
    return row_in_module<3>(ordinal);
  case 4:
    return row_in_module<4>(ordinal);
  case 5:
    return row_in_module<5>(ordinal);
  case 6:
    return row_in_module<6>(ordinal);
  case 7:
    return row_in_module<7>(ordinal);
  case 8:
    return row_in_module<8>(ordinal);
  case 9:
    return row_in_module<9>(ordinal);
  case 10:
    return row_in_module<10>(ordinal);
  case 11:
    return row_in_module<11>(ordinal);
  default:
    return row_in_module<12>(ordinal);
  }
}

// The annotation for a module read with a non-zero ordinal.
[[gnu::always_inline]] inline Annotation annotation_in(int16_t module_index,
                                                       int16_t ordinal) {
  const OrdinalEntry *row = row_of(module_index, ordinal);
  const auto module = static_cast<int8_t>(module_index);
  if (row == nullptr)
    return {true, nullptr, 0, module, ordinal};
  const char *name = row->name;
  return {true, name, name_length_of(name), module, ordinal};
}

} // namespace lookup
