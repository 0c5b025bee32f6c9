// Micro-benchmarks of the pieces on the hot path: the search of a marked
// line, the lookup of a name, and the whole filter over a listing held in
// memory, on each path the processor has.
#include "buffer_slack.h"
#include "filter.h"
#include "filter_paths.h"
#include "line_search.h"
#include "module_directory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Times three layers of the filter separately, with inputs built before the timed loops from fixed
// text or fixed seeds, so that runs and paths compare on the same work. The line search and the
// whole filter take their path as an index into one shared table and skip paths the processor
// cannot run. The whole filter reads through callbacks over a string, which leaves file input and
// output out of its time.
const unsigned char *bytes_of(const std::string &text) {
  return reinterpret_cast<const unsigned char *>(text.data());
}

// The benchmark arguments 0, 1 and 2 index this array, so its order and length must match the
// ranges registered below.
const Isa finders[] = {Isa::avx2, Isa::sse2, Isa::scalar};

void search_marked_line(benchmark::State &state) {
  const Isa finder = finders[state.range(0)];
  if (!can_run(finder)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  // Padded, as in the input buffer, so that words may be loaded past the
  // end of each line.
  std::vector<std::string> lines = {
      "1000:0006  9A FF FF 00 00    call    far ptr imp KEYBOARD.23",
      "1000:00BE  9A FF FF 00 00    call    far ptr imp GDI.350",
      "1000:1C2E  9A FF FF 00 00    call    far ptr imp USER.108",
      "1000:E0B4  9A FF FF 00 00    call    far ptr imp SYSTEM.6"};
  size_t i = 0;
  for (std::string &line : lines)
    line.append(word_slack, '\0');
  for (auto _ : state) {
    const std::string &line = lines[i++ % lines.size()];
    // The padding counts in the string's size, so it is taken off again to find where the text
    // ends.
    const unsigned char *end = bytes_of(line) + line.size() - word_slack;
    benchmark::DoNotOptimize(
        annotate_line(finder, bytes_of(line), end, end + word_slack));
  }
}
BENCHMARK(search_marked_line)->ArgName("finder")->DenseRange(0, 2);

// The generator step is timed along with the lookup. From seed 1 the first step gives 1015568748,
// hence module 11 and ordinal 497.
void find_name(benchmark::State &state) {
  uint32_t seed = 1;
  for (auto _ : state) {
    seed = seed * 1664525u + 1013904223u;
    const auto module = static_cast<int16_t>((seed >> 8) % 13);
    const auto ordinal = static_cast<int16_t>(1 + (seed >> 16) % 500);
    benchmark::DoNotOptimize(find_ordinal_name(module, ordinal));
  }
}
BENCHMARK(find_name);

// The filter over 16 MiB of listing in memory, written to nowhere.
void whole_filter(benchmark::State &state) {
  const Isa isa = finders[state.range(0)];
  if (!can_run(isa)) {
    state.SkipWithError("this processor lacks the path");
    return;
  }
  std::string listing;
  uint32_t seed = 7;
  // The offset is decimal here and varies in width, so line lengths vary too, and lines start at
  // changing places within the filter's blocks.
  for (int n = 0; listing.size() < (16u << 20); ++n) {
    seed = seed * 1664525u + 1013904223u;
    listing += "1000:" + std::to_string(n % 65536) + "  9A FF FF 00 00    ";
    listing += (seed >> 8) % 100 < 8
                   ? "call    far ptr imp KERNEL." + std::to_string(seed % 207)
                   : std::string("mov     ax,[bp-0Eh]");
    listing += state.range(1) ? "\r\n" : "\n";
  }
  struct Source {
    const std::string *text;
    size_t at;
  } source{&listing, 0};
  const ByteStreams streams{
      &source,
      [](void *context, unsigned char *buffer, size_t capacity) -> long {
        auto &s = *static_cast<Source *>(context);
        // Once the text is used up this is 0, which the filter takes as the end of the input.
        const size_t n = std::min(capacity, s.text->size() - s.at);
        std::memcpy(buffer, s.text->data() + s.at, n);
        s.at += n;
        return static_cast<long>(n);
      },
      [](void *, const unsigned char *, size_t) { return true; }};
  std::vector<unsigned char> input(256 * 1024);
  std::vector<unsigned char> output(256 * 1024);
  for (auto _ : state) {
    // Without this rewind, each pass after the first would find the input already at its end and
    // time an empty run.
    source.at = 0;
    run_filter_with(streams,
                    {input.data(), input.size(), output.data(), output.size()},
                    isa);
  }
  // Counts input bytes only; with LF line ends the output is longer, by the CRs put in.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(listing.size()));
}
// Six runs: each path with CR LF, where most text can be copied unchanged, and with LF, where
// every line needs a CR.
BENCHMARK(whole_filter)
    ->ArgNames({"path", "crlf"})
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
