// The engine: reads DOS text into the input buffer, passes over it in
// blocks, copies unchanged text out in bulk, and annotates marked lines.
//
// Words used here and in the headers it draws on:
//   block        64 input bytes, classified at once: one bit per byte for
//                each class (line feed, CR, Ctrl-Z, start of "imp").
//   marker       "imp". Only a line that holds it (a marked line) is
//                searched for module names.
//   bare LF      a line feed with no CR before it in its line: the output
//                gets the CR.
//   quiet block  a block with no bare LF, no Ctrl-Z and no marker. It needs
//                no work: it goes out unchanged with its neighbours.
//   pending      text read and passed over but not yet copied out. It goes
//                out in one copy once something after it must change.
//   line under way  the line the bytes read end in, not yet complete; its
//                bytes stay in the buffer for the next read.
//   long line    a line longer than the input buffer. It goes out piece by
//                piece, searched by LineSearch, which carries what the rule
//                needs from one piece to the next.
//   plain run    within a long line, blocks holding no byte that matters
//                there (no line end, marker, or first byte of a name).
//   slack        bytes kept free at the end of a buffer that is big enough,
//                so that whole-word loads and copies may run past the bytes
//                that count (buffer_slack.h).
//   loadable     how far loads may reach: the end of the bytes read, plus
//                the slack when there is some.
//
// The instruction set is chosen once per run: each one has its own copy of
// the engine, compiled for it, with its own `Words` (byte_classes.h).
#include "filter.h"

#include "byte_classes.h"
#include "bytes.h"
#include "filter_paths.h"
#include "line_search.h"
#include "output_buffer.h"

