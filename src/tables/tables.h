// How every table source lays out its rows. A source lists a module's
// rows as written, ordinal and name; at compile time they become the
// module's `ModuleRows`, whose names all lie in one pool padded at its end,
// so that an annotation can copy a name in one fixed-size move, each name
// after a byte holding its length (name_length_of).
#pragma once

#include "../module_directory.h"

#include <stddef.h>

namespace tables {

// One row as a table source lists it.
struct ListedRow {
  int16_t ordinal;
  const char *name;
};

// True when `rows` has exactly `expected` entries, every ordinal is at least
// 1, the ordinals rise strictly, and each name fits a fixed-size copy.
template <size_t N>
constexpr bool rows_are_valid(const ListedRow (&rows)[N], int16_t expected) {
  if (N != static_cast<size_t>(expected))
    return false;
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].ordinal < 1 || rows[i].name == nullptr)
      return false;
    if (i > 0 && rows[i].ordinal <= rows[i - 1].ordinal)
      return false;
    size_t length = 0;
    while (rows[i].name[length] != '\0')
      ++length;
    if (length == 0 || length > name_copy_size)
      return false;
  }
  return true;
}

// The bytes of the names of `rows`, each with its length before it and
// its terminating NUL after it.
template <size_t N> constexpr size_t pool_size(const ListedRow (&rows)[N]) {
  size_t size = 0;
  for (const ListedRow &row : rows) {
    size_t length = 0;
    while (row.name[length] != '\0')
      ++length;
    size += 1 + length + 1;
  }
  return size;
}

// The names one after another, each after a byte that holds its length,
// and `name_copy_size` bytes after the last, which a fixed-size copy of it
// may read.
template <size_t Size> struct NamePool { char text[Size + name_copy_size]; };

template <auto &rows> constexpr NamePool<pool_size(rows)> pool_of() {
  NamePool<pool_size(rows)> pool{};
  size_t at = 0;
  for (const ListedRow &row : rows) {
    size_t length = 0;
    while (row.name[length] != '\0')
      ++length;
    pool.text[at++] = static_cast<char>(length);
    for (size_t k = 0; k < length; ++k)
      pool.text[at++] = row.name[k];
    pool.text[at++] = '\0';
  }
  return pool;
}

template <auto &rows> inline constexpr auto pool = pool_of<rows>();

// The module's rows, with names in `pool<rows>`.
template <size_t N, auto &rows> constexpr ModuleRows<N> module_rows() {
  static_assert(sizeof rows / sizeof rows[0] == N);
  ModuleRows<N> built{};
  size_t at = 0;
  for (size_t i = 0; i < N; ++i) {
    size_t length = 0;
    while (rows[i].name[length] != '\0')
      ++length;
    built.entries[i] = {rows[i].ordinal, &pool<rows>.text[at + 1]};
    at += 1 + length + 1;
  }
  return built;
}

} // namespace tables
