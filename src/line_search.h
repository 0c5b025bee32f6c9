// The annotation rule for one marked line: module by module in directory
// order, the first occurrence of the module's name; skip it and one more
// character, and read a signed decimal ordinal there. The first module
// with a non-zero ordinal decides the line's annotation. The caller finds
// the marker "imp" as it splits lines, and calls this only for marked
// lines.
//
// Both forms share the same steps (the name finder, the masked-word
// confirm, the ordinal reader): `annotate_line` takes a line held whole and
// keeps no state; `LineSearch` takes a line longer than the input buffer
// piece by piece, and carries across pieces what the rule needs (which
// names have occurred, numbers being read). With AVX2, a short line is
// annotated inline in the engine: the same masked words compared four at
// once (name_finder_avx2.h), the common ordinal read from one word, and
// anything less common handed to the functions out of line.
#pragma once

#include "line_words.h"
#include "name_finder_avx2.h"
#include "name_index.h"

#include <stddef.h>
#include <stdint.h>

// Part of a piece in which no name can begin, which the search passes
// over; empty unless set.
struct PlainRun {
  const unsigned char *from = nullptr;
  const unsigned char *to = nullptr;
};

// The instruction set a run uses, chosen once for the whole run: AVX2 or
// SSE2 where the processor has them, plain code everywhere else.
enum class Isa : uint8_t { avx2, sse2, scalar };

// The ordinal after a name: one character of any kind is skipped, then
// blanks, one optional sign and decimal digits, kept modulo 2^16 and read
// as signed. No digits give 0. Reading can stop at the end of a piece and
// go on in the next.
struct OrdinalReader {
  enum class Phase : uint8_t { skip_one, blanks, digits, done };
  Phase phase = Phase::skip_one;
  bool negative = false;
  uint16_t value = 0; // the digits so far, modulo 2^16
};

// The annotation of a line held whole, [begin, end) without its line end;
// bytes up to `loadable` may be loaded (they never count). The line holds
// the marker: the caller has found it.
template <Isa isa>
Annotation annotate_line(const unsigned char *begin, const unsigned char *end,
                         const unsigned char *loadable);
Annotation annotate_line(Isa isa, const unsigned char *begin,
                         const unsigned char *end,
                         const unsigned char *loadable);

#if defined(__x86_64__)
// With AVX2, the common marked line is annotated inline in the engine, and
// the rest out of line: any line, with the general search; a short line
// with more than one place where a name may stand, from those places
// `starts`; an ordinal in a form other than the common one.
Annotation annotate_any_line_avx2(const unsigned char *begin,
                                  const unsigned char *end,
                                  const unsigned char *loadable);
Annotation annotate_short_line_avx2(uint64_t starts, const unsigned char *begin,
                                    const unsigned char *end,
                                    const unsigned char *loadable);
int16_t ordinal_after_avx2(const unsigned char *at, const unsigned char *end,
                           const unsigned char *loadable);

// The longest line taken inline: two vectors of AVX2 lanes.
inline constexpr ptrdiff_t short_line = 64;

// The ordinal after a name that ends at `name_end`, in a short line with
// room to load a word past it: the common form inline, any other out of
// line.
[[gnu::target("avx2")]] inline int16_t
short_line_ordinal(const unsigned char *name_end, const unsigned char *end,
                   const unsigned char *loadable) {
  int16_t ordinal;
  if (!line_words::quick_ordinal<name_finder_avx2::digit_values_in_lanes>(
          name_end, end, ordinal))
    ordinal = ordinal_after_avx2(name_end, end, loadable);
  return ordinal;
}

// A short line with room to load a word past it, the common marked line,
// in one pass of the pair filter over it; where that finds just one
// place, the name there is confirmed and its ordinal read straight away.
template <>
[[gnu::target("avx2")]] inline Annotation
annotate_line<Isa::avx2>(const unsigned char *begin, const unsigned char *end,
                         const unsigned char *loadable) {
  const ptrdiff_t length = end - begin;
  constexpr auto word = static_cast<ptrdiff_t>(name_index::word_size);
  if (length > short_line || loadable - begin < short_line + word)
    return annotate_any_line_avx2(begin, end, loadable);
  uint64_t starts = name_finder_avx2::name_pairs(begin);
  if (length > short_line / 2)
    starts |= name_finder_avx2::name_pairs(begin + short_line / 2) << 32;
  starts &= (uint64_t{2} << (length - 1)) - 1; // a marked line is not empty
  if (starts == 0)
    return {false, nullptr, 0};
  if ((starts & (starts - 1)) != 0)
    return annotate_short_line_avx2(starts, begin, end, loadable);
  const unsigned char *at = begin + __builtin_ctzll(starts);
  name_finder_avx2::LaneName name{};
  if (!name_finder_avx2::name_at(at, end, name))
    return {false, nullptr, 0};
  const int16_t ordinal = short_line_ordinal(at + name.length, end, loadable);
  if (ordinal == 0)
    return {false, nullptr, 0};
  return lookup::annotation_in(name.module, ordinal);
}
#endif

// The rule for a line longer than the input buffer, handed over in pieces:
// it carries across them what the rule needs (which names have occurred,
// numbers being read).
class LineSearch {
public:
  // A piece that does not end its line is searched up to this many bytes
  // short of its end, as a name found there could run on into the next.
  static constexpr size_t held_back = name_index::word_size - 1;
  // Where a number's reading goes on is kept as a byte count from the start
  // of the next piece, which is at most the bytes held back.
  static_assert(held_back <= UINT8_MAX, "resume_ counts the held-back bytes");

  // Starts a new line.
  void start_line();

  // Searches the next piece [begin, end) of the line. When `last` is set
  // the piece ends the line and is searched whole; otherwise the search
  // stops `held_back` bytes short of the end (so the piece must be longer
  // than that) and returns where: the caller hands the bytes from there
  // over again, at the start of the next piece. With `may_read_past`, up
  // to word_slack bytes past `end` may be loaded (they never count). No
  // name is looked for at the positions of `plain`.
  const unsigned char *search(const unsigned char *begin,
                              const unsigned char *end, bool last,
                              bool may_read_past, Isa finder,
                              PlainRun plain = {});

  // The annotation for the line searched since start_line, once its last
  // piece is in; `marked` says whether the line holds the marker.
  Annotation result(bool marked) const;

private:
  template <Isa finder>
  const unsigned char *search_with(const unsigned char *begin,
                                   const unsigned char *end, bool last,
                                   bool may_read_past, PlainRun plain);
  const unsigned char *search_avx2(const unsigned char *begin,
                                   const unsigned char *end, bool last,
                                   bool may_read_past, PlainRun plain);
  template <Isa finder>
  void read_ordinal(int module, const unsigned char *from,
                    const unsigned char *stop, const unsigned char *end,
                    const unsigned char *loadable, bool last);
  void won_by(int module);

  // Modules whose names are still looked for: not found yet, and before
  // any module known to have a non-zero ordinal.
  name_index::ModuleSet wanted_ = 0;
  // Found, with an ordinal that runs on into the next piece.
  name_index::ModuleSet reading_ = 0;
  // The first module in directory order found with a non-zero ordinal, or
  // module_count.
  int winner_ = module_count;
  int16_t winning_ordinal_ = 0;
  OrdinalReader readers_[module_count] = {};
  // For a module in reading_: where its reading goes on, in bytes from
  // the start of the next piece.
  uint8_t resume_[module_count] = {};
};
