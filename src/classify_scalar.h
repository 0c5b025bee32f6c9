// The plain classifier, for processors with no vector unit the build
// knows: a word of bytes at a time (64 bits, or 32 where the processor
// has no wider registers, as in the MS-DOS build), each class found with
// the zero-byte test, and exact copies.
//
// The zero-byte test: for a word `x`, ((x & 0x7f..) + 0x7f..) | x has the
// high bit of each byte set where that byte of `x` is not zero. No carry
// crosses a byte, so it holds in either byte order. Where every byte is
// below 0x80, x + 0x7f.. alone does it. Listings almost always are such
// text, and a block whose bytes are is tested the short way.
#pragma once

#include "byte_classes.h"
#include "bytes.h"
#include "isa.h"
#include "splat.h"

namespace word_classes {

inline constexpr bool big_endian = __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;

// Every byte the classes compare with is below 0x80, which the short form
// of the test relies on.
constexpr bool below_high_bytes() {
  bool below =
      line_feed < 0x80 && carriage_return < 0x80 && end_of_file_byte < 0x80;
  for (unsigned char c : marker)
    below = below && c < 0x80;
  return below;
}
static_assert(below_high_bytes(),
              "the line end, Ctrl-Z and the marker are bytes below 0x80");

// A line feed and a Ctrl-Z differ in one bit: with it cleared, one test
// finds both.
inline constexpr unsigned char lf_eof_bit = line_feed ^ end_of_file_byte;
static_assert((lf_eof_bit & (lf_eof_bit - 1)) == 0);

// The quiet test looks for the marker's first two bytes only; a block
// where they stand without the rest is classified in full, and found
// quiet after all.
inline constexpr ptrdiff_t prefix_length =
    marker_length < 2 ? marker_length : 2;

// The tests on words of type `Word`.
template <class Word> struct Tests {
  static constexpr int word_bytes = sizeof(Word);
  static constexpr int words_per_block = block_size / word_bytes;
  static constexpr Word ones = ~Word{0} / 0xff; // 0x0101...
  static constexpr Word highs = ones << 7;      // 0x8080...
  static constexpr Word lows = ~highs;          // 0x7f7f...
  // Where words are short, so is the room for code (the MS-DOS build
  // holds code, data and stack in one 64 KiB segment): the quiet blocks
  // are passed a word at a time, and the masks of the others made a byte
  // at a time.
  static constexpr bool compact = word_bytes < 8;

  static constexpr Word splat(unsigned char byte) { return ones * byte; }

  static Word load(const unsigned char *at) {
    Word word;
    __builtin_memcpy(&word, at, sizeof word);
    return word;
  }

  // The high bit of each byte set where the byte is not zero; the other
  // bits mean nothing. `Ascii`: every byte of `x` is below 0x80.
  template <bool Ascii> static Word nonzero(Word x) {
    if constexpr (Ascii)
      return x + lows;
    else
      return ((x & lows) + lows) | x;
  }

  // Bit 0 for the first byte in memory and so on: a multiply moves the
  // high bit of each byte to its own place in the top byte. The places of
  // all the partial products differ, so nothing carries. In little-endian
  // order each shift is 7 or more, and the multiply takes the high bits
  // where they are.
  static constexpr int top_byte = 8 * word_bytes - word_bytes;
  static constexpr Word gather_factor() {
    Word factor = 0;
    for (int k = 0; k < word_bytes; ++k)
      factor |= big_endian ? Word{1} << (8 - word_bytes + 9 * k)
                           : Word{1} << (top_byte - 7 * k - 7);
    return factor;
  }
  static constexpr Word gather = gather_factor();

  // `found`: high bits only; `factor`: `gather`, passed from memory where
  // it would be built afresh.
  static constexpr uint64_t bits_of(Word found, Word factor = gather) {
    if constexpr (big_endian)
      found >>= 7;
    return static_cast<uint64_t>((found * factor) >> top_byte);
  }

  // The gather, checked for every pattern of high bits.
  static constexpr bool gathers_every_pattern() {
    for (unsigned pattern = 0; pattern < (1u << word_bytes); ++pattern) {
      Word found = 0;
      for (int k = 0; k < word_bytes; ++k)
        if ((pattern >> k & 1) != 0)
          found |= Word{0x80} << 8 * (big_endian ? word_bytes - 1 - k : k);
      if (bits_of(found) != pattern)
        return false;
    }
    return true;
  }
  static_assert(gathers_every_pattern());

  // The words the tests compare with, read through `opaque` so that the
  // compiler loads them rather than building each afresh where it is
  // used.
  struct Splats {
    Word line_feed, carriage_return, end_of_file, lf_or_eof, lows, highs,
        gather, marker[marker_length];
  };
  static constexpr Splats build_splats() {
    Splats s{splat(line_feed),
             splat(carriage_return),
             splat(end_of_file_byte),
             splat(static_cast<unsigned char>(~lf_eof_bit)),
             lows,
             highs,
             gather,
             {}};
    for (ptrdiff_t j = 0; j < marker_length; ++j)
      s.marker[j] = splat(marker[j]);
    return s;
  }
  static constexpr Splats splats = build_splats();

  // Ends a word's step: the values named are made in general registers
  // there. The compiler would otherwise spread a block's steps over a
  // vector unit where the build has one (this classifier is the one for
  // processors that have none, and is measured and tested as they run
  // it), or load all the words first and run out of registers.
  static void step_done(Word &a, Word &b, Word &c) {
    asm("" : "+r"(a), "+r"(b), "+r"(c));
  }
  static void step_done(uint64_t &a, uint64_t &b) {
    asm("" : "+r"(a), "+r"(b));
  }

  // Each byte zero where the first `length` bytes of the marker begin.
  template <ptrdiff_t length = marker_length>
  static Word marker_differs(const unsigned char *word, Word bytes,
                             const Splats &s) {
    Word differs = bytes ^ s.marker[0];
    for (ptrdiff_t k = 1; k < length; ++k)
      differs |= load(word + k) ^ s.marker[k];
    return differs;
  }

  // Whether the bytes a block's tests read, at[-1] to
  // at[classified_reach - 1], are all below 0x80.
  static bool ascii_block(const unsigned char *at) {
    Word high = load(at - 1) | load(at + classified_reach - word_bytes);
    for (int j = 0; j < words_per_block; ++j)
      high |= load(at + static_cast<ptrdiff_t>(j) * word_bytes);
    return (high & highs) == 0;
  }

  // The masks of the block at `at`.
  template <bool Ascii>
  static BlockMasks masks_of(const unsigned char *at, const Splats &s) {
    BlockMasks masks{0, 0, 0, 0};
    for (int j = 0; j < words_per_block; ++j) {
      const unsigned char *const word =
          at + static_cast<ptrdiff_t>(j) * word_bytes;
      const Word bytes = load(word);
      const Word lf = ~nonzero<Ascii>(bytes ^ s.line_feed) & s.highs;
      const Word cr_before = load(word - 1) ^ s.carriage_return;
      const Word eof = ~nonzero<Ascii>(bytes ^ s.end_of_file) & s.highs;
      const Word markers =
          ~nonzero<Ascii>(marker_differs(word, bytes, s)) & s.highs;
      const int shift = j * word_bytes;
      masks.line_feeds |= bits_of(lf, s.gather) << shift;
      masks.bare |= bits_of(lf & nonzero<Ascii>(cr_before), s.gather) << shift;
      masks.end_of_file |= bits_of(eof, s.gather) << shift;
      masks.markers |= bits_of(markers, s.gather) << shift;
    }
    return masks;
  }

  // The masks of a block whose bytes are below 0x80 and that holds no
  // Ctrl-Z and no bare line feed: its line feeds, and its markers, looked
  // for in full only in the words where their prefix begins (and there
  // with the long test, as the marker reads two bytes past the block).
  static BlockMasks line_masks_of(const unsigned char *at, const Splats &s) {
    uint64_t feeds = 0;
    uint64_t markers = 0;
    for (int j = 0; j < words_per_block; ++j) {
      const unsigned char *const word =
          at + static_cast<ptrdiff_t>(j) * word_bytes;
      const Word bytes = load(word);
      const int shift = j * word_bytes;
      feeds |= bits_of((s.highs - (bytes ^ s.line_feed)) & s.highs, s.gather)
               << shift;
      const Word prefix =
          marker_differs<prefix_length>(word, bytes, s) + s.lows;
      if ((prefix & s.highs) != s.highs)
        markers |=
            bits_of(~nonzero<false>(marker_differs(word, bytes, s)) & s.highs,
                    s.gather)
            << shift;
      step_done(feeds, markers);
    }
    return {feeds, 0, 0, markers};
  }

  // The quiet test of a block. It uses the short form of the zero-byte
  // test, and the high bits of all the bytes it reads count as events: a
  // block with a byte from 0x80 up is never taken for quiet, and its masks
  // tell what it holds.
  class Quiet {
    Word events;               // high bits: Ctrl-Z, bare LF, a high byte
    Word no_marker = ~Word{0}; // high bits cleared where the marker's
                               // prefix begins
    Word no_lf = ~Word{0};     // ... and at a line feed (or Ctrl-Z)

    [[gnu::always_inline]] void test(const unsigned char *word,
                                     const Splats &s) {
      const Word bytes = load(word);
      const Word lf = bytes ^ s.line_feed;
      // Zero at a line feed with a CR before it; its high bits are those
      // of the word and of the bytes before its bytes.
      const Word lf_cr = lf | (load(word - 1) ^ s.carriage_return);
      // Not zero but at a line feed or a Ctrl-Z.
      const Word lf_or_eof = (lf & s.lf_or_eof) + s.lows;
      // Where a byte is neither, both tests give not zero; where it is a
      // line feed or a Ctrl-Z, they differ unless it is a line feed after
      // a CR.
      events |= ((lf_cr + s.lows) ^ lf_or_eof) | lf_cr;
      no_lf &= lf_or_eof;
      no_marker &= marker_differs<prefix_length>(word, bytes, s) + s.lows;
      step_done(events, no_marker, no_lf);
    }

  public:
    // The words' own tests see the high bits of at[-1] to at[63]. Past
    // the block, a high byte can only make the marker test find a prefix
    // that is not there; but where the last byte of a word is its lowest,
    // its carry could hide one, and there the last byte read counts too.
    Quiet(const unsigned char *at, const Splats &s)
        : events(big_endian ? load(at + classified_reach - word_bytes) : 0) {
      if constexpr (compact) {
        for (int j = 0; j < words_per_block; ++j)
          test(at + static_cast<ptrdiff_t>(j) * word_bytes, s);
      } else {
#pragma GCC unroll 8
        for (int j = 0; j < words_per_block; ++j)
          test(at + static_cast<ptrdiff_t>(j) * word_bytes, s);
      }
    }

    bool quiet() const { return ((events | ~no_marker) & highs) == 0; }
    // Of a block that is not quiet: that it may hold only markers.
    bool markers_only() const { return (events & highs) == 0; }
    // Of a quiet block:
    bool line_feeds() const { return (no_lf & highs) != highs; }
  };
};

} // namespace word_classes

