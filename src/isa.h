// The instruction set a run uses, chosen once for the whole run: AVX2 or
// SSE2 where the processor has them, plain code everywhere else.
#pragma once

#include <stdint.h>

enum class Isa : uint8_t { avx2, sse2, scalar };
