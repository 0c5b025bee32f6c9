// The filter itself: DOS text in, annotated DOS text out, over whatever
// byte streams the platform layer provides. It holds no memory of its own;
// the caller lends it one input and one output buffer of any size (even a
// single byte), and memory use never grows with the input.
#pragma once

#include <stddef.h>

struct ByteStreams {
  void *context;
  // Reads up to `capacity` bytes into `buffer`. Returns the number read,
  // 0 at the end of the input, or a negative number when reading failed.
  long (*read)(void *context, unsigned char *buffer, size_t capacity);
  // Writes all `size` bytes. Returns false when writing failed.
  bool (*write)(void *context, const unsigned char *data, size_t size);
};

struct FilterBuffers {
  unsigned char *input;
  size_t input_capacity;
  unsigned char *output;
  size_t output_capacity;
};

enum class FilterResult {
  finished,     // the input ended and everything was written
  read_failed,  // everything read before the failure was written
  write_failed, // the run stopped at the failed write
};

// How complete lines that fit in the buffer are found and copied. Both give
// the same output; `line_by_line` is the plain reference the block pass is
// tested against. With a buffer of `smallest_block_pass_buffer` bytes or
// less, lines always go one by one.
constexpr size_t smallest_block_pass_buffer = 128;

enum class FilterPath {
  block_pass,   // one pass over each block; unchanged text copied in bulk
  line_by_line, // each line searched for and handled on its own
};

FilterResult run_filter(const ByteStreams &streams,
                        const FilterBuffers &buffers,
                        FilterPath path = FilterPath::block_pass);

// The exit status for a run's result, the same on every platform: 0 when
// the input ended, or when writing failed only because the reader went
// away; otherwise 1, after `report(what, error)` has said why.
template <typename Error, typename Report>
int exit_status(FilterResult result, Error read_error, Error write_error,
                bool reader_went_away, Report report) {
  switch (result) {
  case FilterResult::finished:
    return 0;
  case FilterResult::read_failed:
    report("read error", read_error);
    return 1;
  case FilterResult::write_failed:
    if (reader_went_away)
      return 0;
    report("write error", write_error);
    return 1;
  }
  return 1;
}
