// Micro-benchmarks of the pieces on the hot path: the search of a marked
// line, the lookup of a name, and the whole filter over a listing held in
// memory, both ways through it.
#include "filter.h"
#include "line_scanner.h"
#include "module_directory.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

const unsigned char *bytes_of(const std::string &text) {
  return reinterpret_cast<const unsigned char *>(text.data());
}

void scan_marked_line(benchmark::State &state) {
  const std::vector<std::string> lines = {
      "1000:0006  9A FF FF 00 00    call    far ptr imp KEYBOARD.23",
      "1000:00BE  9A FF FF 00 00    call    far ptr imp GDI.350",
      "1000:1C2E  9A FF FF 00 00    call    far ptr imp USER.108",
      "1000:E0B4  9A FF FF 00 00    call    far ptr imp SYSTEM.6"};
  LineScanner scanner;
  size_t i = 0;
  for (auto _ : state) {
    const std::string &line = lines[i++ % lines.size()];
    benchmark::DoNotOptimize(
        scanner.scan_marked_line(bytes_of(line), bytes_of(line) + line.size()));
  }
}
BENCHMARK(scan_marked_line);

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
  std::string listing;
  uint32_t seed = 7;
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
        const size_t n = std::min(capacity, s.text->size() - s.at);
        std::memcpy(buffer, s.text->data() + s.at, n);
        s.at += n;
        return static_cast<long>(n);
      },
      [](void *, const unsigned char *, size_t) { return true; }};
  std::vector<unsigned char> input(256 * 1024);
  std::vector<unsigned char> output(256 * 1024);
  const auto path =
      state.range(0) ? FilterPath::block_pass : FilterPath::line_by_line;
  for (auto _ : state) {
    source.at = 0;
    run_filter(streams,
               {input.data(), input.size(), output.data(), output.size()},
               path);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(listing.size()));
}
BENCHMARK(whole_filter)
    ->ArgNames({"block_pass", "crlf"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
