// What every table source checks its row arrays against at compile time.
#pragma once

#include "../module_directory.h"

#include <stddef.h>

namespace tables {

// True when `rows` has exactly `expected` entries, every ordinal is at least
// 1, and the ordinals rise strictly. Used in static_assert by each table.
template <size_t N>
constexpr bool rows_are_valid(const OrdinalEntry (&rows)[N],
                              int16_t expected) {
  if (N != static_cast<size_t>(expected))
    return false;
  for (size_t i = 0; i < N; ++i) {
    if (rows[i].ordinal < 1 || rows[i].name == nullptr)
      return false;
    if (i > 0 && rows[i].ordinal <= rows[i - 1].ordinal)
      return false;
  }
  return true;
}

} // namespace tables
