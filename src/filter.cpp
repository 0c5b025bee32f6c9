// The engine: DOS text in, annotated DOS text out, in two stages over the
// bytes read. The classifier gives the masks of each block of 64 bytes
// (its line feeds, the bare ones among them, Ctrl-Z, marker starts); the
// consumer here is one cursor that walks them in order. Unchanged text goes
// out in bulk, a CR goes in before each bare line feed, and each marked
// line is annotated. Only the classifier and the name finder know the
// instruction set; there is one copy of this consumer for each, chosen
// once per run.
//
// Words used here:
//   pending      text passed over but not yet copied out. It goes out in
//                one copy once something after it must change.
//   line under way  the line the scan is in; at the end of a scan, the line
//                the bytes read end in, whose bytes stay in the buffer for
//                the next read (`LineUnderWay`).
//   long line    a line longer than the input buffer. It goes out piece by
//                piece, searched by LineSearch, which carries what the rule
//                needs from one piece to the next.
//   room         the free space of the output buffer that the cursor writes
//                into, word by word, checked once for each line written.
//   slack        bytes kept free at the end of a buffer that is big enough,
//                so that whole-word loads and copies may run past the bytes
//                that count (buffer_slack.h).
#include "filter.h"

#include "assumption.h"
#include "buffer_slack.h"
#include "byte_classes.h"
#include "bytes.h"
#include "classify_avx2.h"
#include "classify_avx512.h"
#include "classify_neon.h"
#include "classify_scalar.h"
#include "classify_sse2.h"
#include "classify_wasm.h"
#include "filter_paths.h"
#include "line_search.h"
#include "output_buffer.h"

namespace {

// " (Unknown)", padded like the names of the tables.
constexpr char unknown[name_copy_size] = "Unknown";
constexpr uint8_t unknown_length = sizeof "Unknown" - 1;

// The end of an annotation, with a byte to spare for a four-byte store.
constexpr unsigned char closing[] = {')', carriage_return, line_feed, 0};
constexpr size_t closing_length = 3;

// Room for an annotation: " (", the name's fixed-size copy and the
// closing store after it. It holds a CR as well.
constexpr size_t annotation_room = name_copy_size + 6;

// Where the build is made for size (the MS-DOS program), the engine keeps
// one form of each step rather than forms specialised for speed.
#if defined(__OPTIMIZE_SIZE__)
constexpr bool built_for_size = true;
#else
constexpr bool built_for_size = false;
#endif

// Pending text longer than this goes out exactly, through
// OutputBuffer::put, which sends a long one straight from the input
// buffer rather than copy it.
constexpr size_t short_copy = 4096;

// The input buffer keeps one byte in front of the text, never a CR, so
// that the byte before any line feed can be read.
constexpr size_t guard_bytes = 1;
// A long line goes on through the smallest buffers only where each of its
// pieces passes the bytes the scan holds back for a marker that runs on.
static_assert(minimum_buffer_capacity - guard_bytes >=
                  static_cast<size_t>(marker_length),
              "the smallest input buffer holds more than the bytes held "
              "back for a marker");

template <class Classifier>
constexpr bool copies_within_slack = Classifier::copy_overrun <=
                                     static_cast<ptrdiff_t>(word_slack);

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
  return length + 2 + closing_length;
}

// A line's end, as the DOS text rule reads it: a line feed, and the CR
// just before it, if any, which belongs to the line end. This is the one
// place the rule is applied to a line; `bare` is the classifier's mask of
// the line feeds with no CR before them.
struct LineEnd {
  const unsigned char *content_end; // where the line's text stops
  const unsigned char *lf;
  bool needs_cr; // a bare line feed: the output puts the CR in
};

inline LineEnd line_end(const unsigned char *block, uint64_t bare, int bit) {
  const unsigned char *const lf = block + bit;
  const bool is_bare = ((bare >> bit) & 1) != 0;
  return {is_bare ? lf : lf - 1, lf, is_bare};
}

// The free space of the output buffer that the cursor writes into, word by
// word; empty when none is reserved.
struct Room {
  unsigned char *out = nullptr;
  unsigned char *end = nullptr;
  bool holds(size_t size) const {
    return static_cast<size_t>(end - out) >= size;
  }
};

