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
[[gnu::target("avx2"), gnu::always_inline]] inline Classes
classify_avx2(const unsigned char *at) {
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

[[gnu::always_inline]] inline Classes classify_sse2(const unsigned char *at) {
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
[[gnu::always_inline]] inline Classes classify_scalar(const unsigned char *at) {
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

// Adds the classes of the block at `at` to the counts, leaving out what
// lies past `size` or past a Ctrl-Z. Returns false at a Ctrl-Z, with `kept`
// the number of bytes before it.
[[gnu::always_inline]] inline bool tally(Classes c, size_t at, size_t size,
                                         Counts &counts, size_t &kept) {
  uint32_t inside = ~uint32_t{0};
  if (size - at < 32)
    inside = (uint32_t{1} << (size - at)) - 1;
  const uint32_t end_of_file = c.end_of_file & inside;
  if (end_of_file != 0)
    inside = (uint32_t{1} << __builtin_ctz(end_of_file)) - 1;
  counts.line_feeds +=
      static_cast<unsigned>(__builtin_popcount(c.line_feeds & inside));
  counts.carriage_returns +=
      static_cast<unsigned>(__builtin_popcount(c.carriage_returns & inside));
  counts.markers +=
      static_cast<unsigned>(__builtin_popcount(c.markers & inside));
  if (end_of_file == 0)
    return true;
  kept = at + static_cast<unsigned>(__builtin_ctz(end_of_file));
  return false;
}

// Each classifies `size` bytes of the input buffer, the bytes after them
// zero, and returns how many come before the first Ctrl-Z (all of them when
// there is none); one loop per instruction set, so that the block test is
// inlined in it.
#if defined(__x86_64__)
[[gnu::target("avx2,popcnt")]] size_t classify_read_avx2(size_t size,
                                                         Counts &counts) {
  size_t kept = size;
  for (size_t at = 0; at < size; at += 32)
    if (!tally(classify_avx2(input + at), at, size, counts, kept))
      break;
  return kept;
}

size_t classify_read_sse2(size_t size, Counts &counts) {
  size_t kept = size;
  for (size_t at = 0; at < size; at += 32)
    if (!tally(classify_sse2(input + at), at, size, counts, kept))
      break;
  return kept;
}
#else
size_t classify_read_scalar(size_t size, Counts &counts) {
  size_t kept = size;
  for (size_t at = 0; at < size; at += 32)
    if (!tally(classify_scalar(input + at), at, size, counts, kept))
      break;
  return kept;
}
#endif

int run(size_t (*classify_read)(size_t, Counts &)) {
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
    std::memset(input + size, 0, 32 + 2);
    const size_t kept = classify_read(size, counts);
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
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt"))
    return run(classify_read_avx2);
  return run(classify_read_sse2);
#else
  return run(classify_read_scalar);
#endif
}
