// The pass over the bytes read: every complete line in them is found and
// written in one pass over 64-byte blocks, and unchanged text is copied
// out in bulk. The driver (filter.cpp) says where to start and keeps the
// state; the pass returns where it stopped.
#pragma once

#include "filter_paths.h"
#include "line_search.h"
#include "output_buffer.h"

namespace filter_engine {

// Where a scan of the bytes read stands.
struct ScanPoint {
  // The start of the line under way, not yet written.
  const unsigned char *line = nullptr;
  // The next byte to look at; [line, at) has no LF.
  const unsigned char *at = nullptr;
  bool marked = false;    // the marker occurs in the line before `at`
  bool long_line = false; // earlier pieces of the line have been written
  // Within a long line, the last run of blocks found to hold no byte that
  // matters there (no line end, marker or first byte of a name), which the
  // name search may pass over; empty when none is known.
  PlainRun plain;
};

// What the pass writes with, lent by the driver.
struct LineOutput {
  OutputBuffer &output;
  LineSearch &search;
  FilterPaths paths;
  bool word_copies;   // both buffers keep slack
  bool may_read_past; // the input buffer keeps slack
};

struct ScanStop {
  ScanPoint point;
  // The Ctrl-Z that ends the input, or null.
  const unsigned char *end_of_file = nullptr;
};

// Writes every line that a line feed ends in [from.at, end), and stops at
// the first Ctrl-Z. With `more_to_come`, a marker that may run on past
// `end` is left to be looked at again once more bytes are in.
ScanStop scan_lines(const ScanPoint &from, const unsigned char *end,
                    bool more_to_come, const LineOutput &out);

// Writes the line [from.line, end) that the input ends without a line
// feed; `from` is where a scan to `end` stopped.
void write_last_line(const ScanPoint &from, const unsigned char *end,
                     const LineOutput &out);

} // namespace filter_engine