namespace {

constexpr unsigned char crlf[] = {carriage_return, line_feed};
constexpr unsigned char cr_only[] = {carriage_return};

// Copies up to this long go word by word into reserved room, so that a
// line costs no library call; longer ones go through OutputBuffer::put.
constexpr size_t short_copy = 4096;
// Before CRs go into a block, pending text is copied out once it is this
// long, so that the room reserved for the block stays small.
constexpr ptrdiff_t pending_before_block = 256;

// " (Unknown)", padded like the names of the tables.
constexpr char unknown[name_copy_size] = "Unknown";
constexpr uint8_t unknown_length = sizeof "Unknown" - 1;

// The end of an annotation, with a byte to spare for a four-byte store.
constexpr unsigned char closing[] = {')', carriage_return, line_feed, 0};

// The widest copies: an annotation, " (", the name's fixed-size move and
// the closing store after it, into room reserved for it; and a word copy,
// which may run up to a block past what it copies.
constexpr size_t annotation_room = name_copy_size + 6;
// The most marked lines written for one block: one that ends within it has
// at least five of its bytes there (the marker, the CR and the LF), and one
// more may run on into the next block.
constexpr size_t most_marked_lines = block_size / 5 + 1;
static_assert(block_size <= static_cast<ptrdiff_t>(word_slack),
              "a word copy overruns by less than a block, within the slack");
static_assert(classified_reach - block_size <
                  static_cast<ptrdiff_t>(word_slack),
              "what `classify` reads past a block lies within the slack");

void require(bool holds) {
  if (!holds)
    __builtin_trap();
}

// Writes " (name)" and CR LF at `out`, which has annotation_room bytes,
// in one fixed-size copy of the name; returns how many bytes count.
size_t put_annotation(unsigned char *out, Annotation annotation) {
  const bool known = annotation.name != nullptr;
  const char *name = known ? annotation.name : unknown;
  const size_t length = known ? annotation.length : unknown_length;
  out[0] = ' ';
  out[1] = '(';
  bytes::copy(out + 2, reinterpret_cast<const unsigned char *>(name),
              name_copy_size);
  // ")", CR LF and one byte more that does not count, in one store.
  bytes::copy(out + length + 2, closing, sizeof closing);
  return length + 5;
}

// Appends the annotation, if any, and the line end.
void write_line_end(OutputBuffer &output, Annotation annotation) {
  if (!annotation.present) {
    output.put(crlf, sizeof crlf);
    return;
  }
  if (output.reserve(annotation_room)) {
    output.commit(put_annotation(output.free_space(), annotation));
    return;
  }
  const bool known = annotation.name != nullptr;
  const char *name = known ? annotation.name : unknown;
  output.put(reinterpret_cast<const unsigned char *>(" ("), 2);
  output.put(reinterpret_cast<const unsigned char *>(name),
             known ? annotation.length : unknown_length);
  output.put(reinterpret_cast<const unsigned char *>(")\r\n"), 3);
}

// The bits of a block from bit `k` on.
constexpr uint64_t from_bit(int k) { return ~uint64_t{0} << k; }

// The bits of a block below the lowest set bit of `mask`; all of them when
// none is set.
constexpr uint64_t before_first(uint64_t mask) {
  return mask != 0 ? (mask & -mask) - 1 : ~uint64_t{0};
}

// The classes of the `n` bytes at `at` (n at most a block) in data that
// ends at `end`, one byte at a time: for the last bytes read, which are
// too few for a whole block. With `more_to_come`, the count is cut short
// before a marker that may run on past `end`. Plain code, kept out of
// line: it runs once or twice a read, and inlined it only crowds the block
// loop's registers.
[[gnu::noinline]] ByteClasses classify_tail(const unsigned char *at,
                                            const unsigned char *end,
                                            bool more_to_come, int &n) {
  ptrdiff_t left = end - at;
  if (more_to_come) {
    if (end[-1] == marker[0])
      left -= 1;
    else if (left >= 2 && end[-2] == marker[0] && end[-1] == marker[1])
      left -= 2;
  }
  n = left < block_size ? static_cast<int>(left) : static_cast<int>(block_size);
  return classify_bytes(at, n, end);
}

template <class Words> class Filter {
public:
  Filter(const ByteStreams &streams, const FilterBuffers &buffers)
      : streams_(streams), input_(buffers.input),
        capacity_(usable_size(buffers.input_capacity)),
        output_(streams, buffers.output, buffers.output_capacity),
        word_copies_(has_slack(buffers.input_capacity) && output_.has_slack()),
        slack_(has_slack(buffers.input_capacity) ? word_slack : 0) {
    require(buffers.input_capacity >= minimum_buffer_capacity &&
            buffers.output_capacity >= minimum_buffer_capacity);
  }

  FilterResult run();

private:
  void read_more();
  const unsigned char *scan();
  const unsigned char *scan_lines(const unsigned char *at,
                                  const unsigned char *&end_of_file);
  const unsigned char *line_end(const unsigned char *from,
                                const unsigned char *&resume);
  ByteClasses classify_at(const unsigned char *at, const unsigned char *last,
                          int &n) const;
  void end_line(const unsigned char *lf);
  void end_marked_line(const unsigned char *lf);
  void finish_line(const unsigned char *lf, bool has_cr, Annotation found);
  Annotation annotation(const unsigned char *content_end);
  const unsigned char *start_of_line(const unsigned char *at,
                                     uint64_t line_feeds, int k,
                                     const unsigned char *floor,
                                     const unsigned char *line) const;
  uint64_t write_marked_lines(const unsigned char *at,
                              const BlockEvents &events, int &n,
                              const unsigned char *last,
                              const unsigned char *&floor);
  void insert_carriage_returns(const unsigned char *at, uint64_t bare,
                               const unsigned char *&floor);
  void insert_carriage_returns_before(const unsigned char *at, uint64_t bare,
                                      uint64_t others,
                                      const unsigned char *&floor);
  BlockEvents events_at(const unsigned char *at, const unsigned char *last,
                        int &n) const;
  const unsigned char *pass_blocks(const unsigned char *at,
                                   const unsigned char *last,
                                   BlockEvents &events,
                                   const unsigned char *&floor);
  void copy_out(const unsigned char *from, const unsigned char *to,
                const unsigned char *tail, size_t tail_size);
  void write_long_line_piece();
  void write_last_line();

  const ByteStreams &streams_;
  unsigned char *const input_;
  const size_t capacity_;
  OutputBuffer output_;
  LineSearch search_;
  const bool word_copies_; // both buffers keep slack
  const size_t slack_;     // of the input buffer

  // The run, in offsets into the input buffer.
  size_t end_ = 0;         // end of the bytes read
  size_t line_ = 0;        // the line under way: its first byte
  size_t at_ = 0;          // where the scan goes on; [line_, at_) has no LF
  bool marked_ = false;    // the marker occurs in [line_, at_)
  bool long_line_ = false; // earlier pieces of the line have been written
  // Where the last scan found a plain run in a long line; empty if none.
  size_t plain_from_ = 0;
  size_t plain_to_ = 0;
  bool more_to_come_ = true;
  bool read_failed_ = false;

  // Within one scan.
  const unsigned char *end_at_ = nullptr;   // input_ + end_
  const unsigned char *line_at_ = nullptr;  // input_ + line_
  const unsigned char *pending_ = nullptr;  // first byte not yet copied out
  const unsigned char *loadable_ = nullptr; // how far loads may reach
};

// Reads into the free end of the buffer, after moving the line under way
// to the front. A read of nothing, or a failed one, ends the input.
template <class Words> void Filter<Words>::read_more() {
  if (line_ > 0) {
    bytes::move(input_, input_ + line_, end_ - line_);
    end_ -= line_;
    at_ -= line_;
    line_ = 0;
  }
  const long n =
      streams_.read(streams_.context, input_ + end_, capacity_ - end_);
  if (n <= 0) {
    more_to_come_ = false;
    read_failed_ = n < 0;
    return;
  }
  end_ += static_cast<size_t>(n);
}

// Copies input [from, to) and then `tail` to the output.
template <class Words>
inline void
Filter<Words>::copy_out(const unsigned char *from, const unsigned char *to,
                        const unsigned char *tail, size_t tail_size) {
  const auto size = static_cast<size_t>(to - from);
  if (word_copies_ && size <= short_copy && output_.reserve(size + tail_size)) {
    unsigned char *at = output_.free_space();
    Words::copy(at, from, size);
    for (size_t k = 0; k < tail_size; ++k)
      at[size + k] = tail[k];
    output_.commit(size + tail_size);
    return;
  }
  output_.put(from, size);
  output_.put(tail, tail_size);
}

// Copies out what is pending up to the last of the `bare` line feeds in
// the block at `at`, with a CR before each of them, reserving room once
// for the whole block. The line under way then starts after the last of
// them, and so does `floor`.
template <class Words>
inline void
Filter<Words>::insert_carriage_returns(const unsigned char *at, uint64_t bare,
                                       const unsigned char *&floor) {
  if (at - pending_ > pending_before_block) {
    copy_out(pending_, at, nullptr, 0);
    pending_ = at;
  }
  const unsigned char *pending = pending_;
  // Everything pending and the block, with a CR for each byte at most.
  const auto most = static_cast<size_t>(at + block_size - pending) +
                    static_cast<size_t>(block_size);
  if (!word_copies_ || !output_.reserve(most)) {
    for (; bare != 0; bare &= bare - 1) {
      const unsigned char *lf = at + __builtin_ctzll(bare);
      copy_out(pending_, lf, cr_only, 1);
      pending_ = lf; // the LF itself goes out with what follows
    }
    line_at_ = floor = pending_ + 1;
    return;
  }
  unsigned char *const begin = output_.free_space();
  CarriageReturns crs = {pending, begin, begin + most};
  put_carriage_returns<Words::copy>(crs, at, bare);
  pending_ = crs.pending;
  line_at_ = floor = crs.pending + 1;
  output_.commit(static_cast<size_t>(crs.out - begin));
}

// The same for those of the `bare` line feeds that come before the first
// of `others`, the Ctrl-Z bytes and markers of the block.
template <class Words>
inline void
Filter<Words>::insert_carriage_returns_before(const unsigned char *at,
                                              uint64_t bare, uint64_t others,
                                              const unsigned char *&floor) {
  const uint64_t plain_bare = bare & before_first(others);
  if (plain_bare != 0)
    insert_carriage_returns(at, plain_bare, floor);
}

// Passes over the blocks from `at` on that start at `last` or before and
// need at most CRs put in: returns the first that holds a marker or a
// Ctrl-Z, with its events, or the first past `last`.
template <class Words>
inline const unsigned char *
Filter<Words>::pass_blocks(const unsigned char *at, const unsigned char *last,
                           BlockEvents &events, const unsigned char *&floor) {
  for (;; at += block_size) {
    at = Words::template skip_quiet<false>(at, last, events, nullptr);
    for (;;) {
      if (at > last || (events.end_of_file | events.markers) != 0)
        return at;
      insert_carriage_returns(at, events.bare, floor);
      if (!word_copies_)
        break;
      // Bare LFs, of LF text most likely: the blocks after them are passed
      // with the CRs put in as they go, in the room the output has free;
      // the pass stops where the room would not hold them.
      at += block_size;
      unsigned char *const begin = output_.free_space();
      CarriageReturns crs = {pending_, begin, begin + output_.room()};
      at = Words::template skip_quiet<true>(at, last, events, &crs);
      output_.commit(static_cast<size_t>(crs.out - begin));
      if (crs.pending != pending_) {
        pending_ = crs.pending;
        line_at_ = floor = crs.pending + 1;
      }
    }
  }
}

// The start of the line that holds bit `k` of the block at `at`, whose
// line feeds are `line_feeds`: after the last line feed before it, looked
// for no further back than `floor`, before which the line under way, which
// starts at `line`, has none.
template <class Words>
inline const unsigned char *
Filter<Words>::start_of_line(const unsigned char *at, uint64_t line_feeds,
                             int k, const unsigned char *floor,
                             const unsigned char *line) const {
  uint64_t before = line_feeds & ~from_bit(k);
  if (floor > at)
    before &= from_bit(static_cast<int>(floor - at));
  if (before != 0)
    return at + (64 - __builtin_clzll(before));
  if (floor >= at)
    return line;
  const unsigned char *start = Words::line_start(floor, at);
  return start == floor ? line : start;
}

// The line feed that ends a line running on from the block before `at`:
// the first of the block at `at`, which starts at `last` or before, when
// no Ctrl-Z comes before it and a CR does; null otherwise.
template <class Words>
inline const unsigned char *next_line_end(const unsigned char *at,
                                          const unsigned char *last) {
  if (at > last)
    return nullptr;
  const unsigned char *stop = Words::find_end(at, at);
  if (stop == nullptr || *stop != line_feed || stop[-1] != carriage_return)
    return nullptr;
  return stop;
}

// Writes the marked lines that stand at the markers of the block at `at`,
// of `n` bytes, with `events`, and end within it or in the next block,
// when the block has no bare LF and no Ctrl-Z, so that each of its line
// feeds has a CR before it; room for all of them is reserved once. Returns
// the block's Ctrl-Z bytes and the markers left: those of a line that runs
// on further, or all of them when the block has other events or the room
// is not there. After a line that ends in the next block, `n` reaches past
// it.
template <class Words>
inline uint64_t Filter<Words>::write_marked_lines(const unsigned char *at,
                                                  const BlockEvents &events,
                                                  int &n,
                                                  const unsigned char *last,
                                                  const unsigned char *&floor) {
  uint64_t markers = events.end_of_file | events.markers;
  const uint64_t line_feeds = events.line_feeds;
  // What is pending up to the end of the next block, and an annotation for
  // each line.
  const auto most = static_cast<size_t>(at + 2 * block_size - pending_) +
                    most_marked_lines * annotation_room;
  if ((events.bare | events.end_of_file) != 0 || !word_copies_ ||
      most > short_copy || !output_.reserve(most))
    return markers;
  unsigned char *const begin = output_.free_space();
  unsigned char *out = begin;
  const unsigned char *pending = pending_;
  const unsigned char *line = line_at_;
  do {
    const int k = __builtin_ctzll(markers);
    const uint64_t after = line_feeds & from_bit(k);
    const unsigned char *lf = after != 0
                                  ? at + __builtin_ctzll(after)
                                  : next_line_end<Words>(at + block_size, last);
    if (lf == nullptr)
      break;
    line = start_of_line(at, line_feeds, k, floor, line);
    const unsigned char *content_end = lf - 1; // the CR
    // The line's text goes out first, so that work already done on it
    // stands when a branch of the search below was foreseen wrongly.
    const auto size = static_cast<size_t>(content_end - pending);
    Words::copy(out, pending, size);
    out += size;
    pending = content_end;
    const Annotation found =
        annotate_line<Words::isa>(line, content_end, loadable_);
    if (found.present) {
      out += put_annotation(out, found);
      pending = lf + 1;
    }
    line = floor = lf + 1;
    markers =
        after != 0 ? markers & (from_bit(__builtin_ctzll(after)) << 1) : 0;
  } while (markers != 0);
  output_.commit(static_cast<size_t>(out - begin));
  pending_ = pending;
  line_at_ = line;
  if (floor > at + n)
    n = static_cast<int>(floor - at);
  return markers;
}

// The annotation of the line under way, which ends at `content_end`.
template <class Words>
inline Annotation Filter<Words>::annotation(const unsigned char *content_end) {
  if (long_line_) {
    const PlainRun plain = {input_ + plain_from_, input_ + plain_to_};
    search_.search(line_at_, content_end, true, slack_ != 0, Words::isa, plain);
    return search_.result(marked_);
  }
  if (marked_)
    return annotate_line<Words::isa>(line_at_, content_end, loadable_);
  return {false, nullptr, 0};
}

// Ends the line under way, marked or long, at the line feed `lf`.
template <class Words>
inline void Filter<Words>::end_line(const unsigned char *lf) {
  const bool has_cr = lf > line_at_ && lf[-1] == carriage_return;
  finish_line(lf, has_cr, annotation(has_cr ? lf - 1 : lf));
  marked_ = false;
  long_line_ = false;
}

// The same for a line held whole that holds the marker before `lf`, so
// that the byte before `lf` is in the line, and is neither long nor taken
// for marked yet.
template <class Words>
inline void Filter<Words>::end_marked_line(const unsigned char *lf) {
  const bool has_cr = lf[-1] == carriage_return;
  finish_line(
      lf, has_cr,
      annotate_line<Words::isa>(line_at_, has_cr ? lf - 1 : lf, loadable_));
}

// Writes what is pending up to the end of the line that the line feed
// `lf` ends, with its annotation, if any, and the line end.
template <class Words>
inline void Filter<Words>::finish_line(const unsigned char *lf, bool has_cr,
                                       Annotation found) {
  const unsigned char *content_end = has_cr ? lf - 1 : lf;
  if (found.present) {
    const auto size = static_cast<size_t>(content_end - pending_);
    if (word_copies_ && size <= short_copy &&
        output_.reserve(size + annotation_room)) {
      unsigned char *out = output_.free_space();
      Words::copy(out, pending_, size);
      output_.commit(size + put_annotation(out + size, found));
    } else {
      copy_out(pending_, content_end, nullptr, 0);
      write_line_end(output_, found);
    }
    pending_ = lf + 1;
  } else if (!has_cr) {
    copy_out(pending_, lf, cr_only, 1);
    pending_ = lf; // the LF itself goes out with what follows
  }
  line_at_ = lf + 1;
}

// The events of the block at `at` where the quiet loop does not go: the
// first of the buffer, with no byte before it, or, past `last`, the last
// bytes read; `n` is set to how many bytes they cover.
template <class Words>
inline BlockEvents Filter<Words>::events_at(const unsigned char *at,
                                            const unsigned char *last,
                                            int &n) const {
  const ByteClasses classes = classify_at(at, last, n);
  return events_of(classes, at != input_ && at[-1] == carriage_return);
}

// The classes of the block at `at`, or, past `last`, of the last bytes
// read; `n` is set to how many bytes they cover.
template <class Words>
inline ByteClasses Filter<Words>::classify_at(const unsigned char *at,
                                              const unsigned char *last,
                                              int &n) const {
  n = static_cast<int>(block_size);
  return at <= last ? Words::classify(at)
                    : classify_tail(at, end_at_, more_to_come_, n);
}

// The first line feed or Ctrl-Z from `from` on, which ends the line under
// way; until it, the marker is noted and, in a long line, plain runs. When
// the bytes read hold neither, returns null and sets `resume` to where the
// scan goes on once more are in.
template <class Words>
inline const unsigned char *
Filter<Words>::line_end(const unsigned char *from,
                        const unsigned char *&resume) {
  const unsigned char *const end = end_at_;
  const unsigned char *const last = end - classified_reach;
  if (marked_) {
    // Only the end is looked for.
    if (const unsigned char *stop = Words::find_end(from, last))
      return stop;
  }
  while (from < end) {
    if constexpr (Words::skips_plain) {
      if (long_line_ && from <= last) {
        const unsigned char *busy = Words::skip_plain(from, last);
        if (busy != from) {
          if (input_ + plain_to_ != from)
            plain_from_ = static_cast<size_t>(from - input_);
          plain_to_ = static_cast<size_t>(busy - input_);
          from = busy;
        }
      }
    }
    int n;
    const ByteClasses classes = classify_at(from, last, n);
    if (n == 0)
      break; // a marker may begin here
    const uint64_t ends = classes.line_feeds | classes.end_of_file;
    marked_ = marked_ || (classes.markers & before_first(ends)) != 0;
    if (ends != 0)
      return from + __builtin_ctzll(ends);
    from += n;
  }
  resume = from;
  return nullptr;
}

// Writes every line that a line feed ends from `at` on, and stops at the
// first Ctrl-Z, which it returns in `end_of_file`. Returns where the scan
// goes on once more bytes are in.
template <class Words>
inline const unsigned char *
Filter<Words>::scan_lines(const unsigned char *at,
                          const unsigned char *&end_of_file) {
  const unsigned char *const end = end_at_;
  const unsigned char *const last = end - classified_reach;
  // [line_at_, floor) holds no LF.
  const unsigned char *floor = at;
  BlockEvents events{};
  while (at < end) {
    int n = static_cast<int>(block_size);
    // Where a line starts, the byte before it is a line feed, or there is
    // none before the buffer.
    if (at != input_ && at <= last) {
      at = pass_blocks(at, last, events, floor);
      if (at > last)
        continue; // the last bytes read, too few for a block
    } else {
      events = events_at(at, last, n);
      if (n == 0)
        break; // a marker may begin here
      if ((events.end_of_file | events.markers) == 0) {
        if (events.bare != 0)
          insert_carriage_returns(at, events.bare, floor);
        at += n;
        continue;
      }
    }
    // The events of the block, in order; a marked line that ends in it
    // leaves the events after it to go on with.
    uint64_t others = write_marked_lines(at, events, n, last, floor);
    if (others == 0) {
      at += n;
      continue;
    }
    uint64_t bare = events.bare;
    const uint64_t ends = events.line_feeds | events.end_of_file;
    for (;;) {
      // The bare line feeds before any Ctrl-Z or marker: their CRs go in
      // at once.
      if (bare != 0)
        insert_carriage_returns_before(at, bare, others, floor);
      if (others == 0)
        break;
      const int k = __builtin_ctzll(others);
      line_at_ = start_of_line(at, events.line_feeds, k, floor, line_at_);
      if (at[k] == end_of_file_byte) {
        end_of_file = at + k;
        return at + k;
      }
      // A marked line: its end is most often in the same block.
      const uint64_t after = ends & from_bit(k);
      if (after == 0) {
        marked_ = true;
        const unsigned char *resume = nullptr;
        const unsigned char *stop = line_end(at + n, resume);
        if (stop == nullptr)
          return resume;
        if (*stop == end_of_file_byte) {
          end_of_file = stop;
          return stop;
        }
        end_line(stop);
        n = static_cast<int>(stop + 1 - at); // go on after the line
        floor = stop + 1;
        break;
      }
      const int stop_bit = __builtin_ctzll(after);
      const unsigned char *stop = at + stop_bit;
      if (*stop == end_of_file_byte) {
        marked_ = true; // the last line
        end_of_file = stop;
        return stop;
      }
      end_marked_line(stop);
      floor = stop + 1;
      const uint64_t rest = from_bit(stop_bit) << 1;
      others &= rest;
      bare &= rest;
    }
    at += n;
  }
  if (at > floor) {
    const unsigned char *start = Words::line_start(floor, at);
    if (start != floor)
      line_at_ = start;
  }
  return at;
}

// Passes over the bytes read from where the last scan stopped: writes the
// lines that end in them and keeps the line under way. Returns the
// Ctrl-Z that ends the input, or null.
template <class Words> inline const unsigned char *Filter<Words>::scan() {
  end_at_ = input_ + end_;
  line_at_ = input_ + line_;
  pending_ = line_at_;
  loadable_ = end_at_ + slack_;
  plain_from_ = plain_to_ = 0;
  const unsigned char *at = input_ + at_;
  const unsigned char *end_of_file = nullptr;
  if (marked_ || long_line_) {
    const unsigned char *resume = at;
    const unsigned char *stop = line_end(at, resume);
    if (stop == nullptr) {
      at = resume;
    } else if (*stop == end_of_file_byte) {
      end_of_file = stop;
      at = stop;
    } else {
      end_line(stop);
      at = scan_lines(stop + 1, end_of_file);
    }
  } else {
    at = scan_lines(at, end_of_file);
  }
  copy_out(pending_, line_at_, nullptr, 0);
  line_ = static_cast<size_t>(line_at_ - input_);
  at_ = static_cast<size_t>(at - input_);
  return end_of_file;
}

// The buffer is full and holds no line end: the line goes on as a long
// line. Its bytes are searched and written but for the last few, which a
// name could begin in; they stay for the next piece, as would a CR that
// may begin the line end.
template <class Words> void Filter<Words>::write_long_line_piece() {
  if (!long_line_) {
    search_.start_line();
    long_line_ = true;
  }
  const PlainRun plain = {input_ + plain_from_, input_ + plain_to_};
  const unsigned char *kept = search_.search(input_, input_ + end_, false,
                                             slack_ != 0, Words::isa, plain);
  output_.put(input_, static_cast<size_t>(kept - input_));
  line_ = static_cast<size_t>(kept - input_);
}

// Writes the line that the input ends without a line feed.
template <class Words> void Filter<Words>::write_last_line() {
  if (line_ == end_ && !long_line_)
    return;
  end_at_ = input_ + end_;
  line_at_ = input_ + line_;
  loadable_ = end_at_ + slack_;
  output_.put(line_at_, end_ - line_);
  write_line_end(output_, annotation(end_at_));
}

template <class Words> inline FilterResult Filter<Words>::run() {
  for (;;) {
    read_more();
    const unsigned char *end_of_file = scan();
    if (end_of_file != nullptr) {
      end_ = static_cast<size_t>(end_of_file - input_);
      more_to_come_ = false;
    }
    if (output_.failed())
      return FilterResult::write_failed;
    if (!more_to_come_) {
      write_last_line();
      output_.flush();
      if (output_.failed())
        return FilterResult::write_failed;
      return read_failed_ ? FilterResult::read_failed : FilterResult::finished;
    }
    if (line_ == 0 && end_ == capacity_)
      write_long_line_piece();
    output_.flush();
    if (output_.failed())
      return FilterResult::write_failed;
  }
}

#if defined(__x86_64__)
// With AVX2 come the bit-manipulation instructions (BMI1, BMI2) that the
// masks of the block pass use.
[[gnu::target("avx2,bmi,bmi2"), gnu::flatten]] FilterResult
run_avx2(const ByteStreams &streams, const FilterBuffers &buffers) {
  return Filter<Avx2Words>(streams, buffers).run();
}
#endif

} // namespace

Isa best_isa() {
#if defined(__x86_64__)
  if (have_avx2())
    return Isa::avx2;
#endif
#if defined(__SSE2__)
  return Isa::sse2;
#else
  return Isa::scalar;
#endif
}

bool can_run(Isa isa) {
#if defined(__x86_64__)
  if (isa == Isa::avx2)
    return have_avx2();
#endif
#if defined(__SSE2__)
  if (isa == Isa::sse2)
    return true;
#endif
  return isa == Isa::scalar;
}

// The observer is not yet reported to.
FilterResult run_filter_with(const ByteStreams &streams,
                             const FilterBuffers &buffers, Isa isa,
                             const AnnotationObserver * /*observer*/) {
  switch (isa) {
#if defined(__x86_64__)
  case Isa::avx2:
    return run_avx2(streams, buffers);
#endif
#if defined(__SSE2__)
  case Isa::sse2:
    return Filter<Sse2Words>(streams, buffers).run();
#endif
  default:
    return Filter<ScalarWords>(streams, buffers).run();
  }
}

FilterResult run_filter(const ByteStreams &streams,
                        const FilterBuffers &buffers,
                        const AnnotationObserver *observer) {
  return run_filter_with(streams, buffers, best_isa(), observer);
}
