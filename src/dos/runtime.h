// The C library and libgcc routines the DOS layer provides for compiled
// code (runtime_memory.cpp, runtime_gcc.cpp).
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {
void *memcpy(void *to, const void *from, size_t n);
void *memmove(void *to, const void *from, size_t n);
void *memset(void *to, int c, size_t n);
int memcmp(const void *a, const void *b, size_t n);
size_t strlen(const char *s);
// NOLINTNEXTLINE(bugprone-reserved-identifier): libgcc's name for it
int __ctzdi2(uint64_t value);
}
