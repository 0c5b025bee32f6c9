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

// The directory, in the order in which a line is searched.
extern const ModuleEntry module_table[];
extern const int16_t module_count;

// The name of the row of module `module_index` (0 to module_count - 1)
// with this ordinal, or a null pointer when the module has no such row.
const char *find_ordinal_name(int16_t module_index, int16_t ordinal);
