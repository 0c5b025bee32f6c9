// The NEON classifier, which every aarch64 processor has: sixteen bytes to
// a compare (classify_lanes.h). The line rule runs its plain form beside
// it.
#pragma once

#if defined(__aarch64__) && defined(__ARM_NEON)
#include "classify_lanes.h"

#include <arm_neon.h>

struct NeonVectors {
  using Vector = uint8x16_t;
  static constexpr bool quiet_in_lanes = true;
  static Vector load(const unsigned char *from) { return vld1q_u8(from); }
  static void store(unsigned char *to, Vector v) { vst1q_u8(to, v); }
  static Vector same(Vector bytes, unsigned char c) {
    return vceqq_u8(bytes, vdupq_n_u8(c));
  }
  static Vector none() { return vdupq_n_u8(0); }
  static Vector both(Vector a, Vector b) { return vandq_u8(a, b); }
  static Vector either(Vector a, Vector b) { return vorrq_u8(a, b); }
  static Vector but_not(Vector a, Vector b) { return vbicq_u8(a, b); }
  static bool any(Vector v) { return vmaxvq_u8(v) != 0; }

  // Each lane keeps its own bit of a byte, and pairwise sums gather them.
  static uint64_t bits(Vector a, Vector b, Vector c, Vector d) {
    const Vector weights = {1, 2, 4, 8, 16, 32, 64, 128,
                            1, 2, 4, 8, 16, 32, 64, 128};
    const Vector ab = vpaddq_u8(vandq_u8(a, weights), vandq_u8(b, weights));
    const Vector cd = vpaddq_u8(vandq_u8(c, weights), vandq_u8(d, weights));
    const Vector abcd = vpaddq_u8(ab, cd);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(abcd, abcd)), 0);
  }
};

using NeonClassifier = LaneClassifier<NeonVectors, Isa::scalar>;
#endif
