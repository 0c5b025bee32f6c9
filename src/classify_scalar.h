// The plain classifier, for processors with no vector unit the build
// knows: one byte at a time, and exact copies.
#pragma once

#include "byte_classes.h"
#include "bytes.h"
#include "line_search.h"

struct ScalarClassifier {
  static constexpr Isa isa = Isa::scalar;
  static constexpr ptrdiff_t copy_overrun = 0;

  static BlockMasks classify(const unsigned char *at) {
    return classify_bytes(at, block_size, at + classified_reach);
  }

  static void copy(unsigned char *to, const unsigned char *from, size_t size) {
    bytes::copy(to, from, size);
  }
};
