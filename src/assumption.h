// The one form of what the code assumes: a condition that holds by how
// the code is built, which no input can break. A debug build and the
// sanitizer build check it, and stop (a trap) where it fails; a constant
// evaluation that breaks it does not compile; the static analysers see
// the check, and so the paths it rules out. A release build neither
// checks it nor tells the compiler that it holds: a mistake there is a
// wrong result at worst, never undefined behaviour the optimiser builds
// on. What the compiler can prove is a static_assert instead.
#pragma once

constexpr void assume_that(bool holds) {
#if defined(__clang_analyzer__)
  // One basic block, so that the analyser takes it in on every path.
  __builtin_assume(holds);
#elif defined(NDEBUG)
  static_cast<void>(holds);
#else
  if (!holds)
    __builtin_trap();
#endif
}
