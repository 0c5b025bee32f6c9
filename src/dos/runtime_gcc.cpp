// The libgcc helpers the compiled code calls on a 32-bit target. The
// system's libgcc is 32-bit protected-mode code and cannot be linked into a
// 16-bit program, so these are compiled here like the rest.
#include "runtime.h"

// Trailing zero bits of a 64-bit value (not 0), as __builtin_ctzll.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" int __ctzdi2(uint64_t value) {
  const auto low = static_cast<uint32_t>(value);
  if (low != 0)
    return __builtin_ctz(low);
  return 32 + __builtin_ctz(static_cast<uint32_t>(value >> 32));
}
