// RTTEST.COM, a helper of the DOSBox test: checks the DOS layer's memory
// routines and libgcc helper against plain loops, over many lengths,
// alignments and overlaps, on the real target, and that data two sources
// share is one object at run time. Exit status 0 when all agree;
// otherwise the first check that failed is named on standard output.
#include "../../src/dos/dos_calls.h"
#include "../../src/dos/runtime.h"
#include "../../src/dos/start.h"
#include "shared_data.h"

namespace {

// Called through these, the routines cannot be replaced by the compiler's
// own expansion of a call it knows.
void *(*volatile const memcpy_tested)(void *, const void *, size_t) = memcpy;
void *(*volatile const memmove_tested)(void *, const void *, size_t) = memmove;
void *(*volatile const memset_tested)(void *, int, size_t) = memset;
int (*volatile const memcmp_tested)(const void *, const void *,
                                    size_t) = memcmp;
size_t (*volatile const strlen_tested)(const char *) = strlen;
int (*volatile const ctz_tested)(uint64_t) = __ctzdi2;

// The plain loops go through volatile accesses, so that the compiler does
// not turn them into calls of the routines under test.
unsigned char load(const unsigned char *p, size_t i) {
  return static_cast<const volatile unsigned char *>(p)[i];
}
void store(unsigned char *p, size_t i, unsigned char c) {
  static_cast<volatile unsigned char *>(p)[i] = c;
}

constexpr size_t area = 96;
unsigned char source[area];
unsigned char target[area];
unsigned char expected[area];

uint32_t random_state = 1;
unsigned char random_byte() {
  random_state = random_state * 1103515245u + 12345u;
  return static_cast<unsigned char>(random_state >> 16);
}

void fill_randomly(unsigned char *p) {
  for (size_t i = 0; i < area; ++i)
    store(p, i, random_byte());
}

void copy_area(unsigned char *to, const unsigned char *from) {
  for (size_t i = 0; i < area; ++i)
    store(to, i, load(from, i));
}

bool same_area(const unsigned char *a, const unsigned char *b) {
  for (size_t i = 0; i < area; ++i)
    if (load(a, i) != load(b, i))
      return false;
  return true;
}

bool memcpy_agrees() {
  for (size_t to = 0; to < 8; ++to)
    for (size_t from = 0; from < 8; ++from)
      for (size_t n = 0; to + n <= area && from + n <= area; n += 3) {
        fill_randomly(source);
        fill_randomly(target);
        copy_area(expected, target);
        for (size_t i = 0; i < n; ++i)
          store(expected, to + i, load(source, from + i));
        if (memcpy_tested(target + to, source + from, n) != target + to ||
            !same_area(target, expected))
          return false;
      }
  return true;
}

// Overlapping both ways within one buffer.
bool memmove_agrees() {
  for (size_t to = 0; to < 24; ++to)
    for (size_t from = 0; from < 24; ++from)
      for (size_t n = 0; n <= 40; ++n) {
        fill_randomly(target);
        copy_area(expected, target);
        for (size_t i = 0; i < n; ++i)
          store(source, i, load(target, from + i));
        for (size_t i = 0; i < n; ++i)
          store(expected, to + i, load(source, i));
        if (memmove_tested(target + to, target + from, n) != target + to ||
            !same_area(target, expected))
          return false;
      }
  return true;
}

bool memset_agrees() {
  for (size_t to = 0; to < 8; ++to)
    for (size_t n = 0; to + n <= area; n += 5) {
      const unsigned char c = random_byte();
      fill_randomly(target);
      copy_area(expected, target);
      for (size_t i = 0; i < n; ++i)
        store(expected, to + i, c);
      // Only the low byte of the value counts.
      if (memset_tested(target + to, c | 0x7f00, n) != target + to ||
          !same_area(target, expected))
        return false;
    }
  return true;
}

int sign(int value) { return (value > 0) - (value < 0); }

// Equal ranges, and ranges that first differ at `k` in either order, with
// bytes above 0x7f, which compare as unsigned.
bool memcmp_agrees() {
  for (size_t n = 0; n <= 40; ++n)
    for (size_t k = 0; k <= n; ++k) {
      fill_randomly(source);
      copy_area(target, source);
      int expected_sign = 0;
      if (k < n) {
        store(source, k, static_cast<unsigned char>(0x80 | random_byte()));
        store(target, k, static_cast<unsigned char>(0x7f & random_byte()));
        expected_sign = 1;
      }
      if (sign(memcmp_tested(source, target, n)) != expected_sign ||
          sign(memcmp_tested(target, source, n)) != -expected_sign)
        return false;
    }
  return true;
}

bool strlen_agrees() {
  for (size_t begin = 0; begin < 8; ++begin)
    for (size_t length = 0; begin + length < area; ++length) {
      for (size_t i = 0; i < area; ++i)
        store(source, i, static_cast<unsigned char>(random_byte() | 1));
      store(source, begin + length, 0);
      if (strlen_tested(reinterpret_cast<const char *>(source + begin)) !=
          length)
        return false;
    }
  return true;
}

bool ctz_agrees() {
  for (int k = 0; k < 64; ++k) {
    const uint64_t above = k < 63 ? uint64_t{random_byte()} << (k + 1) : 0;
    if (ctz_tested((uint64_t{1} << k) | above) != k)
      return false;
  }
  return true;
}

// This source's copy of shared_data is the one the link keeps, as it comes
// first; the other source's references must reach it too, not an address
// left unresolved.
bool shared_data_agrees() {
  const unsigned char *elsewhere = shared_data_seen_elsewhere();
  return elsewhere == shared_data && load(elsewhere, 3) == 4;
}

struct Check {
  const char *name;
  bool (*agrees)();
};

constexpr Check checks[] = {
    {"memcpy", memcpy_agrees},           {"memmove", memmove_agrees},
    {"memset", memset_agrees},           {"memcmp", memcmp_agrees},
    {"strlen", strlen_agrees},           {"__ctzdi2", ctz_agrees},
    {"shared data", shared_data_agrees},
};

void put(const char *text) {
  size_t n = 0;
  while (text[n] != '\0')
    ++n;
  dos::write(dos::standard_output, text, static_cast<uint16_t>(n));
}

} // namespace

extern "C" int dos_main() {
  for (const Check &check : checks) {
    if (!check.agrees()) {
      put("runtime test: ");
      put(check.name);
      put(" fails its check\r\n");
      return 1;
    }
  }
  return 0;
}
