// The WebAssembly SIMD128 classifier, for the page's module where the
// build has SIMD128: sixteen bytes to a compare. The line rule runs its
// plain form beside it.
#pragma once

#if defined(__wasm_simd128__)
#include "byte_classes.h"
#include "line_search.h"

#include <wasm_simd128.h>

struct WasmClassifier {
  static constexpr Isa isa = Isa::scalar;
  static constexpr ptrdiff_t copy_overrun = 15;

  static v128_t load(const unsigned char *from) { return wasm_v128_load(from); }
  static v128_t same(v128_t bytes, unsigned char c) {
    return wasm_i8x16_eq(bytes, wasm_i8x16_splat(static_cast<int8_t>(c)));
  }
  static uint64_t bits(v128_t found) { return wasm_i8x16_bitmask(found); }

  // The masks of 16 bytes, one lane each.
  struct Lanes {
    v128_t line_feeds, bare, end_of_file, markers;
  };
  static Lanes lanes_16(const unsigned char *at) {
    const v128_t bytes = load(at);
    const v128_t line_feeds = same(bytes, line_feed);
    v128_t markers = same(bytes, marker[0]);
    for (ptrdiff_t j = 1; j < marker_length; ++j)
      markers = wasm_v128_and(markers, same(load(at + j), marker[j]));
    return {line_feeds,
            wasm_v128_andnot(line_feeds, same(load(at - 1), carriage_return)),
            same(bytes, end_of_file_byte), markers};
  }

  static BlockMasks masks_of(const Lanes (&lanes)[4]) {
    BlockMasks masks{0, 0, 0, 0};
    for (int step = 0; step < 4; ++step) {
      const int shift = 16 * step;
      masks.line_feeds |= bits(lanes[step].line_feeds) << shift;
      masks.bare |= bits(lanes[step].bare) << shift;
      masks.end_of_file |= bits(lanes[step].end_of_file) << shift;
      masks.markers |= bits(lanes[step].markers) << shift;
    }
    return masks;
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
      v128_t events = wasm_i64x2_const(0, 0);
      v128_t line_feeds = wasm_i64x2_const(0, 0);
      for (const Lanes &each : lanes) {
        events = wasm_v128_or(
            events, wasm_v128_or(wasm_v128_or(each.bare, each.markers),
                                 each.end_of_file));
        line_feeds = wasm_v128_or(line_feeds, each.line_feeds);
      }
      if (wasm_v128_any_true(events)) {
        masks = masks_of(lanes);
        break;
      }
      with_lf = wasm_v128_any_true(line_feeds) ? at : with_lf;
    }
    lf_block = with_lf;
    return at;
  }

  static const unsigned char *find_end(const unsigned char *&at,
                                       const unsigned char *last) {
    for (; at <= last; at += block_size) {
      uint64_t ends = 0;
      for (int step = 0; step < 4; ++step) {
        const v128_t bytes = load(at + 16 * step);
        ends |= bits(wasm_v128_or(same(bytes, line_feed),
                                  same(bytes, end_of_file_byte)))
                << (16 * step);
      }
      if (ends != 0)
        return at + lowest_bit(ends);
    }
    return nullptr;
  }

  static uint64_t line_feeds(const unsigned char *at) {
    uint64_t found = 0;
    for (int step = 0; step < 4; ++step)
      found |= bits(same(load(at + 16 * step), line_feed)) << (16 * step);
    return found;
  }

  static void copy(unsigned char *to, const unsigned char *from, size_t size) {
    for (size_t k = 0; k < size; k += 16)
      wasm_v128_store(to + k, load(from + k));
  }
};
#endif
