// Which instruction set the filter runs with, for the tests and the
// fuzzer: they run each one on any x86-64 machine, whatever the processor
// would pick. The program itself always runs `run_filter`, which picks the
// fastest the processor has.
#pragma once

#include "filter.h"
#include "line_search.h"

// The name of an instruction set, as the tests' names show it.
constexpr const char *name_of(Isa isa) {
  switch (isa) {
  case Isa::avx512:
    return "avx512";
  case Isa::avx2:
    return "avx2";
  case Isa::sse2:
    return "sse2";
  case Isa::scalar:
    break;
  }
  return "scalar";
}

// The fastest instruction set this processor has.
Isa best_isa();

// Whether this build and processor can run with `isa`.
bool can_run(Isa isa);

FilterResult run_filter_with(const ByteStreams &streams,
                             const FilterBuffers &buffers, Isa isa,
                             const AnnotationObserver *observer = nullptr);
