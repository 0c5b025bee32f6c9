// Where the lines of the output start, for every so many lines, so that
// the page's view can find any line of a large output by reading a few
// kilobytes of it: a mark is left at the start of every mark_span_lines-th
// line, and at the first line that starts more than mark_span_bytes after
// the last mark. Between two marks, then, every line but the last ends
// within mark_span_bytes of the first mark.
#pragma once

#include "../classify_wasm.h"

#include <stddef.h>
#include <stdint.h>

inline constexpr uint64_t mark_span_lines = 256;
inline constexpr uint64_t mark_span_bytes = 65536;

// The script reads these as pairs in a Float64Array.
struct LineMark {
  double line;   // the number of the line that starts here, from 1
  double offset; // in the output
};

class LineMarks {
public:
  // Counts the line ends (LF) of the next `size` bytes of output and
  // leaves in `out` the marks they make; returns how many.
  size_t mark(const unsigned char *data, size_t size, LineMark *out) {
    size_t count = 0;
    size_t i = 0;
#if defined(__wasm_simd128__)
    // A block of 64 bytes at a time. Most blocks make no mark: their line
    // feeds are only counted.
    constexpr auto block = static_cast<size_t>(block_size);
    for (; i + block <= size; i += block) {
      uint64_t found = WasmClassifier::line_feeds(data + i);
      const auto n = static_cast<uint64_t>(__builtin_popcountll(found));
      if (lines_ % mark_span_lines + n < mark_span_lines &&
          written_ + i + block - last_mark_ <= mark_span_bytes) {
        lines_ += n;
        continue;
      }
      for (; found != 0; found &= found - 1)
        count +=
            line_end(written_ + i + static_cast<size_t>(__builtin_ctzll(found)),
                     out + count);
    }
#endif
    // Eight bytes at a time: the high bit of each byte that is LF, found
    // exactly (no carry runs from one byte into the next).
    constexpr uint64_t low7 = 0x7f7f7f7f7f7f7f7fULL;
    constexpr uint64_t line_feeds = 0x0a0a0a0a0a0a0a0aULL;
    for (; i + 8 <= size; i += 8) {
      uint64_t word;
      __builtin_memcpy(&word, data + i, 8);
      const uint64_t x = word ^ line_feeds;
      uint64_t found = ~(((x & low7) + low7) | x | low7);
      while (found != 0) {
        const size_t at = i + static_cast<size_t>(__builtin_ctzll(found) >> 3);
        count += line_end(written_ + at, out + count);
        found &= found - 1;
      }
    }
    for (; i < size; ++i)
      if (data[i] == '\n')
        count += line_end(written_ + i, out + count);
    written_ += size;
    return count;
  }

  uint64_t lines() const { return lines_; }

private:
  // A line ends at `offset`; the next starts after it. 1 when that start
  // gets a mark.
  size_t line_end(uint64_t offset, LineMark *out) {
    ++lines_;
    const uint64_t next = offset + 1;
    if (lines_ % mark_span_lines != 0 && next - last_mark_ <= mark_span_bytes)
      return 0;
    last_mark_ = next;
    *out = {static_cast<double>(lines_ + 1), static_cast<double>(next)};
    return 1;
  }

  uint64_t written_ = 0;
  uint64_t lines_ = 0;
  uint64_t last_mark_ = 0;
};
