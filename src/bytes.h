// Byte-range helpers shared by the core. They map onto the compiler's
// built-ins, which become calls to the C library's routines in hosted
// builds and to the DOS layer's own versions in the freestanding build.
#pragma once

#include <stddef.h>

namespace bytes {

inline void copy(unsigned char *to, const unsigned char *from, size_t n) {
  __builtin_memcpy(to, from, n);
}

inline void move(unsigned char *to, const unsigned char *from, size_t n) {
  __builtin_memmove(to, from, n);
}

} // namespace bytes
