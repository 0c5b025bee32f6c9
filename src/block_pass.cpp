#include "block_pass.h"

#include "byte_classes.h"

namespace filter_engine {
namespace {

constexpr unsigned char crlf[] = {carriage_return, line_feed};
constexpr unsigned char cr_only[] = {carriage_return};

// Copies up to this long go word by word into reserved room, so that a
// line costs no library call; longer ones go through OutputBuffer::put.
constexpr size_t short_copy = 4096;
// Before CRs go into a block, text gathered before it is copied out once
// it is this long, so that the room reserved for the block stays small.
constexpr ptrdiff_t gathered_before_block = 256;

// A new line under way, which starts at `line`.
void start_line(ScanPoint &point, const unsigned char *line) {
  point.line = line;
  point.marked = false;
  point.long_line = false;
  point.plain = {};
}

// " (Unknown)", padded like the names of the tables.
constexpr char unknown[name_copy_size] = "Unknown";
constexpr uint8_t unknown_length = sizeof "Unknown" - 1;

// Appends the annotation, if any, and the line end: with room reserved,
// in one fixed-size copy of the name.
void write_line_end(OutputBuffer &output, Annotation annotation) {
  if (!annotation.present) {
    output.put(crlf, sizeof crlf);
    return;
  }
  const bool known = annotation.name != nullptr;
  const char *name = known ? annotation.name : unknown;
  const size_t length = known ? annotation.length : unknown_length;
  constexpr size_t around = 5; // " (", ")" and CR LF
  if (output.reserve(name_copy_size + around)) {
    unsigned char *out = output.free_space();
    out[0] = ' ';
    out[1] = '(';
    bytes::copy(out + 2, reinterpret_cast<const unsigned char *>(name),
                name_copy_size);
    out[length + 2] = ')';
    out[length + 3] = carriage_return;
    out[length + 4] = line_feed;
    output.commit(length + around);
    return;
  }
  output.put(reinterpret_cast<const unsigned char *>(" ("), 2);
  output.put(reinterpret_cast<const unsigned char *>(name), length);
  output.put(reinterpret_cast<const unsigned char *>(")\r\n"), 3);
}

// The annotation of the line under way, whose text ends at `content_end`:
// the last piece of a long line finishes its search; a line held whole is
// searched only when it holds the marker.
Annotation annotation_of(const ScanPoint &point,
                         const unsigned char *content_end,
                         const LineOutput &out) {
  if (point.long_line) {
    out.search.search(point.line, content_end, true, out.may_read_past,
                      out.paths.names, point.plain);
    return out.search.result(point.marked);
  }
  if (point.marked)
    return out.search.search_line(point.line, content_end, out.may_read_past,
                                  out.paths.names);
  return {false, nullptr, 0};
}

// One call's pass, with `Words` doing the word-level work. Text up to
// `verbatim_` has been written; what follows is copied out only when a
// line needs a change or the pass ends.
template <class Words> class LinePass {
public:
  LinePass(const LineOutput &out, const unsigned char *line)
      : out_(out), verbatim_(line) {}

  // The 64-byte blocks that lie wholly before `end`, up to a Ctrl-Z.
  [[gnu::always_inline]] ScanPoint blocks(ScanPoint point,
                                          const unsigned char *end,
                                          const unsigned char *&end_of_file);
  // The bytes left, one by one.
  [[gnu::always_inline]] ScanPoint tail(ScanPoint point,
                                        const unsigned char *end,
                                        bool more_to_come,
                                        const unsigned char *&end_of_file);
  // Copies out what has gathered before the line under way.
  [[gnu::always_inline]] void finish(const unsigned char *line) {
    copy_out(verbatim_, line, nullptr, 0);
  }

private:
  [[gnu::always_inline]] const unsigned char *
  skip_blocks(ScanPoint &point, const unsigned char *at,
              const unsigned char *end, bool quiet_likely);
  [[gnu::always_inline]] void line_end(ScanPoint &point,
                                       const unsigned char *lf);
  void searched_line_end(const ScanPoint &point, const unsigned char *lf);
  [[gnu::always_inline]] void insert_carriage_returns(const unsigned char *at,
                                                      uint64_t bare_line_feeds);
  [[gnu::always_inline]] void copy_out(const unsigned char *from,
                                       const unsigned char *to,
                                       const unsigned char *tail,
                                       size_t tail_size);

  const LineOutput &out_;
  const unsigned char *verbatim_; // first byte not yet copied out
};

// Copies input [from, to) and then `tail` to the output.
template <class Words>
[[gnu::always_inline]] inline void
LinePass<Words>::copy_out(const unsigned char *from, const unsigned char *to,
                          const unsigned char *tail, size_t tail_size) {
  const auto size = static_cast<size_t>(to - from);
  if (out_.word_copies && size <= short_copy &&
      out_.output.reserve(size + tail_size)) {
    unsigned char *at = out_.output.free_space();
    Words::copy(at, from, size);
    for (size_t k = 0; k < tail_size; ++k)
      at[size + k] = tail[k];
    out_.output.commit(size + tail_size);
    return;
  }
  out_.output.put(from, size);
  out_.output.put(tail, tail_size);
}

// Copies out what has gathered up to the last of the `bare_line_feeds` in
// the block at `at`, with a CR before each of them, reserving room once
// for the whole block.
template <class Words>
[[gnu::always_inline]] inline void
LinePass<Words>::insert_carriage_returns(const unsigned char *at,
                                         uint64_t bare_line_feeds) {
  if (at - verbatim_ > gathered_before_block) {
    copy_out(verbatim_, at, nullptr, 0);
    verbatim_ = at;
  }
  // Everything gathered and the block, with a CR for each byte at most.
  const auto most = static_cast<size_t>(at + block_size - verbatim_) +
                    static_cast<size_t>(block_size);
  if (!out_.word_copies || !out_.output.reserve(most)) {
    for (; bare_line_feeds != 0; bare_line_feeds &= bare_line_feeds - 1) {
      const unsigned char *lf = at + __builtin_ctzll(bare_line_feeds);
      copy_out(verbatim_, lf, cr_only, 1);
      verbatim_ = lf; // the LF itself goes out with what follows
    }
    return;
  }
  unsigned char *const begin = out_.output.free_space();
  unsigned char *out = begin;
  for (; bare_line_feeds != 0; bare_line_feeds &= bare_line_feeds - 1) {
    const unsigned char *lf = at + __builtin_ctzll(bare_line_feeds);
    const auto size = static_cast<size_t>(lf - verbatim_);
    Words::copy(out, verbatim_, size);
    out[size] = carriage_return;
    out += size + 1;
    verbatim_ = lf;
  }
  out_.output.commit(static_cast<size_t>(out - begin));
}

// Ends the line under way at the line feed `lf`. Unchanged text is left
// for a later bulk copy; only a CR missing before the LF, or an
// annotation, makes the pass copy out what has gathered.
template <class Words>
[[gnu::always_inline]] inline void
LinePass<Words>::line_end(ScanPoint &point, const unsigned char *lf) {
  if (point.marked || point.long_line) {
    searched_line_end(point, lf);
  } else if (lf == point.line || lf[-1] != carriage_return) {
    copy_out(verbatim_, lf, cr_only, 1);
    verbatim_ = lf; // the LF itself goes out with what follows
  }
  start_line(point, lf + 1);
}

// The same for a line that has to be searched: kept out of the block
// loop, which it would only make bigger.
template <class Words>
[[gnu::noinline]] void
LinePass<Words>::searched_line_end(const ScanPoint &point,
                                   const unsigned char *lf) {
  const bool has_cr = lf > point.line && lf[-1] == carriage_return;
  const unsigned char *content_end = has_cr ? lf - 1 : lf;
  const Annotation annotation = annotation_of(point, content_end, out_);
  if (annotation.present) {
    copy_out(verbatim_, content_end, nullptr, 0);
    write_line_end(out_.output, annotation);
    verbatim_ = lf + 1;
  } else if (!has_cr) {
    copy_out(verbatim_, lf, cr_only, 1);
    verbatim_ = lf;
  }
}

// Passes over the blocks from `at` on that need no work, and returns the
// first one that does (`at` itself if it does).
template <class Words>
[[gnu::always_inline]] inline const unsigned char *
LinePass<Words>::skip_blocks(ScanPoint &point, const unsigned char *at,
                             const unsigned char *end, bool quiet_likely) {
  const unsigned char *last = end - classified_reach;
  if constexpr (Words::skips_plain) {
    if (point.long_line) {
      // Within a long line, blocks of bytes that matter to neither the
      // pass nor the name search go by in a tight loop, and the search is
      // told to pass over them too.
      const unsigned char *busy = Words::skip_plain(at, last);
      if (busy != at) {
        if (point.plain.to != at)
          point.plain.from = at;
        point.plain.to = busy;
      }
      return busy;
    }
  }
  if (!quiet_likely || point.marked || at == point.line)
    return at;
  // Blocks with nothing to do are passed over in a tight loop; where it
  // stops, the line under way is found again by looking back over the
  // blocks passed, and no further: [point.line, at) holds no LF, so each
  // byte is looked back over once however the input arrives.
  const unsigned char *busy = Words::skip_quiet(at, last);
  if (busy != at) {
    const unsigned char *line = Words::line_start(at, busy);
    if (line == at)
      line = point.line;
    if (line != point.line)
      start_line(point, line);
  }
  return busy;
}

template <class Words>
[[gnu::always_inline]] inline ScanPoint
LinePass<Words>::blocks(ScanPoint point, const unsigned char *end,
                        const unsigned char *&end_of_file) {
  const unsigned char *at = point.at;
  uint64_t cr_before = at > point.line && at[-1] == carriage_return ? 1 : 0;
  // Whether to look for quiet blocks: not while the text has LF line
  // ends, where no block is quiet.
  bool quiet_likely = true;
  while (end - at >= classified_reach) {
    const unsigned char *busy = skip_blocks(point, at, end, quiet_likely);
    if (busy != at) {
      at = busy;
      cr_before = at[-1] == carriage_return ? 1 : 0;
      if (end - at < classified_reach)
        break;
    }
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
    quiet_likely = bare_line_feeds == 0;
    if (markers == 0 && !(point.marked && line_feeds != 0)) {
      // No line in this block gets an annotation: at most CRs go in.
      if (bare_line_feeds != 0)
        insert_carriage_returns(at, bare_line_feeds);
      if (line_feeds != 0) {
        start_line(point, at + block_size - __builtin_clzll(line_feeds));
      }
    } else {
      // Line by line; the markers before each line feed mark its line,
      // however many there are, without a step of their own.
      uint64_t unclaimed = markers;
      for (uint64_t feeds = line_feeds; feeds != 0; feeds &= feeds - 1) {
        const int k = __builtin_ctzll(feeds);
        const uint64_t before = (uint64_t{1} << k) - 1;
        point.marked = point.marked || (unclaimed & before) != 0;
        unclaimed &= ~before;
        line_end(point, at + k);
      }
      point.marked = point.marked || unclaimed != 0;
    }
    if (classes.end_of_file != 0) {
      end_of_file = at + __builtin_ctzll(classes.end_of_file);
      point.at = end_of_file;
      return point;
    }
    at += block_size;
  }
  point.at = at;
  return point;
}

template <class Words>
[[gnu::always_inline]] inline ScanPoint
LinePass<Words>::tail(ScanPoint point, const unsigned char *end,
                      bool more_to_come, const unsigned char *&end_of_file) {
  for (const unsigned char *at = point.at; at < end; ++at) {
    if (*at == line_feed) {
      line_end(point, at);
    } else if (*at == end_of_file_byte) {
      end_of_file = at;
      point.at = at;
      return point;
    } else if (*at == 'i' && !point.marked) {
      if (end - at >= 3) {
        point.marked = at[1] == 'm' && at[2] == 'p';
      } else if (more_to_come && (end - at == 1 || at[1] == 'm')) {
        // The rest of a marker may be still to come: look again then.
        point.at = at;
        return point;
      }
    }
  }
  point.at = end;
  return point;
}

template <class Words>
[[gnu::always_inline]] inline ScanStop
scan_with(ScanPoint from, const unsigned char *end, bool more_to_come,
          const LineOutput &out) {
  LinePass<Words> pass(out, from.line);
  const unsigned char *end_of_file = nullptr;
  ScanPoint point = pass.blocks(from, end, end_of_file);
  if (end_of_file == nullptr)
    point = pass.tail(point, end, more_to_come, end_of_file);
  pass.finish(point.line);
  return {point, end_of_file};
}

#if defined(__x86_64__)
[[gnu::target("avx2"), gnu::flatten]] ScanStop
scan_avx2(ScanPoint from, const unsigned char *end, bool more_to_come,
          const LineOutput &out) {
  return scan_with<Avx2Words>(from, end, more_to_come, out);
}
#endif

} // namespace

ScanStop scan_lines(const ScanPoint &from, const unsigned char *end,
                    bool more_to_come, const LineOutput &out) {
  switch (out.paths.words) {
#if defined(__x86_64__)
  case BlockWords::avx2:
    return scan_avx2(from, end, more_to_come, out);
#endif
#if defined(__SSE2__)
  case BlockWords::sse2:
    return scan_with<Sse2Words>(from, end, more_to_come, out);
#endif
  default:
    return scan_with<ScalarWords>(from, end, more_to_come, out);
  }
}

void write_last_line(const ScanPoint &from, const unsigned char *end,
                     const LineOutput &out) {
  if (from.line == end && !from.long_line)
    return;
  out.output.put(from.line, static_cast<size_t>(end - from.line));
  write_line_end(out.output, annotation_of(from, end, out));
}

} // namespace filter_engine