// The two ways of writing: into room, in word copies...
template <class Classifier> struct RoomSink {
  Room &room;
  void text(const unsigned char *from, const unsigned char *to) {
    const auto size = static_cast<size_t>(to - from);
    assume_that(room.out != nullptr);
    Classifier::copy(room.out, from, size);
    room.out += size;
  }
  void carriage_return() {
    assume_that(room.out != nullptr);
    *room.out++ = ::carriage_return;
  }
  void annotation(Annotation found) {
    assume_that(room.out != nullptr);
    room.out += put_annotation(room.out, found);
  }
};

// ... or through OutputBuffer::put, exactly, where no room can be had.
struct ExactSink {
  OutputBuffer &output;
  void text(const unsigned char *from, const unsigned char *to) {
    output.put(from, static_cast<size_t>(to - from));
  }
  void carriage_return() {
    static constexpr unsigned char cr[] = {::carriage_return};
    output.put(cr, 1);
  }
  // The annotation comes by value, in registers (its two words), as it
  // does to the room's sink.
  // cppcheck-suppress passedByValue
  void annotation(Annotation found) {
    unsigned char written[annotation_room];
    output.put(written, put_annotation(written, found));
  }
};

// Writes the pending text of a line up to where its text stops. It goes
// out before the line's search, so that a branch the search mispredicts
// does not undo the copy.
template <class Sink>
inline void put_line_text(Sink sink, const unsigned char *&pending,
                          const unsigned char *content_end) {
  sink.text(pending, content_end);
  pending = content_end;
}

// Then the line's end: the annotation and CR LF, or without one, the CR
// that a bare line feed lacks. The line feed itself goes out with the
// pending text after it.
template <class Sink>
inline void put_line_end(Sink sink, const unsigned char *&pending,
                         const LineEnd &end, Annotation found) {
  if (found.present) {
    sink.annotation(found);
    pending = end.lf + 1;
  } else if (end.needs_cr) {
    sink.carriage_return();
    pending = end.lf;
  }
}

// The line under way. It is the one record of the line: every step that
// moves it does so here. While a scan runs it is a local of the scan.
struct LineUnderWay {
  const unsigned char *start = nullptr;   // its first byte
  const unsigned char *scanned = nullptr; // where the scan goes on;
                                          // [start, scanned) has no line end
  bool marked = false;    // the marker occurs in [start, scanned)
  bool long_line = false; // earlier pieces of it have been written
  // In a long line, where this scan found blocks in which no name can
  // begin, for the search to pass over; empty if none.
  PlainRun plain;
};

// A Ctrl-Z ends the input: the block's masks lose what follows the first
// one, and the block ends there. Returns whether it does.
inline bool cut_at_end_of_input(BlockMasks &masks, ptrdiff_t &n) {
  if (masks.end_of_file == 0)
    return false;
  const uint64_t before = before_first(masks.end_of_file);
  masks.line_feeds &= before;
  masks.bare &= before;
  masks.markers &= before;
  n = lowest_bit(masks.end_of_file);
  return true;
}

#if defined(__x86_64__)
// A bit count in one instruction, for the engines that run only where the
// processor has it (every one with AVX2 does). Asked for by name: from
// code built for any x86-64, a bare bit count is a library call, and a
// library to load.
[[gnu::target("popcnt")]] inline uint64_t count_bits_popcnt(uint64_t mask) {
  return static_cast<uint64_t>(__builtin_popcountll(mask));
}
#endif

// The line feeds of a block's mask: a bit count where the processor has
// one (for the AVX2 engine, a call to its one instruction); else a step per
// line feed, as lines are seldom shorter than a few words, which costs less
// than a bit count in the word.
template <class Classifier> inline uint64_t count_line_feeds(uint64_t mask) {
#if defined(__POPCNT__) || defined(__wasm__) || defined(__aarch64__)
  return static_cast<uint64_t>(__builtin_popcountll(mask));
#else
#if defined(__x86_64__)
  if constexpr (Classifier::isa == Isa::avx2)
    return count_bits_popcnt(mask);
#endif
  uint64_t count = 0;
  for (; mask != 0; mask &= mask - 1)
    ++count;
  return count;
#endif
}

template <class Classifier> class Engine;

// The scan of each read, the engine's hot loop, compiled as a function of
// its own for the instruction set, so that its masks and its cursor have
// the registers to themselves: flattened into the whole run, they went to
// the stack.
template <class Classifier> struct Scan {
  static void run(Engine<Classifier> &engine) { engine.scan(); }
};

