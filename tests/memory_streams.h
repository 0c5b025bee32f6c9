// Streams over memory for the tests: reads hand out at most `read_size`
// bytes at a time, and failures can be set to come.
#pragma once

#include "filter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

// In-memory streams. Reads hand out at most `read_size` bytes at a time;
// a read failure can be set to come once the input is used up, and a
// write failure after a number of bytes.
struct MemoryStreams {
  std::string_view input;
  size_t read_size = SIZE_MAX;
  bool fail_read_at_end = false;
  size_t fail_write_after = SIZE_MAX;
  std::string output;
  int reads_after_failure = 0;
  bool read_failed = false;

  static long read(void *context, unsigned char *buffer, size_t capacity) {
    auto &self = *static_cast<MemoryStreams *>(context);
    if (self.read_failed)
      ++self.reads_after_failure;
    if (self.input.empty() && self.fail_read_at_end) {
      self.read_failed = true;
      return -1;
    }
    const size_t n = std::min({capacity, self.read_size, self.input.size()});
    std::copy_n(self.input.data(), n, buffer);
    self.input.remove_prefix(n);
    return static_cast<long>(n);
  }

  static bool write(void *context, const unsigned char *data, size_t size) {
    auto &self = *static_cast<MemoryStreams *>(context);
    if (self.output.size() + size > self.fail_write_after)
      return false;
    self.output.append(reinterpret_cast<const char *>(data), size);
    return true;
  }
};

// The streams of `memory`, for run_filter.
inline ByteStreams streams_of(MemoryStreams &memory) {
  return {&memory, MemoryStreams::read, MemoryStreams::write};
}
