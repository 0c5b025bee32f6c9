// The search of a line held whole: one pass finds where every module's
// name first occurs, then the modules are tried in directory order. It
// gives the same answers as feeding the line in pieces, faster.
#include "line_scanner.h"

#include "module_directory.h"

namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

} // namespace

// Does [p, end) begin with the pattern? With eight bytes to spare, one
// masked word compare decides it.
bool LineScanner::starts_with(const unsigned char *p, const unsigned char *end,
                              const Pattern &pattern) {
  const auto room = static_cast<size_t>(end - p);
  if (room >= 8 && pattern.length <= 8) {
    uint64_t word;
    __builtin_memcpy(&word, p, 8);
    return ((word ^ pattern.word) & pattern.mask) == 0;
  }
  if (room < pattern.length)
    return false;
  for (uint8_t k = 0; k < pattern.length; ++k)
    if (p[k] != pattern.text[k])
      return false;
  return true;
}

// The ordinal after a name that ends at `at`: one character of any kind is
// skipped, then blanks, an optional sign and decimal digits are read, kept
// modulo 2^16 and read as signed. No digits give 0.
int16_t LineScanner::ordinal_after(const unsigned char *at,
                                   const unsigned char *end) {
  if (at >= end)
    return 0;
  ++at;
  while (at < end && (*at == ' ' || *at == '\t'))
    ++at;
  bool negative = false;
  if (at < end && (*at == '+' || *at == '-'))
    negative = *at++ == '-';
  uint16_t value = 0;
  for (; at < end && is_digit(*at); ++at)
    value = static_cast<uint16_t>(value * 10u + (*at - '0'));
  if (negative)
    value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

#if defined(__SSE2__)
// Bits for the positions [p, p + 64) of a line ending at `end`, at least 16
// bytes long, where the first two letters of some name stand. Reads
// nothing outside the line: the last sixteen bytes are read as one word,
// less the positions already seen.
uint64_t LineScanner::name_starts_in_64(const unsigned char *p,
                                        const unsigned char *end) const {
  uint64_t starts = 0;
  for (ptrdiff_t step = 0; step < 4; ++step) {
    const unsigned char *at = p + 16 * step;
    if (at >= end)
      break;
    __m128i bytes;
    __m128i next;
    int unseen_low = 0; // leading positions of the word already seen
    if (end - at > 16) {
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
      next = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at + 1));
    } else {
      // No name of two letters or more begins at the very last byte.
      bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(end - 16));
      next = _mm_srli_si128(bytes, 1);
      unseen_low = static_cast<int>(16 - (end - at));
    }
    __m128i found = _mm_setzero_si128();
    for (int k = 0; k < name_start_count_; ++k)
      found = _mm_or_si128(
          found, _mm_and_si128(_mm_cmpeq_epi8(bytes, first_letters_[k]),
                               _mm_cmpeq_epi8(next, second_letters_[k])));
    const auto bits =
        static_cast<unsigned>(_mm_movemask_epi8(found)) >> unseen_low;
    starts |= static_cast<uint64_t>(bits) << static_cast<int>(16 * step);
  }
  return starts;
}
#endif

// Calls `visit` for each position in [begin, end) where some module's
// name could begin, in order, until it returns false. SSE2 tests the
// positions sixty-four at a time against the first two letters of every
// name; elsewhere a table of first bytes serves.
template <typename Visit>
void LineScanner::for_each_name_start(const unsigned char *begin,
                                      const unsigned char *end,
                                      Visit visit) const {
#if defined(__SSE2__)
  if (end - begin >= 16 && name_start_count_ > 0) {
    for (const unsigned char *p = begin; p < end; p += 64)
      for (uint64_t bits = name_starts_in_64(p, end); bits != 0;
           bits &= bits - 1)
        if (!visit(p + __builtin_ctzll(bits)))
          return;
    return;
  }
#endif
  for (const unsigned char *p = begin; p < end; ++p)
    if (modules_by_first_byte_[*p] != 0 && !visit(p))
      return;
}

Annotation LineScanner::scan_line(const unsigned char *begin,
                                  const unsigned char *end) {
  Reference marker{};
  const unsigned char *at = begin;
  if (!find(marker_, marker, at, end))
    return {false, nullptr};
  return scan_marked_line(begin, end);
}

Annotation LineScanner::scan_marked_line(const unsigned char *begin,
                                         const unsigned char *end) {
  // Where each module's name first occurs, from the start of the line;
  // valid for the modules no longer in `unseen`.
  uint32_t first[max_modules] = {};
  const unsigned all = (1u << count_) - 1;
  unsigned unseen = all;
  for_each_name_start(begin, end, [&](const unsigned char *q) {
    for (unsigned modules = modules_by_first_byte_[*q] & unseen; modules != 0;
         modules &= modules - 1) {
      const int i = __builtin_ctz(modules);
      if (starts_with(q, end, names_[i])) {
        first[i] = static_cast<uint32_t>(q - begin);
        unseen &= ~(1u << i);
      }
    }
    return unseen != 0;
  });
  for (unsigned found = all & ~unseen; found != 0; found &= found - 1) {
    const int i = __builtin_ctz(found);
    const Annotation annotation = annotation_for(
        i, ordinal_after(begin + first[i] + names_[i].length, end));
    if (annotation.present)
      return annotation;
  }
  return {false, nullptr};
}
