// The floor of a filter like this one, for the benchmark to time beside it:
// standard input to standard output in 256 KiB reads and writes, each read
// classified 32 bytes at a time (line feeds, carriage returns, Ctrl-Z and
// the marker "imp", counted so that the work is kept) and copied to an
// output buffer, but nothing annotated and no CR added. It stops at the
// first Ctrl-Z. A marker split across two reads is missed, which changes
// nothing in the cost.
//   floor_probe < INPUT > OUTPUT
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr size_t capacity = size_t{256} * 1024;
// Room for the two bytes past the end that the marker test loads.
constexpr size_t slack = 64;
alignas(64) unsigned char input[capacity + slack];
alignas(64) unsigned char output[capacity];
size_t output_used = 0;

struct Counts {
  uint64_t line_feeds = 0;
  uint64_t carriage_returns = 0;
  uint64_t markers = 0;
};

// The bytes of one 32-byte block, as bit masks.
struct Classes {
  uint32_t line_feeds;
  uint32_t carriage_returns;
  uint32_t end_of_file;
  uint32_t markers;
};

#if defined(__x86_64__)
[[gnu::target("avx2")]] Classes classify_avx2(const unsigned char *at) {
  const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at));
  const __m256i next =
      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 1));
  const __m256i after =
      _mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 2));
  const __m256i marker = _mm256_and_si256(
      _mm256_and_si256(_mm256_cmpeq_epi8(v, _mm256_set1_epi8('i')),
                       _mm256_cmpeq_epi8(next, _mm256_set1_epi8('m'))),
      _mm256_cmpeq_epi8(after, _mm256_set1_epi8('p')));
  return {static_cast<uint32_t>(_mm256_movemask_epi8(
              _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\n')))),
          static_cast<uint32_t>(_mm256_movemask_epi8(
              _mm256_cmpeq_epi8(v, _mm256_set1_epi8('\r')))),
          static_cast<uint32_t>(_mm256_movemask_epi8(
              _mm256_cmpeq_epi8(v, _mm256_set1_epi8(0x1a)))),
          static_cast<uint32_t>(_mm256_movemask_epi8(marker))};
}

Classes classify_sse2(const unsigned char *at) {
  Classes c{};
  for (unsigned half = 0; half < 2; ++half) {
    const unsigned char *h = at + 16 * half;
    const auto load = [](const unsigned char *p) {
      return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    };
    const auto mask = [](__m128i v, char ch) {
      return static_cast<uint32_t>(
          _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(ch))));
    };
    const __m128i v = load(h);
    const __m128i i = _mm_cmpeq_epi8(v, _mm_set1_epi8('i'));
    const __m128i m = _mm_cmpeq_epi8(load(h + 1), _mm_set1_epi8('m'));
    const __m128i p = _mm_cmpeq_epi8(load(h + 2), _mm_set1_epi8('p'));
    const unsigned shift = 16 * half;
    c.line_feeds |= mask(v, '\n') << shift;
    c.carriage_returns |= mask(v, '\r') << shift;
    c.end_of_file |= mask(v, 0x1a) << shift;
    c.markers |= static_cast<uint32_t>(
                     _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(i, m), p)))
                 << shift;
  }
  return c;
}
#else
Classes classify_scalar(const unsigned char *at) {
  Classes c{};
  for (unsigned i = 0; i < 32; ++i) {
    const uint32_t bit = uint32_t{1} << i;
    c.line_feeds |= at[i] == '\n' ? bit : 0;
    c.carriage_returns |= at[i] == '\r' ? bit : 0;
    c.end_of_file |= at[i] == 0x1a ? bit : 0;
    c.markers |= at[i] == 'i' && at[i + 1] == 'm' && at[i + 2] == 'p' ? bit : 0;
  }
  return c;
}
#endif

bool write_all(const unsigned char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool put(const unsigned char *data, size_t size) {
  if (output_used + size > capacity) {
    if (!write_all(output, output_used))
      return false;
    output_used = 0;
  }
  std::memcpy(output + output_used, data, size);
  output_used += size;
  return true;
}

// Classifies `size` bytes of the input buffer; returns how many come before
// the first Ctrl-Z (all of them when there is none).
template <Classes (*classify)(const unsigned char *)>
size_t classify_read(size_t size, Counts &counts) {
  std::memset(input + size, 0, 32 + 2);
  for (size_t at = 0; at < size; at += 32) {
    Classes c = classify(input + at);
    if (size - at < 32) {
      const uint32_t inside = (uint32_t{1} << (size - at)) - 1;
      c.line_feeds &= inside;
      c.carriage_returns &= inside;
      c.end_of_file &= inside;
      c.markers &= inside;
    }
    if (c.end_of_file != 0) {
      const uint32_t before = (uint32_t{1} << __builtin_ctz(c.end_of_file)) - 1;
      counts.line_feeds += __builtin_popcount(c.line_feeds & before);
      counts.carriage_returns +=
          __builtin_popcount(c.carriage_returns & before);
      counts.markers += __builtin_popcount(c.markers & before);
      return at + __builtin_ctz(c.end_of_file);
    }
    counts.line_feeds += __builtin_popcount(c.line_feeds);
    counts.carriage_returns += __builtin_popcount(c.carriage_returns);
    counts.markers += __builtin_popcount(c.markers);
  }
  return size;
}

template <Classes (*classify)(const unsigned char *)> int run() {
  Counts counts;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, input, capacity);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0) {
      std::perror("floor_probe: read");
      return 1;
    }
    if (n == 0)
      break;
    const size_t size = static_cast<size_t>(n);
    const size_t kept = classify_read<classify>(size, counts);
    if (!put(input, kept)) {
      std::perror("floor_probe: write");
      return 1;
    }
    if (kept < size)
      break;
  }
  if (!write_all(output, output_used)) {
    std::perror("floor_probe: write");
    return 1;
  }
  // The counts are the result of the classifying, so that it is not
  // optimised away; they go to standard error when asked for.
  if (std::getenv("FLOOR_PROBE_COUNTS") != nullptr)
    std::fprintf(stderr, "%llu LF, %llu CR, %llu markers\n",
                 static_cast<unsigned long long>(counts.line_feeds),
                 static_cast<unsigned long long>(counts.carriage_returns),
                 static_cast<unsigned long long>(counts.markers));
  return 0;
}

} // namespace

int main() {
#if defined(__x86_64__)
  if (__builtin_cpu_supports("avx2"))
    return run<classify_avx2>();
  return run<classify_sse2>();
#else
  return run<classify_scalar>();
#endif
}
