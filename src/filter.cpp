#include "filter.h"

#include "byte_classes.h"
#include "bytes.h"
#include "line_scanner.h"
#include "output_buffer.h"

namespace {

constexpr unsigned char line_feed = '\n';
constexpr unsigned char carriage_return = '\r';
constexpr unsigned char end_of_file = 0x1a; // Ctrl-Z ends DOS text

const unsigned char crlf[] = {carriage_return, line_feed};
const unsigned char cr_only[] = {carriage_return};

// Bytes kept free at the end of the input buffer, so that word copies may
// read a little past the last byte read.
constexpr size_t input_slack = word_slack;

class Filter {
public:
  Filter(const ByteStreams &streams, const FilterBuffers &buffers,
         FilterPath path)
      : streams_(streams), input_(buffers.input),
        capacity_(buffers.input_capacity > smallest_block_pass_buffer
                      ? buffers.input_capacity - input_slack
                      : buffers.input_capacity),
        output_(streams, buffers.output, buffers.output_capacity),
        block_pass_(path == FilterPath::block_pass &&
                    buffers.input_capacity > smallest_block_pass_buffer &&
                    output_.has_slack()) {}

  FilterResult run();

private:
  void read_more();
  bool next_line_by_line();
  void block_pass();
  template <class Words> [[gnu::always_inline]] void block_pass_with();
#if defined(ORDNAMES_HAVE_AVX2_PATH)
  void block_pass_avx2();
  bool avx2_ = have_avx2();
#endif
  template <class Words>
  [[gnu::always_inline]] bool
  insert_carriage_returns(const unsigned char *at, uint64_t bare_line_feeds,
                          const unsigned char *&verbatim);
  template <class Words>
  [[gnu::always_inline]] bool
  end_block_line(const unsigned char *line, const unsigned char *lf,
                 bool marked, const unsigned char *&verbatim);
  template <class Words>
  [[gnu::always_inline]] void
  copy_out(const unsigned char *from, const unsigned char *to,
           const unsigned char *tail, size_t tail_size);
  void complete_line(const unsigned char *begin, const unsigned char *end);
  void last_line(const unsigned char *begin, const unsigned char *end);
  void long_line_piece();
  void continue_line(const unsigned char *begin, const unsigned char *end);
  void end_line(Annotation annotation);

  const ByteStreams &streams_;
  unsigned char *input_;
  size_t capacity_;
  OutputBuffer output_;
  bool block_pass_;
  LineScanner scanner_;

