// How a table source lists a module's rows: ordinal and name, as written,
// in ascending ordinal order. The directory (module_directory.h) takes
// them from its list of modules and derives all the rest at compile time.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace tables {

// One row as a table source lists it.
struct ListedRow {
  int16_t ordinal;
  const char *name;
};

// A module of the directory's list: the name lines are searched for, and
// its rows, whose count comes from the array itself.
struct ListedModule {
  const ListedRow *rows;
  int16_t count;
  const char *name;

  template <size_t N>
  constexpr ListedModule(const ListedRow (&listed)[N], const char *module_name)
      : rows(listed), count(static_cast<int16_t>(N)), name(module_name) {}
};

constexpr size_t length_of(const char *text) {
  size_t n = 0;
  while (text[n] != '\0')
    ++n;
  return n;
}

// True when every ordinal of `module` is at least 1, the ordinals rise
// strictly, and each name is 1 to `longest` bytes.
constexpr bool rows_are_valid(const ListedModule &module, size_t longest) {
  for (int16_t i = 0; i < module.count; ++i) {
    const ListedRow &row = module.rows[i];
    if (row.ordinal < 1 || row.name == nullptr)
      return false;
    if (i > 0 && row.ordinal <= module.rows[i - 1].ordinal)
      return false;
    const size_t length = length_of(row.name);
    if (length == 0 || length > longest)
      return false;
  }
  return module.count > 0;
}

} // namespace tables
