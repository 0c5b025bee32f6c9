#include "line_scanner.h"

#include "bytes.h"
#include "module_directory.h"

namespace {

const unsigned char *as_bytes(const char *text) {
  return reinterpret_cast<const unsigned char *>(text);
}

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// After `matched` bytes of `text` matched and then `c` came, the length of
// the longest prefix of `text` that ends here. Only needed when a match
// breaks off, so a plain search over the few candidates serves.
uint8_t matched_after_mismatch(const unsigned char *text, uint8_t matched,
                               unsigned char c) {
  for (uint8_t keep = matched; keep > 0; --keep) {
    // Does text[0, keep) equal the last keep bytes of text[0, matched) + c?
    const uint8_t shift = static_cast<uint8_t>(matched + 1 - keep);
    if (text[keep - 1] != c)
      continue;
    bool same = true;
    for (uint8_t i = 0; i + 1 < keep && same; ++i)
      same = text[i] == text[shift + i];
    if (same)
      return keep;
  }
  return 0;
}

} // namespace

// Does [p, end) begin with the pattern? Names are short: a plain loop
// beats a library call here.
bool LineScanner::starts_with(const unsigned char *p, const unsigned char *end,
                              const Pattern &pattern) {
  if (static_cast<size_t>(end - p) < pattern.length)
    return false;
  for (uint8_t k = 0; k < pattern.length; ++k)
    if (p[k] != pattern.text[k])
      return false;
  return true;
}

// Records the first two letters of a name for the vectorised search,
// which is given up (name_start_count_ = -1) if some name is shorter.
void LineScanner::add_name_start(const Pattern &name) {
  if (name_start_count_ < 0)
    return;
  if (name.length < 2) {
    name_start_count_ = -1;
    return;
  }
  for (int k = 0; k < name_start_count_; ++k)
    if (name_starts_[k][0] == name.text[0] &&
        name_starts_[k][1] == name.text[1])
      return;
  name_starts_[name_start_count_][0] = name.text[0];
  name_starts_[name_start_count_][1] = name.text[1];
#if defined(__SSE2__)
  first_letters_[name_start_count_] =
      _mm_set1_epi8(static_cast<char>(name.text[0]));
  second_letters_[name_start_count_] =
      _mm_set1_epi8(static_cast<char>(name.text[1]));
#endif
  ++name_start_count_;
}

LineScanner::LineScanner()
    : marker_{as_bytes("imp"), 3}, names_{}, count_{module_count},
      modules_by_first_byte_{}, name_starts_{}, name_start_count_{0},
#if defined(__SSE2__)
      first_letters_{}, second_letters_{},
#endif
      marker_ref_{}, refs_{} {
  if (count_ > max_modules)
    count_ = max_modules;
  for (int i = 0; i < count_; ++i) {
    names_[i] = {as_bytes(module_table[i].name),
                 static_cast<uint8_t>(bytes::length(module_table[i].name))};
    if (names_[i].length == 0)
      continue;
    const unsigned char letter = names_[i].text[0];
    add_name_start(names_[i]);
    modules_by_first_byte_[letter] |= static_cast<uint16_t>(1u << i);
  }
}

void LineScanner::reset() {
  marker_ref_ = {};
  for (int i = 0; i < count_; ++i)
    refs_[i] = {};
}

// Advances a search for `pattern` over [at, end). Returns true, with `at`
// just past it, once the whole pattern has been seen; otherwise consumes the
// range and remembers how much of the pattern its last bytes began.
bool LineScanner::find(const Pattern &pattern, Reference &ref,
                       const unsigned char *&at, const unsigned char *end) {
  while (ref.matched > 0 && at < end) {
    const unsigned char c = *at++;
    if (c == pattern.text[ref.matched])
      ++ref.matched;
    else
      ref.matched = matched_after_mismatch(pattern.text, ref.matched, c);
    if (ref.matched == pattern.length)
      return true;
  }
  while (at < end) {
    const unsigned char *first = bytes::find(at, end, pattern.text[0]);
    if (first == nullptr) {
      at = end;
      return false;
    }
    const size_t room = static_cast<size_t>(end - first);
    const size_t n = room < pattern.length ? room : pattern.length;
    if (__builtin_memcmp(first, pattern.text, n) == 0) {
      at = first + n;
      if (n == pattern.length)
        return true;
      ref.matched = static_cast<uint8_t>(n);
      return false;
    }
    at = first + 1;
  }
  return false;
}

// Reads what follows a name: one character of any kind, then blanks, an
// optional sign and decimal digits, kept modulo 2^16.
void LineScanner::read_number(Reference &ref, const unsigned char *&at,
                              const unsigned char *end) {
  while (at < end && ref.phase != Phase::done) {
    const unsigned char c = *at;
    switch (ref.phase) {
    case Phase::skip_one:
      ref.phase = Phase::blanks;
      break;
    case Phase::blanks:
      if (c == '+' || c == '-') {
        ref.negative = c == '-';
        ref.phase = Phase::digits;
      } else if (is_digit(c)) {
        ref.value = static_cast<uint16_t>(c - '0');
        ref.phase = Phase::digits;
      } else if (c != ' ' && c != '\t') {
        ref.phase = Phase::done;
      }
      break;
    case Phase::digits:
      if (is_digit(c))
        ref.value = static_cast<uint16_t>(ref.value * 10u + (c - '0'));
      else
        ref.phase = Phase::done;
      break;
    case Phase::searching:
    case Phase::done:
      break;
    }
    ++at;
  }
}

