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

// A pattern with its first eight bytes also as one word (and a mask of
// those that count), for comparing it in a single step.
LineScanner::Pattern LineScanner::pattern_of(const char *text) {
  Pattern pattern{as_bytes(text), static_cast<uint8_t>(bytes::length(text)), 0,
                  0};
  unsigned char word[8] = {};
  unsigned char mask[8] = {};
  for (size_t k = 0; k < pattern.length && k < 8; ++k) {
    word[k] = pattern.text[k];
    mask[k] = 0xff;
  }
  __builtin_memcpy(&pattern.word, word, 8);
  __builtin_memcpy(&pattern.mask, mask, 8);
  return pattern;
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
    : marker_{pattern_of("imp")}, names_{}, count_{module_count},
      modules_by_first_byte_{}, name_starts_{}, name_start_count_{0},
#if defined(__SSE2__)
      first_letters_{}, second_letters_{},
#endif
      marker_ref_{}, refs_{} {
  if (count_ > max_modules)
    count_ = max_modules;
  for (int i = 0; i < count_; ++i) {
    names_[i] = pattern_of(module_table[i].name);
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

Annotation LineScanner::annotation_for(int module, int16_t ordinal) {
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
    const Annotation annotation = annotation_for(i, ordinal_of(refs_[i]));
    if (annotation.present)
      return annotation;
  }
  return {false, nullptr};
}
