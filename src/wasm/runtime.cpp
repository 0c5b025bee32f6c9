// The C library routines that compiled code calls in a module without a C
// library: the compiler emits calls to them for copies and fills, and the
// core reaches memchr and strlen through their builtins. With the
// bulk-memory feature the copies and the fill are single instructions.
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

void *memchr(const void *s, int c, size_t n) {
  const auto *p = static_cast<const unsigned char *>(s);
  const auto wanted = static_cast<unsigned char>(c);
  for (; n > 0; --n, ++p)
    if (*p == wanted)
      return const_cast<unsigned char *>(p);
  return nullptr;
}

size_t strlen(const char *s) {
  const char *end = s;
  while (*end != '\0')
    ++end;
  return static_cast<size_t>(end - s);
}

} // extern "C"
