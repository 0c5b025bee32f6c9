// Which code does the word-level work, for the tests and the fuzzer: they
// run each path on any x86-64 machine, whatever the processor would pick.
// The program itself always runs `run_filter`, which picks the fastest
// path the processor has.
#pragma once

#include "filter.h"
#include "line_search.h"

#include <stdint.h>

// The pass over 64-byte blocks that splits lines and copies text out.
enum class BlockWords : uint8_t { avx2, sse2, scalar };

struct FilterPaths {
  BlockWords words;
  NameFinder names;
};

// The name of a path, as the tests' names show it.
constexpr const char *name_of(NameFinder names) {
  switch (names) {
  case NameFinder::avx2:
    return "avx2";
  case NameFinder::sse2:
    return "sse2";
  case NameFinder::scalar:
    break;
  }
  return "scalar";
}

// The fastest paths this processor has.
FilterPaths best_paths();

// Whether this build and processor can run the path.
bool can_run(BlockWords words);
bool can_run(NameFinder names);

FilterResult run_filter_with(const ByteStreams &streams,
                             const FilterBuffers &buffers, FilterPaths paths);
