// The slack rule, the same for the input and the output buffer: of a
// buffer big enough to spare it, the last `word_slack` bytes are kept
// free, so that word-sized loads and copies may run past the bytes that
// count. Smaller buffers are used whole, with exact copies.
#pragma once

#include <stddef.h>

inline constexpr size_t word_slack = 64;
inline constexpr size_t smallest_buffer_with_slack = 4 * word_slack;

constexpr bool has_slack(size_t size) {
  return size >= smallest_buffer_with_slack;
}

// The bytes of a buffer of `size` that hold data.
constexpr size_t usable_size(size_t size) {
  return has_slack(size) ? size - word_slack : size;
}
