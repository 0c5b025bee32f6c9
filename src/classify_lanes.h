// A classifier over vectors of sixteen bytes, written once for every
// instruction set that has them (SSE2, NEON, WebAssembly SIMD128). Each
// gives only its vector operations, as a struct `Ops`:
//   Vector                    its 16-byte vector type
//   load(at), store(to, v)    unaligned
//   same(v, byte)             all ones in the lanes equal to `byte`
//   none()                    no lane set
//   both(a, b), either(a, b), but_not(a, b)   a & b, a | b, a & ~b
//   any(v)                    whether any lane is set
//   bits(a, b, c, d)          one bit per lane of four compare results,
//                             the first lane of `a` in bit 0
//   quiet_in_lanes            whether quiet blocks are better told apart
//                             in the lanes than by their masks, as where
//                             `bits` costs more than the compares
#pragma once

#include "byte_classes.h"
#include "isa.h"

template <class Ops, Isa line_rule> struct LaneClassifier {
  using Vector = typename Ops::Vector;
  static constexpr Isa isa = line_rule;
  static constexpr ptrdiff_t copy_overrun = 15;

  // The masks of 16 bytes, one lane each.
  struct Lanes {
    Vector line_feeds, bare, end_of_file, markers;
  };
  static Lanes lanes_16(const unsigned char *at) {
    const Vector bytes = Ops::load(at);
    const Vector line_feeds = Ops::same(bytes, line_feed);
    Vector markers = Ops::same(bytes, marker[0]);
    for (ptrdiff_t j = 1; j < marker_length; ++j)
      markers = Ops::both(markers, Ops::same(Ops::load(at + j), marker[j]));
    return {
        line_feeds,
        Ops::but_not(line_feeds, Ops::same(Ops::load(at - 1), carriage_return)),
        Ops::same(bytes, end_of_file_byte), markers};
  }
  struct Block {
    Lanes of[4];
  };
  static Block lanes_64(const unsigned char *at) {
    return {{lanes_16(at), lanes_16(at + 16), lanes_16(at + 32),
             lanes_16(at + 48)}};
  }

  static BlockMasks masks_of(const Block &b) {
    const Lanes(&l)[4] = b.of;
    return {Ops::bits(l[0].line_feeds, l[1].line_feeds, l[2].line_feeds,
                      l[3].line_feeds),
            Ops::bits(l[0].bare, l[1].bare, l[2].bare, l[3].bare),
            Ops::bits(l[0].end_of_file, l[1].end_of_file, l[2].end_of_file,
                      l[3].end_of_file),
            Ops::bits(l[0].markers, l[1].markers, l[2].markers, l[3].markers)};
  }

  static BlockMasks classify(const unsigned char *at) {
    return masks_of(lanes_64(at));
  }

  // The quiet blocks are told apart in the vector lanes; only a block that
  // is not quiet has its masks made.
  static const unsigned char *
  next_events(const unsigned char *at, const unsigned char *last,
              BlockMasks &masks,
              const unsigned char *&lf_block) requires(Ops::quiet_in_lanes) {
    const unsigned char *with_lf = lf_block;
    for (; at <= last; at += block_size) {
      const Block block = lanes_64(at);
      Vector events = Ops::none();
      Vector line_feeds = Ops::none();
      for (const Lanes &each : block.of) {
        events = Ops::either(events,
                             Ops::either(Ops::either(each.bare, each.markers),
                                         each.end_of_file));
        line_feeds = Ops::either(line_feeds, each.line_feeds);
      }
      if (Ops::any(events)) {
        masks = masks_of(block);
        break;
      }
      with_lf = Ops::any(line_feeds) ? at : with_lf;
    }
    lf_block = with_lf;
    return at;
  }

  static Vector ends_16(const unsigned char *at) {
    const Vector bytes = Ops::load(at);
    return Ops::either(Ops::same(bytes, line_feed),
                       Ops::same(bytes, end_of_file_byte));
  }

  static const unsigned char *find_end(const unsigned char *&at,
                                       const unsigned char *last) {
    for (; at <= last; at += block_size) {
      const Vector a = ends_16(at);
      const Vector b = ends_16(at + 16);
      const Vector c = ends_16(at + 32);
      const Vector d = ends_16(at + 48);
      if (Ops::any(Ops::either(Ops::either(a, b), Ops::either(c, d))))
        return at + lowest_bit(Ops::bits(a, b, c, d));
    }
    return nullptr;
  }

  static uint64_t line_feeds(const unsigned char *at) {
    const auto lf = [at](ptrdiff_t k) {
      return Ops::same(Ops::load(at + k), line_feed);
    };
    return Ops::bits(lf(0), lf(16), lf(32), lf(48));
  }

  // Copies `size` bytes, reading and writing up to 15 bytes past the end.
  static void copy(unsigned char *to, const unsigned char *from, size_t size) {
    for (size_t k = 0; k < size; k += 16)
      Ops::store(to + k, Ops::load(from + k));
  }
};
