// Byte-range helpers shared by the core. They map onto the compiler's
// built-ins, which become calls to the C library's routines in hosted
// builds and to the DOS layer's own versions in the freestanding build.
#pragma once

#include <stddef.h>

namespace bytes {

inline const unsigned char *find(const unsigned char *begin,
                                 const unsigned char *end, unsigned char c) {
  return static_cast<const unsigned char *>(
      __builtin_memchr(begin, c, static_cast<size_t>(end - begin)));
}

inline void copy(unsigned char *to, const unsigned char *from, size_t n) {
  __builtin_memcpy(to, from, n);
}

inline void move(unsigned char *to, const unsigned char *from, size_t n) {
  __builtin_memmove(to, from, n);
}

inline size_t length(const char *text) { return __builtin_strlen(text); }

} // namespace bytes
