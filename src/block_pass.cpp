// The block pass: every complete line in the bytes read, in one pass over
// 64-byte blocks, with unchanged text copied out in bulk.
#include "filter_engine.h"

namespace filter_engine {

// Copies input [from, to) and then `tail` to the output: in words when it
// is short, so that a line costs no library call.
template <class Words>
inline void Filter::copy_out(const unsigned char *from, const unsigned char *to,
                             const unsigned char *tail, size_t tail_size) {
  const size_t size = static_cast<size_t>(to - from);
  if (size <= 512) {
    if (output_.reserve(size + tail_size)) {
      unsigned char *at = output_.free_space();
      Words::copy(at, from, size);
      for (size_t i = 0; i < tail_size; ++i)
        at[size + i] = tail[i];
      output_.commit(size + tail_size);
      return;
    }
  }
  output_.put(from, size);
  output_.put(tail, tail_size);
}

// Copies out what has gathered up to the last of the `bare_line_feeds` in
// the 64-byte block at `at`, with a CR before each of them, reserving
// room once for the whole block.
template <class Words>
inline bool Filter::insert_carriage_returns(const unsigned char *at,
                                            uint64_t bare_line_feeds,
                                            const unsigned char *&verbatim) {
  if (at - verbatim > 256) {
    copy_out<Words>(verbatim, at, nullptr, 0);
    verbatim = at;
  }
  const size_t most = static_cast<size_t>(at + 64 - verbatim) + 64;
  if (!output_.reserve(most)) {
    // Only a small output buffer gets here: go line feed by line feed.
    for (; bare_line_feeds != 0; bare_line_feeds &= bare_line_feeds - 1) {
      const unsigned char *lf = at + __builtin_ctzll(bare_line_feeds);
      copy_out<Words>(verbatim, lf, cr_only, 1);
      verbatim = lf;
    }
    return !output_.failed();
  }
  unsigned char *const begin = output_.free_space();
  unsigned char *out = begin;
  for (; bare_line_feeds != 0; bare_line_feeds &= bare_line_feeds - 1) {
    const unsigned char *lf = at + __builtin_ctzll(bare_line_feeds);
    const auto size = static_cast<size_t>(lf - verbatim);
    Words::copy(out, verbatim, size);
    out[size] = carriage_return;
    out += size + 1;
    verbatim = lf; // the LF itself goes out with what follows
  }
  output_.commit(static_cast<size_t>(out - begin));
  return true;
}

// Ends one line of the block pass. Unchanged text is left for a later bulk
// copy; only an annotation or a CR missing before the LF makes it copy out
// what has gathered.
template <class Words>
inline bool Filter::end_block_line(const unsigned char *line,
                                   const unsigned char *lf, bool marked,
                                   const unsigned char *&verbatim) {
  const bool has_cr = lf > line && lf[-1] == carriage_return;
  const unsigned char *content_end = has_cr ? lf - 1 : lf;
  if (marked) {
    const Annotation annotation = scanner_.scan_marked_line(line, content_end);
    if (annotation.present) {
      copy_out<Words>(verbatim, content_end, nullptr, 0);
      end_line(annotation);
      verbatim = lf + 1;
      return !output_.failed();
    }
  }
  if (!has_cr) {
    copy_out<Words>(verbatim, lf, cr_only, 1);
    verbatim = lf; // the LF itself goes out with what follows
  }
  return !output_.failed();
}

// Handles every complete line in the bytes read, and finds a Ctrl-Z, in
// one pass over 64-byte blocks. A block with no marker and only CR LF line
// ends needs no work at all: its text goes out later in one bulk copy.
template <class Words> inline void Filter::block_pass_with() {
  const unsigned char *end = input_ + end_;
  const unsigned char *line = input_ + start_;
  const unsigned char *verbatim = line; // first byte not yet copied out
  bool marked = partial_marked_;
  bool ok = true;       // false once a write failed
  bool stopped = false; // at a Ctrl-Z
  const unsigned char *at = input_ + searched_;
  const auto line_feed_at = [&](const unsigned char *lf) {
    ok = end_block_line<Words>(line, lf, marked, verbatim);
    line = lf + 1;
    marked = false;
  };
  const auto stop_at_end_of_file = [&](const unsigned char *ctrl_z) {
    end_ = static_cast<size_t>(ctrl_z - input_);
    end = ctrl_z;
    input_ended_ = true;
    stopped = true;
  };

  uint64_t cr_before = at > line && at[-1] == carriage_return ? 1 : 0;
  while (ok && end - at >= 66) {
    const ByteClasses classes = Words::classify(at);
    uint64_t line_feeds = classes.line_feeds;
    uint64_t markers = classes.markers;
    if (classes.end_of_file != 0) {
      const uint64_t before =
          (uint64_t{1} << __builtin_ctzll(classes.end_of_file)) - 1;
      line_feeds &= before;
      markers &= before;
    }
    const uint64_t bare_line_feeds =
        line_feeds & ~((classes.carriage_returns << 1) | cr_before);
    cr_before = classes.carriage_returns >> 63;
    if (markers == 0 && !(marked && line_feeds != 0)) {
      // No line in this block gets an annotation: at most CRs go in.
      if (bare_line_feeds != 0)
        ok = insert_carriage_returns<Words>(at, bare_line_feeds, verbatim);
      if (line_feeds != 0)
        line = at + 64 - __builtin_clzll(line_feeds);
    } else {
      for (uint64_t events = line_feeds | markers; ok && events != 0;
           events &= events - 1) {
        const int k = __builtin_ctzll(events);
        if ((markers >> k) & 1)
          marked = true;
        else
          line_feed_at(at + k);
      }
    }
    if (classes.end_of_file != 0) {
      stop_at_end_of_file(at + __builtin_ctzll(classes.end_of_file));
      break;
    }
    at += 64;
  }
  const unsigned char *resume = end;
  for (; ok && !stopped && at < end; ++at) {
    if (*at == line_feed) {
      line_feed_at(at);
    } else if (*at == end_of_file) {
      stop_at_end_of_file(at);
    } else if (*at == 'i' && !marked) {
      if (end - at >= 3) {
        marked = at[1] == 'm' && at[2] == 'p';
      } else if (end - at == 1 || at[1] == 'm') {
        // The rest of a marker may be still to come: look again then.
        resume = at;
        break;
      }
    }
  }
  if (ok)
    copy_out<Words>(verbatim, line, nullptr, 0);
  start_ = static_cast<size_t>(line - input_);
  searched_ = static_cast<size_t>(resume - input_);
  partial_marked_ = marked;
}

void Filter::block_pass() {
#if defined(ORDNAMES_HAVE_AVX2_PATH)
  if (avx2_) {
    block_pass_avx2();
    return;
  }
#endif
  block_pass_with<BaselineWords>();
}

#if defined(ORDNAMES_HAVE_AVX2_PATH)
[[gnu::target("avx2"), gnu::flatten]] void Filter::block_pass_avx2() {
  block_pass_with<Avx2Words>();
}
#endif

} // namespace filter_engine
