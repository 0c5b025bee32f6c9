#include "line_search.h"

#include "assumption.h"
#include "buffer_slack.h"
#include "name_search.h"
#include "ordinal_reader.h"

namespace {

using name_index::ModuleSet;
using name_index::search_index;
using name_search::Occurrences;

constexpr ModuleSet every_module =
    name_search::all_modules<name_index::search_index>();

} // namespace

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten, gnu::noinline]] Annotation
annotate_any_line_avx2(const unsigned char *begin, const unsigned char *end,
                       const unsigned char *loadable, lookup::Memo *memo) {
  return name_search::annotate_whole_line<Isa::avx2>(begin, end, loadable,
                                                     memo);
}

// A short line with more than this many places where a name may begin
// takes the whole search, which does better with many.
constexpr int few_starts_in_short_line = 4;

[[gnu::target("avx2"), gnu::flatten]] Annotation
annotate_places_avx2(uint64_t starts, const unsigned char *begin,
                     const unsigned char *end, const unsigned char *loadable,
                     lookup::Memo *memo) {
  if (__builtin_popcountll(starts) > few_starts_in_short_line)
    return annotate_any_line_avx2(begin, end, loadable, memo);
  using Finder = name_search::FinderFor<search_index, Isa::avx2>::type;
  Occurrences found; // NOLINT(cppcoreguidelines-pro-type-member-init)
  found.wanted = every_module;
  found.found = 0;
  name_search::confirm_places<Finder>(found, begin, starts, end);
  return name_search::annotation_from<Isa::avx2>(found, end, loadable, memo);
}

[[gnu::target("avx2"), gnu::flatten]] int16_t
ordinal_after_avx2(const unsigned char *at, const unsigned char *end,
                   const unsigned char *loadable) {
  ordinals::OrdinalReader reader;
  reader.read<Isa::avx2>(at, end, loadable);
  return reader.ordinal();
}
#endif
#if defined(__SSE2__)
template <>
Annotation
annotate_line<Isa::sse2>(const unsigned char *begin, const unsigned char *end,
                         const unsigned char *loadable, lookup::Memo *memo) {
  return name_search::annotate_whole_line<Isa::sse2>(begin, end, loadable,
                                                     memo);
}
#endif
template <>
Annotation
annotate_line<Isa::scalar>(const unsigned char *begin, const unsigned char *end,
                           const unsigned char *loadable, lookup::Memo *memo) {
  return name_search::annotate_whole_line<Isa::scalar>(begin, end, loadable,
                                                       memo);
}

Annotation annotate_line(Isa isa, const unsigned char *begin,
                         const unsigned char *end,
                         const unsigned char *loadable, lookup::Memo *memo) {
  switch (isa) {
#if defined(__x86_64__)
  case Isa::avx2:
    return annotate_line<Isa::avx2>(begin, end, loadable, memo);
#endif
#if defined(__SSE2__)
  case Isa::sse2:
    return annotate_line<Isa::sse2>(begin, end, loadable, memo);
#endif
  default:
    return annotate_line<Isa::scalar>(begin, end, loadable, memo);
  }
}

void LineSearch::start_line() {
  wanted_ = every_module;
  reading_ = 0;
  winner_ = module_count;
}

// A module has a non-zero ordinal: those after it can no longer matter.
[[gnu::always_inline]] inline void LineSearch::won_by(int module) {
  if (module >= winner_)
    return;
  winner_ = module;
  winning_ordinal_ = readers_[module].ordinal();
  const auto before = static_cast<ModuleSet>((1u << module) - 1);
  wanted_ &= before;
  reading_ &= before;
}

// Reads a module's ordinal from `from` on; it is complete, or its reading
// goes on in the next piece, which starts at `stop`.
template <Isa finder>
[[gnu::always_inline]] inline void
LineSearch::read_ordinal(int module, const unsigned char *from,
                         const unsigned char *stop, const unsigned char *end,
                         const unsigned char *loadable, bool last) {
  const auto bit = static_cast<ModuleSet>(1u << module);
  ordinals::OrdinalReader &reader = readers_[module];
  const unsigned char *next = reader.read<finder>(from, end, loadable);
  if (last || reader.done()) {
    reading_ = static_cast<ModuleSet>(reading_ & ~bit);
    if (reader.ordinal() != 0)
      won_by(module);
  } else {
    // A reading stops at the end of the piece, and the next piece starts
    // at most held_back bytes before it.
    assume_that(next >= stop &&
                next - stop <= static_cast<ptrdiff_t>(held_back));
    reading_ |= bit;
    resume_[module] = static_cast<uint8_t>(next - stop);
  }
}