template <class Classifier> class Engine {
  friend struct Scan<Classifier>;
  static_assert(copies_within_slack<Classifier>,
                "a word copy overruns within the slack");

public:
  Engine(const ByteStreams &streams, const FilterBuffers &buffers,
         const AnnotationObserver *observer)
      : streams_(streams), observer_(observer),
        noting_(observer != nullptr && observer->note != nullptr),
        input_(buffers.input + guard_bytes),
        capacity_(usable_size(buffers.input_capacity) - guard_bytes),
        slack_(has_slack(buffers.input_capacity) ? word_slack : 0),
        output_(streams, buffers.output, buffers.output_capacity),
        word_copies_(slack_ != 0 && output_.has_slack()) {
    // A caller's fault, not the input's: the program stops.
    if (buffers.input_capacity < minimum_buffer_capacity ||
        buffers.output_capacity < minimum_buffer_capacity)
      __builtin_trap();
    input_[-1] = 0;
    line_.start = line_.scanned = input_;
  }

  FilterResult run();

private:
  using Blocks = ::Blocks<Classifier>;
  using Sink = RoomSink<Classifier>;

  // What a scan keeps in locals: where it writes and what is pending,
  // and what the lines' ends read, held here so that the writes to the
  // output do not reload them.
  struct Cursor {
    Room room;
    const unsigned char *pending = nullptr;
    const unsigned char *loadable = nullptr; // how far loads may reach
    lookup::Memo *memo = nullptr;
    bool observed = false;
  };

  void read_more();
  void scan();
  bool find_line_end(LineUnderWay &line, const unsigned char *&at,
                     BlockMasks &masks, ptrdiff_t &n);
  template <bool with_bare>
  void walk(const unsigned char *at, const BlockMasks &masks,
            bool ends_line_under_way, LineUnderWay &line, Cursor &cursor);
  void end_bare_line(const LineEnd &end, Cursor &cursor);
  void end_bare_lines(const unsigned char *at, uint64_t bare,
                      uint64_t bare_mask, uint64_t line_feeds,
                      LineUnderWay &line, Cursor &cursor);
  template <class Annotate>
  void end_line(const LineEnd &end, const unsigned char *start, Cursor &cursor,
                Annotate annotate);
  Annotation annotation_of(const LineUnderWay &line,
                           const unsigned char *content_end,
                           const unsigned char *loadable);
  Room make_room(Room room, size_t most);
  // Whether the room holds `most` bytes, after making more if need be.
  bool room_for(Cursor &cursor, size_t most) {
    if (cursor.room.holds(most))
      return true;
    cursor.room = make_room(cursor.room, most);
    return cursor.room.holds(most);
  }
  void close_room(Room room);
  void note(Annotation found, const unsigned char *line_start);
  void count_lines_to(size_t offset);
  void write_long_line_piece();
  void write_last_line();

  const ByteStreams &streams_;
  const AnnotationObserver *const observer_;
  const bool noting_;          // the observer wants the annotations
  unsigned char *const input_; // the text, after the guard byte
  const size_t capacity_;
  const size_t slack_; // of the input buffer
  OutputBuffer output_;
  const bool word_copies_; // both buffers keep slack
  LineSearch search_;      // the rule's state within a long line
  lookup::Memo memo_;      // the last lookup of each module

  size_t end_ = 0;           // of the bytes read; the Ctrl-Z, once one is seen
  uint64_t read_before_ = 0; // the input's bytes moved out of the buffer
  bool more_to_come_ = true;
  bool ended_ = false; // a Ctrl-Z ended the input
  bool read_failed_ = false;
  LineUnderWay line_;
  // For an observer: the line feeds before `counted_to_`.
  uint64_t lines_counted_ = 0;
  size_t counted_to_ = 0;
};