  size_t start_ = 0;    // first byte not yet handled
  size_t end_ = 0;      // end of the bytes read
  size_t searched_ = 0; // [start_, searched_) holds no line feed
  // The block pass saw the marker in that range.
  bool partial_marked_ = false;
  bool input_ended_ = false;
  bool read_failed_ = false;
  // A line longer than the buffer is under way: its first pieces have been
  // written and fed to the scanner.
  bool in_long_line_ = false;
  // Such a piece ended in CR, held back until the next byte shows whether
  // it begins the line end.
  bool pending_cr_ = false;
};

// Reads into the free end of the buffer, after moving what is left of a
// partial line to the front. The input ends at the first Ctrl-Z.
void Filter::read_more() {
  if (start_ > 0) {
    bytes::move(input_, input_ + start_, end_ - start_);
    end_ -= start_;
    searched_ -= start_;
    start_ = 0;
  }
  const long n =
      streams_.read(streams_.context, input_ + end_, capacity_ - end_);
  if (n <= 0) {
    input_ended_ = true;
    read_failed_ = n < 0;
    return;
  }
  if (block_pass_ && !in_long_line_) {
    end_ += static_cast<size_t>(n); // the block pass finds any Ctrl-Z
    return;
  }
  const unsigned char *fresh = input_ + end_;
  const unsigned char *stop = bytes::find(fresh, fresh + n, end_of_file);
  if (stop != nullptr) {
    end_ = static_cast<size_t>(stop - input_);
    input_ended_ = true;
  } else {
    end_ += static_cast<size_t>(n);
  }
}

// Appends the annotation, if any, and the line end.
void Filter::end_line(Annotation annotation) {
  if (!annotation.present) {
    output_.put(crlf, sizeof crlf);
    return;
  }
  const char *name = annotation.name != nullptr ? annotation.name : "Unknown";
  // Names are short; room for the longest likely one saves measuring it.
  constexpr size_t room = 64;
  if (unsigned char *out = output_.reserve(room)) {
    size_t n = 0;
    out[n++] = ' ';
    out[n++] = '(';
    while (*name != '\0' && n < room - 3)
      out[n++] = static_cast<unsigned char>(*name++);
    if (*name == '\0') {
      out[n++] = ')';
      out[n++] = carriage_return;
      out[n++] = line_feed;
      output_.commit(n);
      return;
    }
    output_.commit(n); // a long name: the rest goes the slow way
    output_.put(name);
  } else {
    output_.put(" (");
    output_.put(name);
  }
  output_.put(")");
  output_.put(crlf, sizeof crlf);
}

// Hands the scanner and the output the next bytes of a long line, first
// the CR held back from the previous piece, which is now known to be part
// of the line.
void Filter::continue_line(const unsigned char *begin,
                           const unsigned char *end) {
  if (pending_cr_) {
    scanner_.feed(cr_only, cr_only + 1);
    output_.put(cr_only, 1);
    pending_cr_ = false;
  }
  scanner_.feed(begin, end);
  output_.put(begin, static_cast<size_t>(end - begin));
}

// A line ended by LF; a CR directly before the LF belongs to the line end.
void Filter::complete_line(const unsigned char *begin,
                           const unsigned char *end) {
  if (end > begin && end[-1] == carriage_return)
    --end;
  else if (end == begin)
    pending_cr_ = false; // a held-back CR directly before this LF
  if (in_long_line_) {
    continue_line(begin, end);
    in_long_line_ = false;
    end_line(scanner_.finish());
    return;
  }
  output_.put(begin, static_cast<size_t>(end - begin));
  end_line(scanner_.scan_line(begin, end));
}

// Handles the next line if a line feed ends it within the bytes read.
bool Filter::next_line_by_line() {
  const unsigned char *lf =
      bytes::find(input_ + searched_, input_ + end_, line_feed);
  if (lf == nullptr) {
    searched_ = end_;
    return false;
  }
  complete_line(input_ + start_, lf);
  start_ = searched_ = static_cast<size_t>(lf + 1 - input_);
  return true;
}

// Copies input [from, to) and then `tail` to the output: in words when it
// is short, so that a line costs no library call.
template <class Words>
inline void Filter::copy_out(const unsigned char *from, const unsigned char *to,
                             const unsigned char *tail, size_t tail_size) {
  const size_t size = static_cast<size_t>(to - from);
  if (size <= 512) {
    if (unsigned char *at = output_.reserve(size + tail_size)) {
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
  unsigned char *out = output_.reserve(most);
  if (out == nullptr) {
    // Only a small output buffer gets here: go line feed by line feed.
    for (; bare_line_feeds != 0; bare_line_feeds &= bare_line_feeds - 1) {
      const unsigned char *lf = at + __builtin_ctzll(bare_line_feeds);
      copy_out<Words>(verbatim, lf, cr_only, 1);
      verbatim = lf;
    }
    return !output_.failed();
  }
  unsigned char *const begin = out;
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

// The input ended inside a line: it is still a line, and any CR in it
// stays, as no LF follows.
void Filter::last_line(const unsigned char *begin, const unsigned char *end) {
  if (in_long_line_) {
    continue_line(begin, end);
    in_long_line_ = false;
    end_line(scanner_.finish());
  } else if (end > begin) {
    output_.put(begin, static_cast<size_t>(end - begin));
    end_line(scanner_.scan_line(begin, end));
  }
}

// The buffer is full and holds no line end: pass it on as one piece.
void Filter::long_line_piece() {
  if (!in_long_line_) {
    scanner_.reset();
    in_long_line_ = true;
  }
  const unsigned char *end = input_ + end_;
  const bool ends_in_cr = end[-1] == carriage_return;
  continue_line(input_, ends_in_cr ? end - 1 : end);
  pending_cr_ = ends_in_cr;
  start_ = end_ = searched_ = 0;
  partial_marked_ = false;
}

FilterResult Filter::run() {
  for (;;) {
    read_more();
    // A long line under way ends at the first line feed, if any.
    if (in_long_line_)
      next_line_by_line();
    if (block_pass_ && !in_long_line_)
      block_pass();
    else
      while (next_line_by_line() && !output_.failed()) {
      }
    if (output_.failed())
      return FilterResult::write_failed;
    if (input_ended_) {
      last_line(input_ + start_, input_ + end_);
      output_.flush();
      if (output_.failed())
        return FilterResult::write_failed;
      return read_failed_ ? FilterResult::read_failed : FilterResult::finished;
    }
    if (start_ == 0 && end_ == capacity_)
      long_line_piece();
    output_.flush();
    if (output_.failed())
      return FilterResult::write_failed;
  }
}

} // namespace

FilterResult run_filter(const ByteStreams &streams,
                        const FilterBuffers &buffers, FilterPath path) {
  Filter filter(streams, buffers, path);
  return filter.run();
}
