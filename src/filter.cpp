// The engine: DOS text in, annotated DOS text out, in two stages over the
// bytes read. The classifier gives the masks of each block of 64 bytes
// (its line feeds, the bare ones among them, Ctrl-Z, marker starts); the
// consumer here walks them in order. Unchanged text goes out in bulk, a CR
// goes in before each bare line feed, and each marked line is annotated.
// Only the classifier and the name finder know the instruction set; there
// is one copy of this consumer for each, chosen once per run.
//
// Words used here:
//   pending      text passed over but not yet copied out. It goes out in
//                one copy once something after it must change.
//   line under way  the line the bytes read end in; its bytes stay in the
//                buffer for the next read (`LineUnderWay`).
//   long line    a line longer than the input buffer. It goes out piece by
//                piece, searched by LineSearch, which carries what the rule
//                needs from one piece to the next.
//   slack        bytes kept free at the end of a buffer that is big enough,
//                so that whole-word loads and copies may run past the bytes
//                that count (buffer_slack.h).
#include "filter.h"

#include "assumption.h"
#include "buffer_slack.h"
#include "byte_classes.h"
#include "bytes.h"
#include "classify_avx2.h"
#include "classify_neon.h"
#include "classify_scalar.h"
#include "classify_sse2.h"
#include "classify_wasm.h"
#include "filter_paths.h"
#include "line_search.h"
#include "output_buffer.h"

