// The C library routines that compiled code calls in a module without a C
// library: the compiler emits calls to them for copies, fills and compares.
// With the bulk-memory feature the copies and the fill are single
// instructions.
#include <stddef.h>

extern "C" {

void *memcpy(void *to, const void *from, size_t n) {
  __builtin_memcpy(to, from, n); // memory.copy
  return to;
}

void *memmove(void *to, const void *from, size_t n) {
  __builtin_memmove(to, from, n); // memory.copy allows overlap
  return to;
}

void *memset(void *to, int c, size_t n) {
  __builtin_memset(to, c, n); // memory.fill
  return to;
}

int memcmp(const void *a, const void *b, size_t n) {
  const auto *p = static_cast<const unsigned char *>(a);
  const auto *q = static_cast<const unsigned char *>(b);
  for (; n > 0; --n, ++p, ++q)
    if (*p != *q)
      return *p - *q;
  return 0;
}

} // extern "C"
