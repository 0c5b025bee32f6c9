// The modules a listing is searched for, their ordinal-to-name rows, and
// the lookup of a name by ordinal. All of it is constant data built into
// the program; nothing is allocated or initialised at run time.
#pragma once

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

// The row arrays, one source per table group in tables/, and the number of
// rows each holds; every table source checks its arrays against these.
namespace tables {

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

extern const OrdinalEntry gdi[];
extern const OrdinalEntry kernel[];
extern const OrdinalEntry user[];
extern const OrdinalEntry lzexpand[];
extern const OrdinalEntry wifeman[];
extern const OrdinalEntry win87em[];
extern const OrdinalEntry winnls[];
extern const OrdinalEntry beep[];
extern const OrdinalEntry comm[];
extern const OrdinalEntry egcn4[];
extern const OrdinalEntry keyboard[];
extern const OrdinalEntry mouse[];
extern const OrdinalEntry system[];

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