template <Isa finder>
[[gnu::always_inline]] inline const unsigned char *
LineSearch::search_with(const unsigned char *begin, const unsigned char *end,
                        bool last, bool may_read_past, PlainRun plain) {
  assume_that(last || end - begin > static_cast<ptrdiff_t>(held_back));
  const unsigned char *stop = last ? end : end - held_back;
  const unsigned char *loadable = may_read_past ? end + word_slack : end;
  // Numbers that ran on from the previous piece. A reading can be due past
  // the end only when the byte it skipped was a CR that turned out to
  // begin the line end: the name then ended the line.
  for (ModuleSet modules = reading_; modules != 0;
       modules &= static_cast<ModuleSet>(modules - 1)) {
    const int module = __builtin_ctz(modules);
    const unsigned char *from =
        end - begin > resume_[module] ? begin + resume_[module] : end;
    read_ordinal<finder>(module, from, stop, end, loadable, last);
  }
  if (wanted_ == 0)
    return stop;
  Occurrences found; // NOLINT(cppcoreguidelines-pro-type-member-init)
  found.wanted = wanted_;
  found.found = 0;
  // The places to look at: [begin, stop), or the parts of it before and
  // after the plain run, in order, so that first occurrences stay first.
  // The run lies in the same buffer as the piece, but may reach outside
  // the piece: offsets from its start, not pointers, bound it.
  const ptrdiff_t size = stop - begin;
  ptrdiff_t to[2] = {size, size};
  ptrdiff_t from[2] = {0, size};
  if (plain.to > plain.from) {
    const ptrdiff_t plain_from = plain.from - begin;
    const ptrdiff_t plain_to = plain.to - begin;
    if (plain_from < size && plain_to > 0) {
      to[0] = plain_from > 0 ? plain_from : 0;
      from[1] = plain_to < size ? plain_to : size;
    }
  }
  for (int part = 0; part < 2 && found.wanted != 0; ++part)
    name_search::find_names<search_index, finder>(
        found, begin + from[part], begin + to[part], end, loadable);
  wanted_ = static_cast<ModuleSet>(wanted_ & ~found.found);
  // In directory order, so that the first with a non-zero ordinal stops
  // the reading of those after it.
  for (ModuleSet modules = found.found; modules != 0;
       modules &= static_cast<ModuleSet>(modules - 1)) {
    const int module = __builtin_ctz(modules);
    if (module > winner_)
      break;
    readers_[module] = ordinals::OrdinalReader{};
    read_ordinal<finder>(module,
                         found.at[module] + search_index.names[module].length,
                         stop, end, loadable, last);
  }
  return stop;
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten]] const unsigned char *
LineSearch::search_avx2(const unsigned char *begin, const unsigned char *end,
                        bool last, bool may_read_past, PlainRun plain) {
  return search_with<Isa::avx2>(begin, end, last, may_read_past, plain);
}
#endif

const unsigned char *LineSearch::search(const unsigned char *begin,
                                        const unsigned char *end, bool last,
                                        bool may_read_past, Isa finder,
                                        PlainRun plain) {
  switch (finder) {
#if defined(__x86_64__)
  case Isa::avx2:
    return search_avx2(begin, end, last, may_read_past, plain);
#endif
#if defined(__SSE2__)
  case Isa::sse2:
    return search_with<Isa::sse2>(begin, end, last, may_read_past, plain);
#endif
  default:
    return search_with<Isa::scalar>(begin, end, last, may_read_past, plain);
  }
}

Annotation LineSearch::result(bool marked) const {
  if (!marked || winner_ == module_count)
    return no_annotation;
  return annotation_of(static_cast<int16_t>(winner_), winning_ordinal_);
}
