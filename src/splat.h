// Constants for vector compares: a byte repeated across a 32-byte vector,
// laid out in memory, and a way of reading constant data that makes the
// compiler load it rather than build it in a register. A compare can take
// such a load as its operand at no cost, while a constant built in a
// register is built afresh after every call in a loop that makes calls.
#pragma once

struct alignas(32) Splat {
  unsigned char bytes[32];
};

constexpr Splat splat_of(unsigned char byte) {
  Splat splat{};
  for (unsigned char &each : splat.bytes)
    // No <algorithm> in the freestanding build.
    // cppcheck-suppress useStlAlgorithm
    each = byte;
  return splat;
}

// `data`, through a pointer the compiler cannot see through.
template <class T> const T &opaque(const T &data) {
  const T *through = &data;
  asm("" : "+r"(through));
  return *through;
}