template <class Word> struct WordClassifier {
  using Tests = word_classes::Tests<Word>;
  static constexpr Isa isa = Isa::scalar;
  static constexpr ptrdiff_t copy_overrun = 0;

  static BlockMasks classify(const unsigned char *at) {
    if constexpr (Tests::compact)
      return classify_bytes(at, block_size, at + classified_reach);
    const auto &s = opaque(Tests::splats);
    if (Tests::ascii_block(at))
      return Tests::template masks_of<true>(at, s);
    return Tests::template masks_of<false>(at, s);
  }

  static const unsigned char *next_events(const unsigned char *at,
                                          const unsigned char *last,
                                          BlockMasks &masks,
                                          const unsigned char *&lf_block) {
    for (;;) {
      bool markers_only = false;
      at = pass_quiet(at, last, lf_block, markers_only);
      if (at > last)
        return at;
      masks = !Tests::compact && markers_only
                  ? Tests::line_masks_of(at, opaque(Tests::splats))
                  : classify(at);
      if (!is_quiet(masks))
        return at;
      if (masks.line_feeds != 0)
        lf_block = at;
      at += block_size;
    }
  }

  // The first block from `at` on, of those that start at `last` or
  // before, that the quiet test does not pass, and whether it may hold
  // markers only; past `last` when the test passes them all. Out of line,
  // so that the loop has the registers to itself.
  [[gnu::noinline]] static const unsigned char *
  pass_quiet(const unsigned char *at, const unsigned char *last,
             const unsigned char *&lf_block, bool &markers_only) {
    const auto &s = opaque(Tests::splats);
    const unsigned char *with_lf = lf_block;
    for (; at <= last; at += block_size) {
      const typename Tests::Quiet test(at, s);
      if (!test.quiet()) {
        markers_only = test.markers_only();
        break;
      }
      with_lf = test.line_feeds() ? at : with_lf;
    }
    lf_block = with_lf;
    return at;
  }

  static const unsigned char *find_end(const unsigned char *&at,
                                       const unsigned char *last) {
    if constexpr (Tests::compact)
      return plain_blocks::find_end<WordClassifier>(at, last);
    const auto &s = opaque(Tests::splats);
    for (; at <= last; at += block_size)
      for (int j = 0; j < Tests::words_per_block; ++j) {
        const unsigned char *const word = at + j * Tests::word_bytes;
        const Word ends = ~Tests::template nonzero<false>(
                              (Tests::load(word) ^ s.line_feed) & s.lf_or_eof) &
                          Tests::highs;
        if (ends != 0)
          return word + lowest_bit(Tests::bits_of(ends));
      }
    return nullptr;
  }

  static uint64_t line_feeds(const unsigned char *at) {
    if constexpr (Tests::compact)
      return classify(at).line_feeds;
    const auto &s = opaque(Tests::splats);
    uint64_t found = 0;
    for (int j = 0; j < Tests::words_per_block; ++j) {
      const Word lf = Tests::load(at + j * Tests::word_bytes) ^ s.line_feed;
      found |= Tests::bits_of(~Tests::template nonzero<false>(lf) & s.highs,
                              s.gather)
               << (j * Tests::word_bytes);
    }
    return found;
  }

  static void copy(unsigned char *to, const unsigned char *from, size_t size) {
    bytes::copy(to, from, size);
  }
};

// 64-bit words where the processor has them (wasm has them too), else 32.
#if __SIZEOF_POINTER__ >= 8 || defined(__wasm__)
using ScalarClassifier = WordClassifier<uint64_t>;
#else
using ScalarClassifier = WordClassifier<uint32_t>;
#endif
