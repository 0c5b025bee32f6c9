// The NEON classifier, which every aarch64 processor has: sixteen bytes to
// a compare. The line rule runs its plain form beside it.
#pragma once

#if defined(__aarch64__) && defined(__ARM_NEON)
#include "byte_classes.h"
#include "line_search.h"

#include <arm_neon.h>

struct NeonClassifier {
  static constexpr Isa isa = Isa::scalar;
  static constexpr ptrdiff_t copy_overrun = 15;

  static uint8x16_t load(const unsigned char *from) { return vld1q_u8(from); }
  static uint8x16_t same(uint8x16_t bytes, unsigned char c) {
    return vceqq_u8(bytes, vdupq_n_u8(c));
  }
  static bool any(uint8x16_t lanes) { return vmaxvq_u8(lanes) != 0; }

  // One bit per lane of four vectors of compare results, the first lane
  // of the first vector in bit 0: each lane keeps its own bit of a byte,
  // and pairwise sums gather them.
  static uint64_t bits(uint8x16_t a, uint8x16_t b, uint8x16_t c, uint8x16_t d) {
    const uint8x16_t weights = {1, 2, 4, 8, 16, 32, 64, 128,
                                1, 2, 4, 8, 16, 32, 64, 128};
    const uint8x16_t ab = vpaddq_u8(vandq_u8(a, weights), vandq_u8(b, weights));
    const uint8x16_t cd = vpaddq_u8(vandq_u8(c, weights), vandq_u8(d, weights));
    const uint8x16_t abcd = vpaddq_u8(ab, cd);
    return vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(abcd, abcd)), 0);
  }

  // The masks of 16 bytes, one lane each.
  struct Lanes {
    uint8x16_t line_feeds, bare, end_of_file, markers;
  };
  static Lanes lanes_16(const unsigned char *at) {
    const uint8x16_t bytes = load(at);
    const uint8x16_t line_feeds = same(bytes, line_feed);
    uint8x16_t markers = same(bytes, marker[0]);
    for (ptrdiff_t j = 1; j < marker_length; ++j)
      markers = vandq_u8(markers, same(load(at + j), marker[j]));
    return {line_feeds,
            vbicq_u8(line_feeds, same(load(at - 1), carriage_return)),
            same(bytes, end_of_file_byte), markers};
  }

  static BlockMasks masks_of(const Lanes (&l)[4]) {
    return {bits(l[0].line_feeds, l[1].line_feeds, l[2].line_feeds,
                 l[3].line_feeds),
            bits(l[0].bare, l[1].bare, l[2].bare, l[3].bare),
            bits(l[0].end_of_file, l[1].end_of_file, l[2].end_of_file,
                 l[3].end_of_file),
            bits(l[0].markers, l[1].markers, l[2].markers, l[3].markers)};
  }

  static BlockMasks classify(const unsigned char *at) {
    const Lanes lanes[4] = {lanes_16(at), lanes_16(at + 16), lanes_16(at + 32),
                            lanes_16(at + 48)};
    return masks_of(lanes);
  }

  // The quiet blocks are told apart in the vector lanes; only a block that
  // is not quiet has its masks made.
  static const unsigned char *next_events(const unsigned char *at,
                                          const unsigned char *last,
                                          BlockMasks &masks,
                                          const unsigned char *&lf_block) {
    const unsigned char *with_lf = lf_block;
    for (; at <= last; at += block_size) {
      const Lanes lanes[4] = {lanes_16(at), lanes_16(at + 16),
                              lanes_16(at + 32), lanes_16(at + 48)};
      uint8x16_t events = vdupq_n_u8(0);
      uint8x16_t line_feeds = vdupq_n_u8(0);
      for (const Lanes &each : lanes) {
        events = vorrq_u8(events, vorrq_u8(vorrq_u8(each.bare, each.markers),
                                           each.end_of_file));
        line_feeds = vorrq_u8(line_feeds, each.line_feeds);
      }
      if (any(events)) {
        masks = masks_of(lanes);
        break;
      }
      with_lf = any(line_feeds) ? at : with_lf;
    }
    lf_block = with_lf;
    return at;
  }

  static uint8x16_t ends_16(const unsigned char *at) {
    const uint8x16_t bytes = load(at);
    return vorrq_u8(same(bytes, line_feed), same(bytes, end_of_file_byte));
  }

  static const unsigned char *find_end(const unsigned char *&at,
                                       const unsigned char *last) {
    for (; at <= last; at += block_size) {
      const uint8x16_t a = ends_16(at), b = ends_16(at + 16),
                       c = ends_16(at + 32), d = ends_16(at + 48);
      if (any(vorrq_u8(vorrq_u8(a, b), vorrq_u8(c, d))))
        return at + lowest_bit(bits(a, b, c, d));
    }
    return nullptr;
  }

  static uint64_t line_feeds(const unsigned char *at) {
    return bits(same(load(at), line_feed), same(load(at + 16), line_feed),
                same(load(at + 32), line_feed), same(load(at + 48), line_feed));
  }

  static void copy(unsigned char *to, const unsigned char *from, size_t size) {
    for (size_t k = 0; k < size; k += 16)
      vst1q_u8(to + k, load(from + k));
  }
};
#endif
