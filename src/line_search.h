// The annotation rule for one marked line: module by module in directory
// order, the first occurrence of the module's name; skip it and one more
// character, and read a signed decimal ordinal there. The first module
// with a non-zero ordinal decides the line's annotation. The caller finds
// the marker "imp" as it splits lines, and calls this only for marked
// lines.
//
// Both forms take the same steps: the name search (name_search.h), the
// ordinal readers (ordinal_reader.h) and the lookup (module_directory.h).
// `annotate_line` takes a line held whole and keeps no state;
// `LineSearch` takes a line longer than the input buffer piece by piece,
// and carries across pieces what the rule needs (which names have
// occurred, numbers being read). With AVX2, a short line is annotated
// inline in the engine: the search's first two steps at once, and where
// they find just one place, its confirm and ordinals straight away.
#pragma once

#include "module_directory.h"
#include "name_index.h"
#include "name_search.h"
#include "ordinal_reader.h"

#include <stddef.h>
#include <stdint.h>

// Part of a piece in which no name can begin, which the search passes
// over; empty unless set.
struct PlainRun {
  const unsigned char *from = nullptr;
  const unsigned char *to = nullptr;
};

// The annotation of a line held whole, [begin, end) without its line end;
// bytes up to `loadable` may be loaded (they never count). The line holds
// the marker: the caller has found it. With a memo, which the caller keeps
// for the run, lines that repeat a reference cost less (lookup::Memo).
template <Isa isa>
Annotation annotate_line(const unsigned char *begin, const unsigned char *end,
                         const unsigned char *loadable,
                         lookup::Memo *memo = nullptr);
Annotation annotate_line(Isa isa, const unsigned char *begin,
                         const unsigned char *end,
                         const unsigned char *loadable,
                         lookup::Memo *memo = nullptr);

#if defined(__x86_64__)
// With AVX2, what the inline short-line path hands on, out of line: any
// line, with the whole search; a short line with more than one place
// where a name may begin, from those places `starts`; an ordinal in a
// form other than the common one.
Annotation annotate_any_line_avx2(const unsigned char *begin,
                                  const unsigned char *end,
                                  const unsigned char *loadable,
                                  lookup::Memo *memo);
Annotation annotate_places_avx2(uint64_t starts, const unsigned char *begin,
                                const unsigned char *end,
                                const unsigned char *loadable,
                                lookup::Memo *memo);
int16_t ordinal_after_avx2(const unsigned char *at, const unsigned char *end,
                           const unsigned char *loadable);

// The longest line taken inline: two steps of the AVX2 finder. Its loads
// reach a word past the line's 64th byte at most: the finder's second
// step, a confirm at its last place, the ordinal's word after a name that
// ends there.
inline constexpr ptrdiff_t short_line = 64;
inline constexpr ptrdiff_t short_line_reach =
    short_line + static_cast<ptrdiff_t>(name_index::word_size);

// A short line with room to load a word past it, the common marked line:
// the finder's first two steps over it; where they find one place, the
// names there are confirmed and the ordinal read straight away, as the
// whole search would.
template <>
[[gnu::target("avx2")]] inline Annotation
annotate_line<Isa::avx2>(const unsigned char *begin, const unsigned char *end,
                         const unsigned char *loadable, lookup::Memo *memo) {
  constexpr const auto &index = name_index::search_index;
  using Finder = name_search::FinderFor<index, Isa::avx2>::type;
  static_assert(2 * Finder::width == short_line);
  const ptrdiff_t length = end - begin;
  if (length > short_line || loadable - begin < short_line_reach)
    return annotate_any_line_avx2(begin, end, loadable, memo);
  uint64_t starts = Finder::starts(begin);
  if (length > Finder::width)
    starts |= Finder::starts(begin + Finder::width) << Finder::width;
  // A marked line is not empty.
  starts &= name_search::first_places(length, short_line);
  if (starts == 0)
    return no_annotation;
  if ((starts & (starts - 1)) != 0)
    return annotate_places_avx2(starts, begin, end, loadable, memo);
  // All the names that stand at the one place first occur there; their
  // ordinals in directory order, until one is not 0.
  const unsigned char *at = begin + __builtin_ctzll(starts);
  for (name_index::ModuleSet modules = Finder::names_at(at, end); modules != 0;
       modules &= static_cast<name_index::ModuleSet>(modules - 1)) {
    const int module = __builtin_ctz(modules);
    int16_t ordinal;
    const unsigned char *name_end = at + index.names[module].length;
    if (!ordinals::quick_ordinal(name_end, end, ordinal))
      ordinal = ordinal_after_avx2(name_end, end, loadable);
    if (ordinal != 0)
      return lookup::annotation_in<Isa::avx2>(static_cast<int16_t>(module),
                                              ordinal, memo);
    if constexpr (index.one_name_per_place)
      break;
  }
  return no_annotation;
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
  ordinals::OrdinalReader readers_[module_count] = {};
  // For a module in reading_: where its reading goes on, in bytes from
  // the start of the next piece.
  uint8_t resume_[module_count] = {};
};
