// What a unit test built for wasm32 tells its runner (run_unit.mjs),
// through the imports of the module "test". Each test is an export named
// test_NAME that returns the number of its failed checks.
#pragma once

#include <stddef.h>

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
