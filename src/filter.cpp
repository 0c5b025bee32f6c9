// The driver: reads into the input buffer, has the block pass write every
// complete line, and hands a line longer than the buffer to the line
// search piece by piece. It alone keeps the state of the run.
#include "filter.h"

#include "block_pass.h"
#include "byte_classes.h"
#include "bytes.h"

namespace filter_engine {
namespace {

void require(bool holds) {
  if (!holds)
    __builtin_trap();
}

class Filter {
public:
  Filter(const ByteStreams &streams, const FilterBuffers &buffers,
         FilterPaths paths)
      : streams_(streams), input_(buffers.input),
        capacity_(usable_size(buffers.input_capacity)),
        output_(streams, buffers.output, buffers.output_capacity),
        paths_(paths),
        word_copies_(has_slack(buffers.input_capacity) && output_.has_slack()),
        may_read_past_(has_slack(buffers.input_capacity)) {
    require(buffers.input_capacity >= minimum_buffer_capacity &&
            buffers.output_capacity >= minimum_buffer_capacity);
  }

  FilterResult run();

private:
  void read_more();
  void take(const ScanPoint &point);
  void write_long_line_piece();

  const ByteStreams &streams_;
  unsigned char *const input_;
  const size_t capacity_;
  OutputBuffer output_;
  LineSearch search_;
  const FilterPaths paths_;
  const bool word_copies_;
  const bool may_read_past_;

  size_t start_ = 0;    // the line under way: the first byte not yet written
  size_t end_ = 0;      // end of the bytes read
  size_t resume_ = 0;   // where the scan goes on; [start_, resume_) has no LF
  bool marked_ = false; // the marker occurs in the line before resume_
  bool long_line_ = false; // earlier pieces of the line have been written
  PlainRun plain_;         // where the last scan found the line plain
  bool input_ended_ = false;
  bool read_failed_ = false;
};

// Reads into the free end of the buffer, after moving the line under way
// to the front. A read of nothing, or a failed one, ends the input.
void Filter::read_more() {
  if (start_ > 0) {
    bytes::move(input_, input_ + start_, end_ - start_);
    end_ -= start_;
    resume_ -= start_;
    start_ = 0;
  }
  const long n =
      streams_.read(streams_.context, input_ + end_, capacity_ - end_);
  if (n <= 0) {
    input_ended_ = true;
    read_failed_ = n < 0;
    return;
  }
  end_ += static_cast<size_t>(n);
}

void Filter::take(const ScanPoint &point) {
  start_ = static_cast<size_t>(point.line - input_);
  resume_ = static_cast<size_t>(point.at - input_);
  marked_ = point.marked;
  long_line_ = point.long_line;
  plain_ = point.plain;
}

// The buffer is full and holds no line end: the line goes on as a long
// line. Its bytes are searched and written but for the last few, which a
// name could begin in; they stay for the next piece, as would a CR that
// may begin the line end.
void Filter::write_long_line_piece() {
  if (!long_line_) {
    search_.start_line();
    long_line_ = true;
  }
  const unsigned char *kept = search_.search(
      input_, input_ + end_, false, may_read_past_, paths_.names, plain_);
  output_.put(input_, static_cast<size_t>(kept - input_));
  start_ = static_cast<size_t>(kept - input_);
}

FilterResult Filter::run() {
  for (;;) {
    read_more();
    const LineOutput out{output_, search_, paths_, word_copies_,
                         may_read_past_};
    const ScanStop stop =
        scan_lines({input_ + start_, input_ + resume_, marked_, long_line_, {}},
                   input_ + end_, !input_ended_, out);
    take(stop.point);
    if (stop.end_of_file != nullptr) {
      end_ = static_cast<size_t>(stop.end_of_file - input_);
      input_ended_ = true;
    }
    if (output_.failed())
      return FilterResult::write_failed;
    if (input_ended_) {
      write_last_line(stop.point, input_ + end_, out);
      output_.flush();
      if (output_.failed())
        return FilterResult::write_failed;
      return read_failed_ ? FilterResult::read_failed : FilterResult::finished;
    }
    if (start_ == 0 && end_ == capacity_)
      write_long_line_piece();
    output_.flush();
    if (output_.failed())
      return FilterResult::write_failed;
  }
}

} // namespace
} // namespace filter_engine

FilterPaths best_paths() {
#if defined(__x86_64__)
  if (have_avx2())
    return {BlockWords::avx2, NameFinder::avx2};
#endif
#if defined(__SSE2__)
  return {BlockWords::sse2, NameFinder::sse2};
#else
  return {BlockWords::scalar, NameFinder::scalar};
#endif
}

bool can_run(BlockWords words) {
#if defined(__x86_64__)
  const bool avx2 = have_avx2();
#else
  const bool avx2 = false;
#endif
#if defined(__SSE2__)
  const bool sse2 = true;
#else
  const bool sse2 = false;
#endif
  return words == BlockWords::scalar || (words == BlockWords::sse2 && sse2) ||
         (words == BlockWords::avx2 && avx2);
}

bool can_run(NameFinder names) {
  switch (names) {
  case NameFinder::avx2:
    return can_run(BlockWords::avx2);
  case NameFinder::sse2:
    return can_run(BlockWords::sse2);
  case NameFinder::scalar:
    return true;
  }
  return false;
}

FilterResult run_filter_with(const ByteStreams &streams,
                             const FilterBuffers &buffers, FilterPaths paths) {
  filter_engine::Filter filter(streams, buffers, paths);
  return filter.run();
}

FilterResult run_filter(const ByteStreams &streams,
                        const FilterBuffers &buffers) {
  return run_filter_with(streams, buffers, best_paths());
}
