// What a unit test built for wasm32 tells its runner (run_unit.mjs),
// through the imports of the module "test". Each test is an export named
// test_NAME that returns the number of its failed checks.
#pragma once

#include <stddef.h>
#include <stdint.h>

extern "C" {
// A failed check: what, the bytes it was made on, of what, the value
// expected and the value found.
[[clang::import_module("test"), clang::import_name("fail")]] void
test_fail(const char *what, const unsigned char *bytes, size_t length,
          const char *subject, double expected, double found);
// The number of checks a test made.
[[clang::import_module("test"), clang::import_name("checked")]] void
test_checked(const char *test, double checks);
}

// A small generator of pseudo-random numbers (xorshift): the same numbers
// every run from the same seed.
struct Random {
  uint32_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  uint32_t below(uint32_t n) { return next() % n; }
};