void LineScanner::scan(const Pattern &pattern, Reference &ref,
                       const unsigned char *begin, const unsigned char *end) {
  if (ref.phase == Phase::searching) {
    if (!find(pattern, ref, begin, end))
      return;
    ref.phase = Phase::skip_one;
  }
  read_number(ref, begin, end);
}

int16_t LineScanner::ordinal_of(const Reference &ref) {
  if (ref.phase == Phase::searching || ref.phase == Phase::skip_one)
    return 0;
  const uint16_t value =
      ref.negative ? static_cast<uint16_t>(0u - ref.value) : ref.value;
  return static_cast<int16_t>(value);
}

Annotation LineScanner::annotation_for(int module) const {
  const int16_t ordinal = ordinal_of(refs_[module]);
  if (ordinal == 0)
    return {false, nullptr};
  return {true, find_ordinal_name(static_cast<int16_t>(module), ordinal)};
}

void LineScanner::feed(const unsigned char *begin, const unsigned char *end) {
  if (marker_ref_.phase == Phase::searching) {
    const unsigned char *at = begin;
    if (find(marker_, marker_ref_, at, end))
      marker_ref_.phase = Phase::done;
  }
  for (int i = 0; i < count_; ++i)
    if (refs_[i].phase != Phase::done)
      scan(names_[i], refs_[i], begin, end);
}

Annotation LineScanner::finish() const {
  if (marker_ref_.phase != Phase::done)
    return {false, nullptr};
  for (int i = 0; i < count_; ++i) {
    const Annotation annotation = annotation_for(i);
    if (annotation.present)
      return annotation;
  }
  return {false, nullptr};
}

// Calls `visit` for each position in [begin, end) where some module's
// name could begin, in order, until it returns false. SSE2 tests sixteen
// positions at a time against the first two letters of every name and
// never reads outside the line; elsewhere a table of first bytes serves.
template <typename Visit>
void LineScanner::for_each_name_start(const unsigned char *begin,
                                      const unsigned char *end,
                                      Visit visit) const {
  const unsigned char *p = begin;
#if defined(__SSE2__)
  if (end - begin >= 16 && name_start_count_ > 0) {
    const auto starts = [this](__m128i bytes, __m128i next) {
      __m128i found = _mm_setzero_si128();
      for (int k = 0; k < name_start_count_; ++k)
        found = _mm_or_si128(
            found, _mm_and_si128(_mm_cmpeq_epi8(bytes, first_letters_[k]),
                                 _mm_cmpeq_epi8(next, second_letters_[k])));
      return static_cast<unsigned>(_mm_movemask_epi8(found));
    };
    for (; end - p > 16; p += 16) {
      const __m128i bytes =
          _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
      const __m128i next =
          _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 1));
      for (unsigned bits = starts(bytes, next); bits != 0; bits &= bits - 1)
        if (!visit(p + __builtin_ctz(bits)))
          return;
    }
    // The last sixteen bytes of the line, less those already seen. No name
    // of two letters or more begins at the very last byte.
    const __m128i last =
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(end - 16));
    const auto seen = static_cast<int>(16 - (end - p));
    for (unsigned bits = starts(last, _mm_srli_si128(last, 1)) >> seen;
         bits != 0; bits &= bits - 1)
      if (!visit(p + __builtin_ctz(bits)))
        return;
    return;
  }
#endif
  for (; p < end; ++p)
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

// One pass over the line finds the first occurrence of every module's
// name; then the modules are tried in directory order.
Annotation LineScanner::scan_marked_line(const unsigned char *begin,
                                         const unsigned char *end) {
  const unsigned char *first[max_modules] = {};
  unsigned unseen = (1u << count_) - 1;
  for_each_name_start(begin, end, [&](const unsigned char *q) {
    for (unsigned modules = modules_by_first_byte_[*q] & unseen; modules != 0;
         modules &= modules - 1) {
      const int i = __builtin_ctz(modules);
      if (starts_with(q, end, names_[i])) {
        first[i] = q;
        unseen &= ~(1u << i);
      }
    }
    return unseen != 0;
  });
  for (int i = 0; i < count_; ++i) {
    if (first[i] == nullptr)
      continue;
    Reference &ref = refs_[i];
    ref = {};
    ref.phase = Phase::skip_one;
    const unsigned char *number = first[i] + names_[i].length;
    read_number(ref, number, end);
    const Annotation annotation = annotation_for(i);
    if (annotation.present)
      return annotation;
  }
  return {false, nullptr};
}
