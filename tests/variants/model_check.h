// For the tests that build the core in another form (another marker, more
// modules): the filter over in-memory streams on every instruction set
// this build and processor run, with buffers from the smallest up and
// reads of many sizes, each output checked against the plain model. No
// test framework, so that these tests run wherever the core builds.
#pragma once

#include "buffer_slack.h"
#include "filter.h"
#include "filter_paths.h"

#include "../memory_streams.h"
#include "../reference_model.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace model_check {

inline int failures = 0;

inline std::string shown(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, 60)) {
    if (c == '\r')
      out += "\\r";
    else if (c == '\n')
      out += "\\n";
    else if (c == '\x1a')
      out += "^Z";
    else
      out += c;
  }
  return text.size() > 60 ? out + "..." : out;
}

// The filter's output for `input` with the given buffers and read size.
inline std::string filtered(std::string_view input, Isa isa,
                            size_t input_capacity, size_t output_capacity,
                            size_t read_size) {
  MemoryStreams streams;
  streams.input = input;
  streams.read_size = read_size;
  std::vector<unsigned char> in(input_capacity);
  std::vector<unsigned char> out(output_capacity);
  run_filter_with(streams_of(streams),
                  {in.data(), in.size(), out.data(), out.size()}, isa);
  return streams.output;
}

inline constexpr Isa every_isa[] = {Isa::avx2, Isa::sse2, Isa::scalar};

// Checks one run; reports a mismatch.
inline void check_run(std::string_view input, Isa isa, size_t input_capacity,
                      size_t output_capacity, size_t read_size,
                      const std::string &expected) {
  if (filtered(input, isa, input_capacity, output_capacity, read_size) ==
      expected)
    return;
  ++failures;
  std::printf("FAIL %s, buffers %zu/%zu, reads of %zu: \"%s\"\n", name_of(isa),
              input_capacity, output_capacity, read_size, shown(input).c_str());
}

// Checks `input` on every instruction set, through buffers from the
// smallest up and reads from one byte at a time to whole buffers.
inline void check(std::string_view input) {
  const std::string expected = model::filter(input);
  const size_t capacities[] = {minimum_buffer_capacity, 100,
                               smallest_buffer_with_slack, 4096};
  const size_t read_sizes[] = {1, 7, 64, SIZE_MAX};
  for (const Isa isa : every_isa) {
    if (!can_run(isa))
      continue;
    for (const size_t capacity : capacities)
      for (const size_t read_size : read_sizes)
        check_run(input, isa, capacity, 4096, read_size, expected);
    check_run(input, isa, 4096, minimum_buffer_capacity, 13, expected);
  }
}

// The same for an input that only the given buffers and reads are
// meant for (a large one).
inline void check_with(std::string_view input, size_t input_capacity,
                       size_t read_size) {
  const std::string expected = model::filter(input);
  for (const Isa isa : every_isa)
    if (can_run(isa))
      check_run(input, isa, input_capacity, size_t{256} * 1024, read_size,
                expected);
}

inline int result(const char *what) {
  if (failures == 0)
    std::printf("%s: all runs match the model\n", what);
  return failures == 0 ? 0 : 1;
}

} // namespace model_check
