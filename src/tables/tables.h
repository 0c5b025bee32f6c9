// Row arrays of the thirteen modules, one source per table group, and the
// number of rows each must hold. Every table source checks its arrays
// against these counts at compile time.
#pragma once

#include "../module_directory.h"

#include <stddef.h>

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
