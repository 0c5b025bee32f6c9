// The classes of input bytes that DOS text and the line rule care about,
// spelled once, and the masks that every classifier gives for a block of
// 64 input bytes: one bit per byte, the lowest bit for the first byte.
//
// A classifier (classify_scalar.h, classify_sse2.h, classify_avx2.h) is a
// struct with the instruction set it uses and two functions:
//   classify(at)   the masks of the block at `at`, which reads at[-1] (the
//                  byte before the block, for the bare line feeds) up to
//                  at[classified_reach - 1] (the marker test's last byte);
//   copy(to, from, size)  copies in whole words, and may read and write up
//                  to `copy_overrun` bytes past the end.
// Whatever else the engine asks of the blocks (passing quiet ones, finding
// a line's end, the line feeds alone, the plain runs of a long line) has a
// plain form here, built on
// `classify`, which a classifier may replace with a faster one of its own.
#pragma once

#include <stddef.h>
#include <stdint.h>

inline constexpr unsigned char line_feed = '\n';
inline constexpr unsigned char carriage_return = '\r';
inline constexpr unsigned char end_of_file_byte = 0x1a; // Ctrl-Z ends DOS text

// The marker: only a line that holds it is searched for module names.
// The program's is "imp"; a test build names another (ORDNAMES_MARKER, a
// string literal), to run the filter with markers of every length.
#if defined(ORDNAMES_MARKER)
inline constexpr char marker_text[] = ORDNAMES_MARKER;
#else
inline constexpr char marker_text[] = "imp";
#endif
inline constexpr ptrdiff_t marker_length = sizeof marker_text - 1;

struct MarkerBytes {
  unsigned char bytes[marker_length];
};
constexpr MarkerBytes marker_bytes_of(const char (&text)[marker_length + 1]) {
  MarkerBytes built{};
  for (ptrdiff_t k = 0; k < marker_length; ++k)
    built.bytes[k] = static_cast<unsigned char>(text[k]);
  return built;
}
inline constexpr MarkerBytes marker_bytes = marker_bytes_of(marker_text);
inline constexpr const unsigned char (&marker)[marker_length] =
    marker_bytes.bytes;

// A marker lies within a line: it holds no line feed, Ctrl-Z or CR (a CR
// before a line feed is not the line's).
constexpr bool marker_is_line_text() {
  bool text = marker_length >= 1;
  for (const unsigned char c : marker)
    text =
        text && c != line_feed && c != carriage_return && c != end_of_file_byte;
  return text;
}
static_assert(marker_is_line_text(),
              "the marker is 1 byte or more, none of them a line feed, a CR "
              "or Ctrl-Z");

inline constexpr ptrdiff_t block_size = 64;
// What `classify` reads of a block and after it: the marker test reads
// past its last byte.
inline constexpr ptrdiff_t classified_reach = block_size + marker_length - 1;

// The masks of one block.
struct BlockMasks {
  uint64_t line_feeds;
  uint64_t bare;        // line feeds with no CR just before them
  uint64_t end_of_file; // Ctrl-Z
  uint64_t markers;     // the marker begins here
};

// A block that needs no work: it goes out unchanged with its neighbours.
constexpr bool is_quiet(const BlockMasks &masks) {
  return (masks.bare | masks.end_of_file | masks.markers) == 0;
}

// The masks of the `n` bytes at `at` (at most a block), in data that ends
// at `end`, one byte at a time. at[-1] is the byte before them. A marker
// counts only if it lies whole before `end`. Out of line: it serves the
// last bytes of each read, and inlined it only makes the engine bigger.
[[gnu::noinline]] inline BlockMasks
classify_bytes(const unsigned char *at, ptrdiff_t n, const unsigned char *end) {
  BlockMasks masks{0, 0, 0, 0};
  for (ptrdiff_t k = 0; k < n; ++k) {
    const uint64_t bit = uint64_t{1} << k;
    const unsigned char c = at[k];
    if (c == line_feed) {
      masks.line_feeds |= bit;
      if (at[k - 1] != carriage_return)
        masks.bare |= bit;
    } else if (c == end_of_file_byte) {
      masks.end_of_file |= bit;
    } else if (end - (at + k) >= marker_length) {
      bool here = true;
      for (ptrdiff_t j = 0; j < marker_length; ++j)
        here = here && at[k + j] == marker[j];
      if (here)
        masks.markers |= bit;
    }
  }
  return masks;
}

