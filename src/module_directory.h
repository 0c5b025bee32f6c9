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

// The rows of one module, one source per table group in tables/: the rows
// themselves, and beside them, for the lookup, each row's ordinal and the
// length of its name.
namespace tables {

template <size_t N> struct ModuleRows {
  OrdinalEntry entries[N];
  int16_t ordinals[N];
  uint8_t name_lengths[N];
};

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

// What the lookup reads of each module, in directory order.
struct ModuleLookup {
  const int16_t *ordinals;
  const uint8_t *name_lengths;
};

inline constexpr ModuleLookup module_lookup[] = {
    {tables::gdi_module.ordinals, tables::gdi_module.name_lengths},
    {tables::kernel_module.ordinals, tables::kernel_module.name_lengths},
    {tables::user_module.ordinals, tables::user_module.name_lengths},
    {tables::lzexpand_module.ordinals, tables::lzexpand_module.name_lengths},
    {tables::wifeman_module.ordinals, tables::wifeman_module.name_lengths},
    {tables::win87em_module.ordinals, tables::win87em_module.name_lengths},
    {tables::winnls_module.ordinals, tables::winnls_module.name_lengths},
    {tables::beep_module.ordinals, tables::beep_module.name_lengths},
    {tables::comm_module.ordinals, tables::comm_module.name_lengths},
    {tables::egcn4_module.ordinals, tables::egcn4_module.name_lengths},
    {tables::keyboard_module.ordinals, tables::keyboard_module.name_lengths},
    {tables::mouse_module.ordinals, tables::mouse_module.name_lengths},
    {tables::system_module.ordinals, tables::system_module.name_lengths},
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
};

// The annotation for module `module_index` read with a non-zero
// `ordinal`: the same search as find_ordinal_name.
Annotation annotation_of(int16_t module_index, int16_t ordinal);