// Reads into the free end of the buffer, after moving the line under way
// to the front. A read of nothing, or a failed one, ends the input.
template <class Classifier> void Engine<Classifier>::read_more() {
  const auto moved = static_cast<size_t>(line_.start - input_);
  if (moved > 0) {
    assume_that(line_.scanned >= line_.start);
    count_lines_to(moved);
    counted_to_ = 0;
    bytes::move(input_, line_.start, end_ - moved);
    read_before_ += moved;
    end_ -= moved;
    line_.scanned -= moved;
    line_.start = input_;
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

// Counts the line feeds up to `offset`, where an observer wants line
// numbers.
template <class Classifier>
void Engine<Classifier>::count_lines_to(size_t offset) {
  if (!noting_ || offset <= counted_to_)
    return;
  const unsigned char *at = input_ + counted_to_;
  const unsigned char *const to = input_ + offset;
  const unsigned char *const end = input_ + end_;
  // A block at a time, the last one cut at `to`, where a whole block may
  // be classified; the bytes after the last such one a byte at a time.
  for (; at < to && end - at >= classified_reach; at += block_size) {
    uint64_t feeds = Blocks::line_feeds(at);
    if (to - at < block_size)
      feeds &= below_bit(static_cast<int>(to - at));
    lines_counted_ += count_line_feeds<Classifier>(feeds);
  }
  for (; at < to; ++at)
    lines_counted_ += *at == line_feed ? 1 : 0;
  counted_to_ = offset;
}

template <class Classifier>
void Engine<Classifier>::note(Annotation found,
                              const unsigned char *line_start) {
  count_lines_to(static_cast<size_t>(line_start - input_));
  const AnnotationNote noted = {
      lines_counted_ + 1, static_cast<int16_t>(found.module),
      static_cast<int16_t>(found.ordinal), found.name != nullptr};
  observer_->note(observer_->context, noted);
}

// The bytes written into the room count.
template <class Classifier> void Engine<Classifier>::close_room(Room room) {
  if (room.out != nullptr)
    output_.commit(static_cast<size_t>(room.out - output_.free_space()));
}

// Where the room holds less than `most` bytes: commits it and takes all
// the free space of the output buffer as the next, after writing out what
// it holds if need be. Where it still holds less (the buffers keep no
// slack, `most` is more than a short copy, or writing failed), the line
// goes out exactly. By value, in registers, so that the cursor stays
// in them too.
template <class Classifier>
[[gnu::noinline]] Room Engine<Classifier>::make_room(Room room, size_t most) {
  close_room(room);
  if (!word_copies_ || most > short_copy || !output_.reserve(most))
    return {};
  return {output_.free_space(), output_.free_space() + output_.room()};
}

// The annotation of the line under way, marked or long, whose text stops
// at `content_end`.
template <class Classifier>
inline Annotation
Engine<Classifier>::annotation_of(const LineUnderWay &line,
                                  const unsigned char *content_end,
                                  const unsigned char *loadable) {
  if (line.long_line) {
    search_.search(line.start, content_end, true, slack_ != 0, Classifier::isa,
                   line.plain);
    return search_.result(line.marked);
  }
  if (line.marked)
    return annotate_line<Classifier::isa>(line.start, content_end, loadable,
                                          &memo_);
  return no_annotation;
}

// Ends a line that holds no marker at its bare line feed: the text and
// the CR it lacks.
template <class Classifier>
inline void Engine<Classifier>::end_bare_line(const LineEnd &end,
                                              Cursor &cursor) {
  const auto most = static_cast<size_t>(end.lf - cursor.pending) + 1;
  if (!room_for(cursor, most)) {
    put_line_text(ExactSink{output_}, cursor.pending, end.content_end);
    put_line_end(ExactSink{output_}, cursor.pending, end, no_annotation);
    return;
  }
  put_line_text(Sink{cursor.room}, cursor.pending, end.content_end);
  put_line_end(Sink{cursor.room}, cursor.pending, end, no_annotation);
}

// Ends the line from `start` at `end`: its text, the annotation that
// `annotate` gives it, and the CR it may lack.
template <class Classifier>
template <class Annotate>
inline void Engine<Classifier>::end_line(const LineEnd &end,
                                         const unsigned char *start,
                                         Cursor &cursor, Annotate annotate) {
  const auto most =
      static_cast<size_t>(end.content_end - cursor.pending) + annotation_room;
  if (!room_for(cursor, most)) {
    put_line_text(ExactSink{output_}, cursor.pending, end.content_end);
    const Annotation found = annotate();
    if (found.present && cursor.observed)
      note(found, start);
    put_line_end(ExactSink{output_}, cursor.pending, end, found);
    return;
  }
  put_line_text(Sink{cursor.room}, cursor.pending, end.content_end);
  const Annotation found = annotate();
  if (found.present && cursor.observed)
    note(found, start);
  put_line_end(Sink{cursor.room}, cursor.pending, end, found);
}

// Walks the masks of the block at `at` in order. Where the line under way
// (marked or long) ends in the block, its first line feed ends it. Then a
// bare line feed ends its line with a CR put in; a marker marks the line
// it is in, which ends at the first line feed after it, in this block, or
// else in a later one: the line under way then runs on, marked.
template <class Classifier>
template <bool with_bare>
inline void Engine<Classifier>::walk(const unsigned char *at,
                                     const BlockMasks &masks,
                                     bool ends_line_under_way,
                                     LineUnderWay &line, Cursor &cursor) {
  // Without bare line feeds, every line end here is CR LF.
  const uint64_t bare_mask = with_bare ? masks.bare : 0;
  uint64_t markers = masks.markers;
  uint64_t bare = bare_mask;
  if (ends_line_under_way) {
    const LineEnd end = line_end(at, bare_mask, lowest_bit(masks.line_feeds));
    end_line(end, line.start, cursor, [&] {
      return annotation_of(line, end.content_end, cursor.loadable);
    });
    line.marked = line.long_line = false;
    const uint64_t done = through_first(masks.line_feeds);
    markers &= ~done;
    bare &= ~done;
  }
  while (markers != 0) {
    const uint64_t before = before_first(markers);
    if constexpr (with_bare) {
      for (uint64_t each = bare & before; each != 0; each &= each - 1)
        end_bare_line(line_end(at, masks.bare, lowest_bit(each)), cursor);
      bare &= ~before;
    }
    if (const uint64_t earlier = masks.line_feeds & before; earlier != 0)
      line.start = at + past_highest_bit(earlier);
    const uint64_t ends = masks.line_feeds & ~before;
    if (ends == 0) {
      line.marked = true; // it runs on
      return;
    }
    const LineEnd end = line_end(at, bare_mask, lowest_bit(ends));
    const unsigned char *const start = line.start;
    end_line(end, start, cursor, [&] {
      return annotate_line<Classifier::isa>(start, end.content_end,
                                            cursor.loadable, cursor.memo);
    });
    line.start = end.lf + 1;
    const uint64_t done = through_first(ends);
    markers &= ~done;
    bare &= ~done;
  }
  end_bare_lines(at, bare, bare_mask, masks.line_feeds, line, cursor);
}

// The rest of a block at `at` that holds no marker from here on: the bare
// line feeds `bare` end their lines, and the line under way starts after
// its last line feed.
template <class Classifier>
inline void
Engine<Classifier>::end_bare_lines(const unsigned char *at, uint64_t bare,
                                   uint64_t bare_mask, uint64_t line_feeds,
                                   LineUnderWay &line, Cursor &cursor) {
  for (; bare != 0; bare &= bare - 1)
    end_bare_line(line_end(at, bare_mask, lowest_bit(bare)), cursor);
  if (line_feeds != 0)
    line.start = at + past_highest_bit(line_feeds);
}

// The block from `at` on that holds the first line feed or Ctrl-Z after
// the line under way's scanned bytes, where that line is marked or long:
// of a marked line only the end is looked for; a long one is watched for
// the marker, and its plain runs are noted for the search. Sets `at`, its
// masks and its size `n`; false when the bytes read hold no end, with `at`
// where the scan goes on once more are in.
template <class Classifier>
inline bool Engine<Classifier>::find_line_end(LineUnderWay &line,
                                              const unsigned char *&at,
                                              BlockMasks &masks, ptrdiff_t &n) {
  const unsigned char *const end = input_ + end_;
  // A marked line most often ends in the block after its marker's: that
  // block is classified first, and only a line that runs on past it has
  // its end looked for, which costs less than the masks.
  bool next_block = true;
  for (;;) {
    n = block_size;
    if (end - at >= classified_reach) {
      const unsigned char *const last = end - classified_reach;
      if (line.marked) {
        if (!next_block && Blocks::find_end(at, last) == nullptr)
          continue; // to the last bytes read
        next_block = false;
      } else if (const unsigned char *busy =
                     Blocks::skip_plain(at, last, name_index::long_line_bytes);
                 busy != at) {
        if (line.plain.to != at)
          line.plain.from = at;
        line.plain.to = at = busy;
        continue;
      }
      masks = Classifier::classify(at);
    } else {
      n = classifiable(at, end, more_to_come_);
      if (n == 0)
        return false; // a marker may begin here
      masks = classify_bytes(at, n, end);
    }
    const uint64_t ends = masks.line_feeds | masks.end_of_file;
    line.marked = line.marked || (masks.markers & before_first(ends)) != 0;
    if (ends != 0)
      return true;
    at += n;
  }
}

// The cursor: passes over the bytes read from where the last scan stopped,
// writes the lines that end in them and keeps the line under way.
template <class Classifier> void Engine<Classifier>::scan() {
  const unsigned char *const end = input_ + end_;
  LineUnderWay line = line_;
  line.plain = {};
  Cursor cursor{{}, line.start, end + slack_, &memo_, noting_};
  const unsigned char *at = line.scanned;
  bool cut = false; // at a Ctrl-Z
  while (!cut) {
    BlockMasks masks{};
    ptrdiff_t n = block_size;
    const bool ends_line_under_way = line.marked || line.long_line;
    if (ends_line_under_way) {
      if (!find_line_end(line, at, masks, n))
        break;
    } else if (end - at >= classified_reach) {
      const unsigned char *lf_block = nullptr;
      // A block of LF text, whose only events are bare line feeds, is
      // ended within the classifier's pass where the room holds all it
      // may need, so that the pass makes no call.
      at = Blocks::next_events(
          at, end - classified_reach, masks, lf_block,
          [&](const unsigned char *block, uint64_t bare, uint64_t line_feeds) {
            const auto most =
                static_cast<size_t>(block + 2 * block_size - cursor.pending);
            if (!cursor.room.holds(most))
              return false;
            for (; bare != 0; bare &= bare - 1) {
              const LineEnd ends = line_end(block, bare, lowest_bit(bare));
              put_line_text(Sink{cursor.room}, cursor.pending,
                            ends.content_end);
              put_line_end(Sink{cursor.room}, cursor.pending, ends,
                           no_annotation);
            }
            line.start = block + past_highest_bit(line_feeds);
            return true;
          });
      if (lf_block != nullptr)
        line.start = lf_block + past_highest_bit(Blocks::line_feeds(lf_block));
      if (end - at < classified_reach)
        continue; // the last bytes read, too few for a block
    } else {
      n = classifiable(at, end, more_to_come_);
      if (n == 0)
        break; // a marker may begin here, or nothing is left
      masks = classify_bytes(at, n, end);
    }
    cut = cut_at_end_of_input(masks, n);
    if (ends_line_under_way && masks.line_feeds == 0) {
      at += n; // a Ctrl-Z ends it and the input
      break;
    }
    // CR LF text has no bare line feed: its walk leaves out their steps.
    if (!built_for_size && masks.bare == 0)
      walk<false>(at, masks, ends_line_under_way, line, cursor);
    else
      walk<true>(at, masks, ends_line_under_way, line, cursor);
    at += n;
  }
  if (cut) {
    end_ = static_cast<size_t>(at - input_);
    ended_ = true;
  }
  line.scanned = at;
  // The text up to the line under way.
  if (const auto rest = static_cast<size_t>(line.start - cursor.pending);
      rest != 0) {
    if (room_for(cursor, rest))
      Sink{cursor.room}.text(cursor.pending, line.start);
    else
      output_.put(cursor.pending, rest);
  }
  close_room(cursor.room);
  line_ = line;
}

// The buffer is full and holds no line end: the line goes on as a long
// line. Its bytes are searched and written but for the last few, which a
// name could begin in; they stay for the next piece, as do the bytes the
// scan has not passed, which may begin the marker.
template <class Classifier> void Engine<Classifier>::write_long_line_piece() {
  if (!line_.long_line) {
    search_.start_line();
    line_.long_line = true;
  }
  // The piece ends no later than the search's held-back bytes past where
  // the scan stopped: the bytes after that, which may begin the marker,
  // are scanned with the next piece.
  const unsigned char *const end = input_ + end_;
  const unsigned char *const piece_end =
      static_cast<size_t>(end - line_.scanned) > LineSearch::held_back
          ? line_.scanned + LineSearch::held_back
          : end;
  const unsigned char *kept = search_.search(
      input_, piece_end, false, slack_ != 0, Classifier::isa, line_.plain);
  output_.put(input_, static_cast<size_t>(kept - input_));
  line_.start = kept;
}

// Writes the line that the input ends without a line feed, with the CR LF
// it lacks.
template <class Classifier> void Engine<Classifier>::write_last_line() {
  const unsigned char *const end = input_ + end_;
  if (line_.start == end && !line_.long_line)
    return;
  output_.put(line_.start, static_cast<size_t>(end - line_.start));
  const Annotation found = annotation_of(line_, end, end + slack_);
  if (found.present && noting_)
    note(found, line_.start);
  const LineEnd missing = {end, end, true};
  const unsigned char *pending = end;
  put_line_end(ExactSink{output_}, pending, missing, found);
  if (!found.present)
    output_.put(closing + 2, 1); // the line feed
}

template <class Classifier> inline FilterResult Engine<Classifier>::run() {
  for (;;) {
    read_more();
    Scan<Classifier>::run(*this);
    if (output_.failed())
      return FilterResult::write_failed;
    if (ended_ || !more_to_come_) {
      write_last_line();
      if (ended_ && observer_ != nullptr && observer_->input_cut != nullptr)
        observer_->input_cut(observer_->context, read_before_ + end_);
      output_.flush();
      if (output_.failed())
        return FilterResult::write_failed;
      return read_failed_ && !ended_ ? FilterResult::read_failed
                                     : FilterResult::finished;
    }
    if (line_.start == input_ && end_ == capacity_)
      write_long_line_piece();
    output_.flush();
    if (output_.failed())
      return FilterResult::write_failed;
  }
}

#if defined(__x86_64__)
template <> struct Scan<Avx2Classifier> {
  [[gnu::target("avx2,bmi,bmi2"), gnu::flatten, gnu::noinline]] static void
  run(Engine<Avx2Classifier> &engine) {
    engine.scan();
  }
};

template <> struct Scan<Avx512Classifier> {
  [[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2"), gnu::flatten,
    gnu::noinline]] static void
  run(Engine<Avx512Classifier> &engine) {
    engine.scan();
  }
};

[[gnu::target("avx512f,avx512bw,avx2,bmi,bmi2")]] FilterResult
run_avx512(const ByteStreams &streams, const FilterBuffers &buffers,
           const AnnotationObserver *observer) {
  return Engine<Avx512Classifier>(streams, buffers, observer).run();
}

[[gnu::target("avx2,bmi,bmi2")]] FilterResult
run_avx2(const ByteStreams &streams, const FilterBuffers &buffers,
         const AnnotationObserver *observer) {
  return Engine<Avx2Classifier>(streams, buffers, observer).run();
}
#endif

// The classifier of the plain path, where no x86 vector unit serves: NEON
// on aarch64, SIMD128 in a WebAssembly build with it, words of bytes
// everywhere else. The line rule takes its plain form with each.
#if defined(__aarch64__) && defined(__ARM_NEON)
using PlainClassifier = NeonClassifier;
#elif defined(__wasm_simd128__)
using PlainClassifier = WasmClassifier;
#else
using PlainClassifier = ScalarClassifier;
#endif

} // namespace

Isa best_isa() {
#if defined(__x86_64__)
  if (have_avx512())
    return Isa::avx512;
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
  if (isa == Isa::avx512)
    return have_avx512();
  if (isa == Isa::avx2)
    return have_avx2();
#endif
#if defined(__SSE2__)
  if (isa == Isa::sse2)
    return true;
#endif
  return isa == Isa::scalar;
}

FilterResult run_filter_with(const ByteStreams &streams,
                             const FilterBuffers &buffers, Isa isa,
                             const AnnotationObserver *observer) {
  switch (isa) {
#if defined(__x86_64__)
  case Isa::avx512:
    return run_avx512(streams, buffers, observer);
  case Isa::avx2:
    return run_avx2(streams, buffers, observer);
#endif
#if defined(__SSE2__)
  case Isa::sse2:
    return Engine<Sse2Classifier>(streams, buffers, observer).run();
#endif
  default:
    return Engine<PlainClassifier>(streams, buffers, observer).run();
  }
}

FilterResult run_filter(const ByteStreams &streams,
                        const FilterBuffers &buffers,
                        const AnnotationObserver *observer) {
  return run_filter_with(streams, buffers, best_isa(), observer);
}
