// The filter itself: DOS text in, annotated DOS text out, over whatever
// byte streams the platform layer provides. It holds no memory of its own;
// the caller lends it one input and one output buffer, and memory use
// never grows with the input.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct ByteStreams {
  void *context;
  // Reads up to `capacity` bytes into `buffer`. Returns the number read,
  // 0 at the end of the input, or a negative number when reading failed.
  long (*read)(void *context, unsigned char *buffer, size_t capacity);
  // Writes all `size` bytes. Returns false when writing failed.
  bool (*write)(void *context, const unsigned char *data, size_t size);
};

// Each buffer holds at least `minimum_buffer_capacity` bytes; the filter
// stops the program (a trap) when given less. Buffers of a few hundred
// bytes and more let it move whole words, and much larger ones mean fewer
// calls to read and write.
inline constexpr size_t minimum_buffer_capacity = 16;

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

// What a caller may learn of each annotation as it is written, for a
// summary of the imports; the command-line programs ask for none.
struct AnnotationNote {
  uint64_t line;   // the line's number, 1 for the first line of the input
  int16_t module;  // its index in module_table
  int16_t ordinal; // as read from the line, not 0
  bool known;      // false for " (Unknown)"
};

struct AnnotationObserver {
  void *context = nullptr;
  void (*note)(void *context, const AnnotationNote &note) = nullptr;
  // Called once when a Ctrl-Z ends the input, with the Ctrl-Z's offset in the
  // input (0 for the first byte).
  void (*input_cut)(void *context, uint64_t offset) = nullptr;
};

// Runs the filter until the input ends or a read or write fails. With an
// observer, each annotation is also noted, in order, before the output
// that holds it is written; where a Ctrl-Z ends the input, that is told
// after the last note, before the output is flushed for the last time.
FilterResult run_filter(const ByteStreams &streams,
                        const FilterBuffers &buffers,
                        const AnnotationObserver *observer = nullptr);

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
