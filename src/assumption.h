// Assumptions that code relies on, made loud: where one fails, a debug
// build stops (a trap) and a constant evaluation does not compile. A
// release build pays nothing for them.
#pragma once

constexpr void assume_that(bool holds) {
#if defined(NDEBUG)
  static_cast<void>(holds);
#else
  if (!holds)
    __builtin_trap();
#endif
}