namespace {

constexpr unsigned char crlf[] = {carriage_return, line_feed};
constexpr unsigned char cr_only[] = {carriage_return};

// Copies up to this long go word by word into reserved room; longer ones
// go through OutputBuffer::put.
constexpr size_t short_copy = 4096;
// Before CRs go into a block, pending text is copied out once it is this
// long, so that the room reserved for the block stays small.
constexpr ptrdiff_t pending_before_block = 256;

// " (Unknown)", padded like the names of the tables.
constexpr char unknown[name_copy_size] = "Unknown";
constexpr uint8_t unknown_length = sizeof "Unknown" - 1;

// The end of an annotation, with a byte to spare for a four-byte store.
constexpr unsigned char closing[] = {')', carriage_return, line_feed, 0};

// Room for an annotation: " (", the name's fixed-size copy and the
// closing store after it.
constexpr size_t annotation_room = name_copy_size + 6;

// Where the build is made for size (the MS-DOS program), the engine keeps
// one form of each step rather than forms specialised for speed.
#if defined(__OPTIMIZE_SIZE__)
constexpr bool built_for_size = true;
#else
constexpr bool built_for_size = false;
#endif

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

// Where the text of a line that the line feed `lf` ends stops: a CR just
// before the line feed belongs to the line end.
inline const unsigned char *content_end_of(const unsigned char *lf) {
  return lf[-1] == carriage_return ? lf - 1 : lf;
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

// The same through OutputBuffer::put, where no room can be reserved.
void write_annotation(OutputBuffer &output, Annotation annotation) {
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

// Where the consumer writes: into room reserved in the output buffer,
// word by word, for the text of a block and its annotations at once...
template <class Classifier> class ReservedRoom {
public:
  explicit ReservedRoom(unsigned char *out) : out_(out) {}
  unsigned char *out() const { return out_; }
  void text(const unsigned char *from, const unsigned char *to) {
    const auto size = static_cast<size_t>(to - from);
    Classifier::copy(out_, from, size);
    out_ += size;
  }
  void carriage_return() { *out_++ = ::carriage_return; }
  void annotation(const Annotation &found) {
    out_ += put_annotation(out_, found);
  }

private:
  unsigned char *out_;
};

// ... or through OutputBuffer::put, exactly, where no room can be reserved.
class UnreservedOutput {
public:
  explicit UnreservedOutput(OutputBuffer &output) : output_(output) {}
  void text(const unsigned char *from, const unsigned char *to) {
    output_.put(from, static_cast<size_t>(to - from));
  }
  void carriage_return() { output_.put(cr_only, 1); }
  void annotation(const Annotation &found) { write_annotation(output_, found); }

private:
  OutputBuffer &output_;
};

// Writes the text pending up to the bare line feed `lf`, and the CR it
// lacks; the LF itself goes out with what follows.
template <class Sink>
inline void put_carriage_return(Sink &sink, const unsigned char *&pending,
                                const unsigned char *lf) {
  sink.text(pending, lf);
  sink.carriage_return();
  pending = lf;
}

// Writes the text pending up to `content_end`, where the text of the line
// that the line feed `lf` ends stops. It goes out before the line's
// search, so that a branch the search mispredicts does not undo the copy.
template <class Sink>
inline void put_line_text(Sink &sink, const unsigned char *&pending,
                          const unsigned char *content_end) {
  sink.text(pending, content_end);
  pending = content_end;
}

// Then the line's end: the annotation and CR LF, or for a line without
// one, the CR that a bare line feed lacks.
template <class Sink>
inline void put_line_end(Sink &sink, const unsigned char *&pending,
                         const unsigned char *content_end,
                         const unsigned char *lf, Annotation found) {
  if (found.present) {
    sink.annotation(found);
    pending = lf + 1;
  } else if (content_end == lf) {
    sink.carriage_return();
    pending = lf;
  }
}

// The line under way, in offsets into the input buffer's text. It is the
// one record of the line: every step that moves it does so here.
struct LineUnderWay {
  size_t start = 0;       // its first byte
  size_t scanned = 0;     // where the scan goes on; [start, scanned) has no
                          // line end
  bool marked = false;    // the marker occurs in [start, scanned)
  bool long_line = false; // earlier pieces of it have been written
  // In a long line, where this scan found blocks in which no name can
  // begin, for the search to pass over; empty if none.
  size_t plain_from = 0;
  size_t plain_to = 0;
};

// How a walk over a block ended: with its last byte, or with a marked
// line that runs on, either past the bytes read or ended in the next
// block, whose masks the walk then leaves for the consumer.
enum class Walk : uint8_t { done, runs_on, next_block };

template <class Classifier> class Engine {
  static_assert(copies_within_slack<Classifier>,
                "a word copy overruns within the slack");

public:
  Engine(const ByteStreams &streams, const FilterBuffers &buffers,
         const AnnotationObserver *observer)
      : streams_(streams), observer_(observer),
        input_(buffers.input + guard_bytes),
        capacity_(usable_size(buffers.input_capacity) - guard_bytes),
        slack_(has_slack(buffers.input_capacity) ? word_slack : 0),
        output_(streams, buffers.output, buffers.output_capacity),
        word_copies_(slack_ != 0 && output_.has_slack()) {
    // Buffers below the minimum are the caller's mistake, refused in
    // every build.
    if (buffers.input_capacity < minimum_buffer_capacity ||
        buffers.output_capacity < minimum_buffer_capacity)
      __builtin_trap();
    input_[-1] = 0;
  }

  FilterResult run();

private:
  using Blocks = ::Blocks<Classifier>;

  void read_more();
  void scan();
  void scan_blocks(const unsigned char *at);
  const unsigned char *pass_bare_blocks(const unsigned char *at,
                                        const unsigned char *last,
                                        BlockMasks &masks);
  const unsigned char *consume(const unsigned char *at, ptrdiff_t n,
                               BlockMasks masks, BlockMasks &next,
                               bool &carried);
  template <bool with_bare, class Sink>
  Walk walk(Sink &sink, const unsigned char *at, const BlockMasks &masks,
            BlockMasks &next);
  template <class Sink>
  Walk walk_any(Sink &sink, const unsigned char *at, const BlockMasks &masks,
                BlockMasks &next) {
    // CR LF text has no bare line feed: its walk leaves out their steps.
    if (!built_for_size && masks.bare == 0)
      return walk<false>(sink, at, masks, next);
    return walk<true>(sink, at, masks, next);
  }
  const unsigned char *continue_line(const unsigned char *from);
  const unsigned char *line_end_from(const unsigned char *from,
                                     const unsigned char *&resume);
  void end_line(const unsigned char *lf);
  Annotation annotation_of_line(const unsigned char *content_end);
  void copy_out(const unsigned char *from, const unsigned char *to,
                const unsigned char *tail, size_t tail_size);
  void note(Annotation found);
  bool room_for(size_t size);
  void close_room();
  void count_lines_to(size_t offset);
  void write_long_line_piece();
  void write_last_line();

  const unsigned char *line_start() const { return input_ + line_.start; }
  // A Ctrl-Z at `at` ends the input: nothing from it on is read.
  void end_input_at(const unsigned char *at) {
    end_ = static_cast<size_t>(at - input_);
    ended_ = true;
  }
  PlainRun plain_run() const {
    return {input_ + line_.plain_from, input_ + line_.plain_to};
  }
  void set_line_start(const unsigned char *at) {
    line_.start = static_cast<size_t>(at - input_);
    lf_block_ = nullptr;
  }
  // The line under way starts after the last line feed of the quiet
  // blocks passed since its start was last set, if they hold any.
  void settle_line_start() {
    if (lf_block_ != nullptr)
      set_line_start(lf_block_ +
                     past_highest_bit(Blocks::line_feeds(lf_block_)));
  }

  const ByteStreams &streams_;
  const AnnotationObserver *const observer_;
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

  // Within one scan.
  // Room reserved in the output buffer for the blocks' text and
  // annotations, kept open from block to block, and committed before
  // anything else writes to the output.
  ReservedRoom<Classifier> room_{nullptr};
  unsigned char *room_begin_ = nullptr;
  unsigned char *room_end_ = nullptr;
  const unsigned char *pending_ = nullptr;  // first byte not yet copied out
  const unsigned char *loadable_ = nullptr; // how far loads may reach
  const unsigned char *lf_block_ = nullptr; // see settle_line_start
};

// Reads into the free end of the buffer, after moving the line under way
// to the front. A read of nothing, or a failed one, ends the input.
template <class Classifier> void Engine<Classifier>::read_more() {
  if (line_.start > 0) {
    count_lines_to(line_.start);
    counted_to_ = 0;
    bytes::move(input_, input_ + line_.start, end_ - line_.start);
    read_before_ += line_.start;
    end_ -= line_.start;
    line_.scanned -= line_.start;
    line_.start = 0;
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
  if (observer_ == nullptr || offset <= counted_to_)
    return;
  const unsigned char *at = input_ + counted_to_;
  const unsigned char *const to = input_ + offset;
  const unsigned char *const end = input_ + end_;
  for (; to - at >= block_size && end - at >= classified_reach;
       at += block_size)
    // Lines are seldom shorter than a few words: a step per line feed
    // costs less than a bit count where there is no instruction for it.
    for (uint64_t each = Blocks::line_feeds(at); each != 0; each &= each - 1)
      ++lines_counted_;
  for (; at < to; ++at)
    lines_counted_ += *at == line_feed ? 1 : 0;
  counted_to_ = offset;
}

template <class Classifier> void Engine<Classifier>::note(Annotation found) {
  count_lines_to(line_.start);
  const AnnotationNote noted = {
      lines_counted_ + 1, static_cast<int16_t>(found.module),
      static_cast<int16_t>(found.ordinal), found.name != nullptr};
  observer_->note(observer_->context, noted);
}

// Whether the open room holds `size` bytes more, after reserving a new
// one if need be; false when the buffers have no slack for word copies or
// the output cannot take them.
template <class Classifier>
inline bool Engine<Classifier>::room_for(size_t size) {
  if (room_.out() != nullptr &&
      static_cast<size_t>(room_end_ - room_.out()) >= size)
    return true;
  close_room();
  if (!word_copies_ || !output_.reserve(size))
    return false;
  room_begin_ = output_.free_space();
  room_ = ReservedRoom<Classifier>(room_begin_);
  room_end_ = room_begin_ + output_.room();
  return true;
}

template <class Classifier> inline void Engine<Classifier>::close_room() {
  if (room_.out() == nullptr)
    return;
  output_.commit(static_cast<size_t>(room_.out() - room_begin_));
  room_ = ReservedRoom<Classifier>(nullptr);
}

// Copies input [from, to) and then `tail` to the output.
template <class Classifier>
inline void
Engine<Classifier>::copy_out(const unsigned char *from, const unsigned char *to,
                             const unsigned char *tail, size_t tail_size) {
  close_room();
  const auto size = static_cast<size_t>(to - from);
  if (word_copies_ && size <= short_copy && output_.reserve(size + tail_size)) {
    unsigned char *at = output_.free_space();
    Classifier::copy(at, from, size);
    for (size_t k = 0; k < tail_size; ++k)
      at[size + k] = tail[k];
    output_.commit(size + tail_size);
    return;
  }
  output_.put(from, size);
  output_.put(tail, tail_size);
}

// The annotation of the line under way, marked or long, whose text ends at
// `content_end`.
template <class Classifier>
inline Annotation
Engine<Classifier>::annotation_of_line(const unsigned char *content_end) {
  if (line_.long_line) {
    search_.search(line_start(), content_end, true, slack_ != 0,
                   Classifier::isa, plain_run());
    return search_.result(line_.marked);
  }
  if (line_.marked)
    return annotate_line<Classifier::isa>(line_start(), content_end, loadable_,
                                          &memo_);
  return no_annotation;
}

// Writes what is pending up to the end of the line under way, which the
// line feed `lf` ends, with its annotation, if any, and the line end.
template <class Classifier>
inline void Engine<Classifier>::end_line(const unsigned char *lf) {
  const unsigned char *const content_end = content_end_of(lf);
  const Annotation found = annotation_of_line(content_end);
  if (found.present && observer_ != nullptr)
    note(found);
  close_room();
  const auto size = static_cast<size_t>(lf - pending_);
  if (word_copies_ && size <= short_copy &&
      output_.reserve(size + annotation_room)) {
    unsigned char *const begin = output_.free_space();
    ReservedRoom<Classifier> room(begin);
    put_line_text(room, pending_, content_end);
    put_line_end(room, pending_, content_end, lf, found);
    output_.commit(static_cast<size_t>(room.out() - begin));
  } else {
    UnreservedOutput output(output_);
    put_line_text(output, pending_, content_end);
    put_line_end(output, pending_, content_end, lf, found);
  }
  set_line_start(lf + 1);
  line_.marked = false;
  line_.long_line = false;
}

// The first line feed or Ctrl-Z from `from` on, which ends the line under
// way; until it, a line not yet marked is watched for the marker. When the
// bytes read hold neither, returns null and sets `resume` to where the
// scan goes on once more are in.
template <class Classifier>
inline const unsigned char *
Engine<Classifier>::line_end_from(const unsigned char *from,
                                  const unsigned char *&resume) {
  const unsigned char *const end = input_ + end_;
  while (from < end) {
    BlockMasks masks{};
    ptrdiff_t n = block_size;
    if (end - from >= classified_reach) {
      const unsigned char *const last = end - classified_reach;
      if (line_.marked) {
        // Only the end is looked for.
        if (const unsigned char *stop = Blocks::find_end(from, last))
          return stop;
        continue;
      }
      if (line_.long_line) {
        const unsigned char *const busy =
            Blocks::skip_plain(from, last, name_index::long_line_bytes);
        if (busy != from) {
          if (input_ + line_.plain_to != from)
            line_.plain_from = static_cast<size_t>(from - input_);
          line_.plain_to = static_cast<size_t>(busy - input_);
          from = busy;
          continue;
        }
      }
      masks = Classifier::classify(from);
    } else {
      n = classifiable(from, end, more_to_come_);
      if (n == 0)
        break; // a marker may begin here
      masks = classify_bytes(from, n, end);
    }
    const uint64_t ends = masks.line_feeds | masks.end_of_file;
    line_.marked = line_.marked || (masks.markers & before_first(ends)) != 0;
    if (ends != 0)
      return from + lowest_bit(ends);
    from += n;
  }
  resume = from;
  return nullptr;
}

// Goes on with the line under way from `from`: writes it if it ends in the
// bytes read, and returns where the scan goes on after it. Returns null
// when the scan stops: the line runs on past the bytes read, or a Ctrl-Z
// ends the input within it.
template <class Classifier>
inline const unsigned char *
Engine<Classifier>::continue_line(const unsigned char *from) {
  const unsigned char *resume = from;
  const unsigned char *const stop = line_end_from(from, resume);
  if (stop == nullptr) {
    line_.scanned = static_cast<size_t>(resume - input_);
    return nullptr;
  }
  if (*stop == end_of_file_byte) {
    end_input_at(stop);
    return nullptr;
  }
  end_line(stop);
  return stop + 1;
}

// The most marked lines that end in one block: each has the marker and
// its line feed there, and one more may end in the next block.
constexpr size_t most_marked_lines = block_size / (marker_length + 1) + 2;

// Walks the masks of the block at `at` in order: a CR before each bare
// line feed, and each marked line written with its annotation. A marked
// line that runs on into the next block, when that block is whole in the
// bytes read, is ended there from the next block's masks, which are then
// left in `next` for the consumer to go on with. Otherwise the line under
// way is that line, marked, and the walk says it runs on.
template <class Classifier>
template <bool with_bare, class Sink>
inline Walk Engine<Classifier>::walk(Sink &sink, const unsigned char *at,
                                     const BlockMasks &masks,
                                     BlockMasks &next) {
  assume_that(at != nullptr && pending_ != nullptr);
  const unsigned char *pending = pending_;
  const unsigned char *start = nullptr; // of the line under way, once known
  // Held here, so that the writes to the output do not reload them.
  const unsigned char *const loadable = loadable_;
  lookup::Memo *const memo = &memo_;
  const bool observed = observer_ != nullptr;
  uint64_t markers = masks.markers;
  uint64_t bare = masks.bare;
  Walk result = Walk::done;
  while (markers != 0) {
    const uint64_t before = below_bit(lowest_bit(markers));
    if constexpr (with_bare) {
      for (uint64_t each = bare & before; each != 0; each &= each - 1)
        put_carriage_return(sink, pending, at + lowest_bit(each));
      bare &= ~before;
    }
    const uint64_t earlier_line_feeds = masks.line_feeds & before;
    if (earlier_line_feeds != 0) {
      start = at + past_highest_bit(earlier_line_feeds);
    } else if (start == nullptr) {
      settle_line_start();
      start = line_start();
    }
    // The line ends at the first line feed after the marker, in this block
    // or the next.
    const unsigned char *from = at;
    uint64_t ends = masks.line_feeds & ~before;
    uint64_t bare_ends = bare;
    if (ends == 0) {
      result = Walk::runs_on;
      const unsigned char *following = at + block_size;
      if (input_ + end_ - following < classified_reach)
        break;
      // A long line most often runs on past the next block too: its end
      // is looked for first, as it costs less than the block's masks.
      const unsigned char *const stop = Blocks::find_end(following, following);
      if (stop == nullptr || *stop == end_of_file_byte)
        break;
      next = Classifier::classify(at + block_size);
      result = Walk::next_block;
      from = at + block_size;
      ends = next.line_feeds;
      bare_ends = next.bare;
    }
    const uint64_t first = ends & -ends;
    const unsigned char *const lf = from + lowest_bit(first);
    const unsigned char *const content_end =
        (bare_ends & first) != 0 ? lf : lf - 1;
    put_line_text(sink, pending, content_end);
    const Annotation found =
        annotate_line<Classifier::isa>(start, content_end, loadable, memo);
    if (found.present && observed) {
      set_line_start(start);
      note(found);
    }
    put_line_end(sink, pending, content_end, lf, found);
    start = lf + 1;
    const uint64_t done = first | (first - 1);
    if (result == Walk::next_block) {
      next.line_feeds &= ~done;
      next.bare &= ~done;
      next.markers &= ~done;
      pending_ = pending;
      set_line_start(start);
      return result;
    }
    markers &= ~done;
    if constexpr (with_bare)
      bare &= ~done;
  }
  if constexpr (with_bare)
    for (; bare != 0; bare &= bare - 1)
      put_carriage_return(sink, pending, at + lowest_bit(bare));
  pending_ = pending;
  if (result == Walk::runs_on)
    set_line_start(start);
  else if (masks.line_feeds != 0)
    set_line_start(at + past_highest_bit(masks.line_feeds));
  return result;
}

// Writes the `n` bytes at `at`, with `masks`, into room reserved for all
// they may need, or where there is none, exactly. Returns where the scan
// goes on, or null when it stops (continue_line); `carried` is set when
// the block there has been classified already, its masks left in `next`.
template <class Classifier>
inline const unsigned char *
Engine<Classifier>::consume(const unsigned char *at, ptrdiff_t n,
                            BlockMasks masks, BlockMasks &next, bool &carried) {
  if (masks.end_of_file != 0) {
    // The input ends at the first Ctrl-Z.
    const uint64_t before = before_first(masks.end_of_file);
    masks.line_feeds &= before;
    masks.bare &= before;
    masks.markers &= before;
    n = lowest_bit(masks.end_of_file);
    end_input_at(at + n);
  }
  if (masks.line_feeds != 0 && at - pending_ > pending_before_block) {
    // Lines end in the block, so the text before it is theirs.
    copy_out(pending_, at, nullptr, 0);
    pending_ = at;
  }
  // What is pending up to the end of the next block, a CR for each of
  // their bytes at most, and the annotations.
  const size_t most = static_cast<size_t>(at + 2 * block_size - pending_) +
                      2 * static_cast<size_t>(block_size) +
                      most_marked_lines * annotation_room;
  Walk walked;
  if (room_for(most)) {
    // A copy the compiler can keep in a register: the bytes written
    // through it could otherwise be the pointer itself.
    ReservedRoom<Classifier> room = room_;
    walked = walk_any(room, at, masks, next);
    room_ = room;
  } else {
    UnreservedOutput output(output_);
    walked = walk_any(output, at, masks, next);
  }
  carried = walked == Walk::next_block;
  if (walked == Walk::runs_on) {
    line_.marked = true;
    return continue_line(at + n);
  }
  if (ended_) {
    line_.scanned = end_;
    return nullptr;
  }
  return at + n;
}

// Passes over the whole blocks from `at` on, the first with `masks`,
// while their only events are bare line feeds, as in LF text: the CRs go
// in block after block, into room reserved for several. Returns the first
// block it did not write, with its masks, or one past `last`.
template <class Classifier>
inline const unsigned char *Engine<Classifier>::pass_bare_blocks(
    const unsigned char *at, const unsigned char *last, BlockMasks &masks) {
  constexpr auto room_for_blocks = static_cast<size_t>(32 * block_size);
  const unsigned char *pending = pending_;
  const unsigned char *lf_block = nullptr;
  uint64_t lf_mask = 0;
  ReservedRoom<Classifier> room = room_; // see consume
  for (;;) {
    if (at - pending > pending_before_block)
      break;
    const auto most = static_cast<size_t>(at + 2 * block_size - pending);
    if (static_cast<size_t>(room_end_ - room.out()) < most) {
      pending_ = pending;
      room_ = room;
      const bool reserved = room_for(room_for_blocks);
      room = room_;
      if (!reserved)
        break;
    }
    for (uint64_t bare = masks.bare; bare != 0; bare &= bare - 1)
      put_carriage_return(room, pending, at + lowest_bit(bare));
    if (masks.line_feeds != 0) {
      lf_block = at;
      lf_mask = masks.line_feeds;
    }
    at += block_size;
    if (at > last)
      break;
    masks = Classifier::classify(at);
    if ((masks.markers | masks.end_of_file) != 0)
      break;
  }
  pending_ = pending;
  room_ = room;
  if (lf_block != nullptr)
    set_line_start(lf_block + past_highest_bit(lf_mask));
  return at;
}

// Passes over the bytes read from `at` on, block by block, and notes in
// the line under way where the scan goes on.
template <class Classifier>
inline void Engine<Classifier>::scan_blocks(const unsigned char *at) {
  BlockMasks masks{};
  bool carried = false;
  for (;;) {
    const unsigned char *const end = input_ + end_;
    ptrdiff_t n = block_size;
    if (carried) {
      // The block was classified with the one before it.
      if (is_quiet(masks)) {
        if (masks.line_feeds != 0)
          set_line_start(at + past_highest_bit(masks.line_feeds));
        at += block_size;
        carried = false;
        continue;
      }
    } else if (end - at >= classified_reach) {
      const unsigned char *const last = end - classified_reach;
      at = Blocks::next_events(at, last, masks, lf_block_);
      if (at > last)
        continue; // the last bytes read, too few for a block
      if ((masks.markers | masks.end_of_file) == 0 && room_.out() != nullptr) {
        const unsigned char *const passed = pass_bare_blocks(at, last, masks);
        if (passed != at) {
          at = passed;
          if (at > last || (masks.markers | masks.end_of_file) == 0)
            continue;
        }
      }
    } else {
      n = classifiable(at, end, more_to_come_);
      if (n == 0)
        break; // a marker may begin here, or nothing is left
      masks = classify_bytes(at, n, end);
    }
    at = consume(at, n, masks, masks, carried);
    if (at == nullptr)
      return;
  }
  line_.scanned = static_cast<size_t>(at - input_);
}

// Passes over the bytes read from where the last scan stopped: writes the
// lines that end in them and keeps the line under way.
template <class Classifier> inline void Engine<Classifier>::scan() {
  pending_ = line_start();
  loadable_ = input_ + end_ + slack_;
  lf_block_ = nullptr;
  line_.plain_from = line_.plain_to = 0;
  const unsigned char *at = input_ + line_.scanned;
  if (line_.marked || line_.long_line)
    at = continue_line(at);
  if (at != nullptr)
    scan_blocks(at);
  settle_line_start();
  copy_out(pending_, line_start(), nullptr, 0);
  close_room();
}

// The buffer is full and holds no line end: the line goes on as a long
// line. Its bytes are searched and written but for the last few, which a
// name could begin in; they stay for the next piece, as would a CR that
// may begin the line end.
template <class Classifier> void Engine<Classifier>::write_long_line_piece() {
  if (!line_.long_line) {
    search_.start_line();
    line_.long_line = true;
  }
  // The piece ends no later than the search's held-back bytes past where
  // the scan stopped: the bytes after that, which may begin the marker,
  // are scanned with the next piece.
  const unsigned char *const scanned = input_ + line_.scanned;
  const unsigned char *const piece_end =
      end_ - line_.scanned > LineSearch::held_back
          ? scanned + LineSearch::held_back
          : input_ + end_;
  const unsigned char *kept = search_.search(
      input_, piece_end, false, slack_ != 0, Classifier::isa, plain_run());
  output_.put(input_, static_cast<size_t>(kept - input_));
  line_.start = static_cast<size_t>(kept - input_);
}

// Writes the line that the input ends without a line feed.
template <class Classifier> void Engine<Classifier>::write_last_line() {
  if (line_.start == end_ && !line_.long_line)
    return;
  const unsigned char *const end = input_ + end_;
  loadable_ = end + slack_;
  output_.put(line_start(), end_ - line_.start);
  const Annotation found = annotation_of_line(end);
  if (!found.present) {
    output_.put(crlf, sizeof crlf);
    return;
  }
  if (observer_ != nullptr)
    note(found);
  write_annotation(output_, found);
}

template <class Classifier> inline FilterResult Engine<Classifier>::run() {
  for (;;) {
    read_more();
    scan();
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
    if (line_.start == 0 && end_ == capacity_)
      write_long_line_piece();
    output_.flush();
    if (output_.failed())
      return FilterResult::write_failed;
  }
}

#if defined(__x86_64__)
[[gnu::target("avx2,bmi,bmi2"), gnu::flatten]] FilterResult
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

FilterResult run_filter_with(const ByteStreams &streams,
                             const FilterBuffers &buffers, Isa isa,
                             const AnnotationObserver *observer) {
  switch (isa) {
#if defined(__x86_64__)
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