// How many of the bytes from `at` to `end` (fewer than classified_reach)
// can be classified now: all of them at the end of the input; otherwise
// not a last few that begin the marker, which may go on in the next read.
inline ptrdiff_t classifiable(const unsigned char *at, const unsigned char *end,
                              bool more_to_come) {
  ptrdiff_t n = end - at;
  if (more_to_come)
    for (ptrdiff_t part = marker_length - 1; part > 0; --part) {
      bool begins = n >= part;
      for (ptrdiff_t j = 0; begins && j < part; ++j)
        begins = end[j - part] == marker[j];
      if (begins) {
        n -= part;
        break;
      }
    }
  return n < block_size ? n : block_size;
}

// Nibble tables for a class of bytes: `low[b & 15] & high[b >> 4]` is
// non-zero for exactly the bytes of the class, each distinct high nibble
// among them owning one bit. A vector byte shuffle looks both up, for 32
// bytes at once. Exact while the class has at most eight high nibbles.
struct NibbleTables {
  unsigned char low[16];
  unsigned char high[16];
  int high_nibbles; // how many distinct ones: the bits used
};

constexpr NibbleTables nibble_tables_of(const unsigned char *bytes, int count) {
  NibbleTables tables{};
  int bit_of_high[16] = {};
  for (int k = 0; k < count; ++k) {
    const int high = bytes[k] >> 4;
    if (bit_of_high[high] == 0)
      bit_of_high[high] = 1 << tables.high_nibbles++;
    if (tables.high_nibbles > 8)
      return tables; // each user asserts against this
    tables.high[high] = static_cast<unsigned char>(bit_of_high[high]);
    tables.low[bytes[k] & 15] |= static_cast<unsigned char>(bit_of_high[high]);
  }
  return tables;
}

// The bits below bit `k` (0 to 63), and those from it on.
constexpr uint64_t below_bit(int k) { return (uint64_t{1} << k) - 1; }
constexpr uint64_t from_bit(int k) { return ~below_bit(k); }

// The bits up to and including the lowest set bit of `mask` (not 0).
constexpr uint64_t through_first(uint64_t mask) { return mask ^ (mask - 1); }

// The bits below the lowest set bit of `mask`; all when none is set.
constexpr uint64_t before_first(uint64_t mask) {
  return mask != 0 ? (mask & -mask) - 1 : ~uint64_t{0};
}

inline int lowest_bit(uint64_t mask) { return __builtin_ctzll(mask); }
// One past the highest set bit of `mask` (not 0).
inline int past_highest_bit(uint64_t mask) {
  return 64 - __builtin_clzll(mask);
}

namespace plain_blocks {

// The first block from `at` on, of those that start at `last` or before,
// that is not quiet, with its masks in `masks`; past `last` when every
// block is quiet. `lf_block` is set to the last block passed that holds a
// line feed, and left alone when none does.
template <class Classifier>
inline const unsigned char *
next_events(const unsigned char *at, const unsigned char *last,
            BlockMasks &masks, const unsigned char *&lf_block) {
  for (; at <= last; at += block_size) {
    masks = Classifier::classify(at);
    if (!is_quiet(masks))
      break;
    if (masks.line_feeds != 0)
      lf_block = at;
  }
  return at;
}

// The first line feed or Ctrl-Z in the blocks from `at` on that start at
// `last` or before, or null with `at` left past them.
template <class Classifier>
inline const unsigned char *find_end(const unsigned char *&at,
                                     const unsigned char *last) {
  for (; at <= last; at += block_size) {
    const BlockMasks masks = Classifier::classify(at);
    const uint64_t ends = masks.line_feeds | masks.end_of_file;
    if (ends != 0)
      return at + lowest_bit(ends);
  }
  return nullptr;
}

template <class Classifier>
inline uint64_t line_feeds(const unsigned char *at) {
  return Classifier::classify(at).line_feeds;
}

} // namespace plain_blocks

