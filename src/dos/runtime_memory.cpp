// The C library routines the compiler may call even in freestanding code,
// and the strlen the error message reaches through __builtin_strlen, each
// one string instruction. The segment registers are all equal and the
// direction flag is clear (start.cpp), as the string instructions need;
// they address through the full ESI and EDI, as the compiled code does.
#include "runtime.h"

extern "C" {

void *memcpy(void *to, const void *from, size_t n) {
  void *const result = to;
  asm volatile("rep movsb (%%esi), %%es:(%%edi)"
               : "+D"(to), "+S"(from), "+c"(n)::"memory");
  return result;
}

// Copies downwards when the destination overlaps the end of the source.
void *memmove(void *to, const void *from, size_t n) {
  const auto to_address = reinterpret_cast<uintptr_t>(to);
  const auto from_address = reinterpret_cast<uintptr_t>(from);
  if (to_address <= from_address || to_address >= from_address + n)
    return memcpy(to, from, n);
  auto *to_last = static_cast<unsigned char *>(to) + n - 1;
  const auto *from_last = static_cast<const unsigned char *>(from) + n - 1;
  asm volatile("std\n\trep movsb (%%esi), %%es:(%%edi)\n\tcld"
               : "+D"(to_last), "+S"(from_last), "+c"(n)::"memory");
  return to;
}

void *memset(void *to, int c, size_t n) {
  void *const result = to;
  asm volatile("rep stosb %%al, %%es:(%%edi)"
               : "+D"(to), "+c"(n)
               : "a"(c)
               : "memory");
  return result;
}

int memcmp(const void *a, const void *b, size_t n) {
  if (n == 0)
    return 0;
  const auto *p = static_cast<const unsigned char *>(a);
  const auto *q = static_cast<const unsigned char *>(b);
  bool equal;
  asm("repe cmpsb %%es:(%%edi), (%%esi)"
      : "+S"(p), "+D"(q), "+c"(n), "=@ccz"(equal)::"memory");
  return equal ? 0 : p[-1] - q[-1];
}

size_t strlen(const char *s) {
  size_t left = ~static_cast<size_t>(0);
  asm("repne scasb %%es:(%%edi), %%al"
      : "+D"(s), "+c"(left)
      : "a"(0)
      : "memory");
  return ~left - 1;
}

} // extern "C"