// The block operations of a classifier: its own where it has them, the
// plain ones otherwise.
template <class Classifier>
concept HasNextEvents = requires(const unsigned char *p, BlockMasks &m,
                                 const unsigned char *&q) {
  Classifier::next_events(p, p, m, q);
};
template <class Classifier>
concept HasNextEventsPassingBare = requires(const unsigned char *p,
                                            BlockMasks &m,
                                            const unsigned char *&q) {
  Classifier::next_events(
      p, p, m, q,
      [](const unsigned char *, uint64_t, uint64_t) { return true; });
};
template <class Classifier>
concept HasFindEnd = requires(const unsigned char *&p) {
  Classifier::find_end(p, p);
};
template <class Classifier>
concept HasSkipPlain = requires(const unsigned char *p,
                                const NibbleTables &wanted) {
  Classifier::skip_plain(p, p, wanted);
};
template <class Classifier>
concept HasLineFeeds = requires(const unsigned char *p) {
  Classifier::line_feeds(p);
};

template <class Classifier> struct Blocks {
  static const unsigned char *next_events(const unsigned char *at,
                                          const unsigned char *last,
                                          BlockMasks &masks,
                                          const unsigned char *&lf_block) {
    if constexpr (HasNextEvents<Classifier>)
      return Classifier::next_events(at, last, masks, lf_block);
    else
      return plain_blocks::next_events<Classifier>(at, last, masks, lf_block);
  }
  // The same, but a block whose only events are bare line feeds goes to
  // `on_bare(block, bare, line_feeds)`, and where that takes it (true),
  // the pass goes on; `lf_block` then tells only of the quiet blocks after
  // the last such block.
  template <class OnBare>
  static const unsigned char *
  next_events(const unsigned char *at, const unsigned char *last,
              BlockMasks &masks, const unsigned char *&lf_block,
              OnBare on_bare) {
    if constexpr (HasNextEventsPassingBare<Classifier>) {
      return Classifier::next_events(at, last, masks, lf_block, on_bare);
    } else {
      for (;;) {
        at = next_events(at, last, masks, lf_block);
        if (at > last || (masks.end_of_file | masks.markers) != 0)
          return at;
        lf_block = nullptr;
        if (!on_bare(at, masks.bare, masks.line_feeds))
          return at;
        at += block_size;
      }
    }
  }
  static const unsigned char *find_end(const unsigned char *&at,
                                       const unsigned char *last) {
    if constexpr (HasFindEnd<Classifier>)
      return Classifier::find_end(at, last);
    else
      return plain_blocks::find_end<Classifier>(at, last);
  }
  // The first block from `at` on, of those that start at `last` or
  // before, that holds a byte of the class `wanted` (in a long line, the
  // bytes that matter there). Without a way of its own to find them, none
  // is passed.
  static const unsigned char *skip_plain(const unsigned char *at,
                                         const unsigned char *last,
                                         const NibbleTables &wanted) {
    if constexpr (HasSkipPlain<Classifier>)
      return Classifier::skip_plain(at, last, wanted);
    else
      return at;
  }
  static uint64_t line_feeds(const unsigned char *at) {
    if constexpr (HasLineFeeds<Classifier>)
      return Classifier::line_feeds(at);
    else
      return plain_blocks::line_feeds<Classifier>(at);
  }
};
