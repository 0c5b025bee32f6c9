// The annotation rule for one line: find the marker "imp", then, module by
// module in directory order, the first occurrence of the module's name, skip
// it and one more character, and read a signed decimal ordinal there. The
// first module with a non-zero ordinal decides the line's annotation.
//
// A line can be handed over in any number of pieces: everything the rule
// needs (a partial match of the marker or of a name, the number being read)
// is carried from one piece to the next, so a line of any length is judged
// exactly as if it had been held whole.
#pragma once

#include <stddef.h>
#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// What a line gets appended: nothing, or " (name)", or " (Unknown)" when
// `name` is null.
struct Annotation {
  bool present;
  const char *name;
};

class LineScanner {
public:
  LineScanner();

  // Starts a new line.
  void reset();
  // Adds the next piece of the current line (no line end in it).
  void feed(const unsigned char *begin, const unsigned char *end);
  // The annotation for the line fed since the last reset.
  Annotation finish() const;

  // The annotation for a whole line at once. Same result as reset, feed and
  // finish, but stops at the first module that decides the line. A line
  // fed afterwards needs a reset first.
  Annotation scan_line(const unsigned char *begin, const unsigned char *end);
  // The same for a line the caller has seen the marker in.
  Annotation scan_marked_line(const unsigned char *begin,
                              const unsigned char *end);

  static constexpr int max_modules = 16;

private:
  enum class Phase : uint8_t { searching, skip_one, blanks, digits, done };

  struct Reference {
    Phase phase;
    uint8_t matched; // bytes of the name matched so far while searching
    bool negative;
    uint16_t value; // digits so far, modulo 2^16
  };

  struct Pattern {
    const unsigned char *text;
    uint8_t length;
    uint64_t word; // the first eight bytes, zero-padded
    uint64_t mask; // 0xff in each byte of `word` that belongs to the text
  };

  static Pattern pattern_of(const char *text);
  void add_name_start(const Pattern &name);
  static bool starts_with(const unsigned char *p, const unsigned char *end,
                          const Pattern &pattern);
  static int16_t ordinal_after(const unsigned char *at,
                               const unsigned char *end);
  uint64_t name_starts_in_64(const unsigned char *p,
                             const unsigned char *end) const;
  static void scan(const Pattern &pattern, Reference &ref,
                   const unsigned char *begin, const unsigned char *end);
  static bool find(const Pattern &pattern, Reference &ref,
                   const unsigned char *&at, const unsigned char *end);
  static void read_number(Reference &ref, const unsigned char *&at,
                          const unsigned char *end);
  template <typename Visit>
  void for_each_name_start(const unsigned char *begin, const unsigned char *end,
                           Visit visit) const;
  static int16_t ordinal_of(const Reference &ref);
  static Annotation annotation_for(int module, int16_t ordinal);

  Pattern marker_;
  Pattern names_[max_modules];
  int count_;
  // For each byte value, the modules whose name begins with it.
  uint16_t modules_by_first_byte_[256];
  // The distinct pairs of first two letters of the names.
  unsigned char name_starts_[max_modules][2];
  int name_start_count_;
#if defined(__SSE2__)
  // The same pairs, each letter in every byte of a word.
  __m128i first_letters_[max_modules];
  __m128i second_letters_[max_modules];
#endif
  Reference marker_ref_;
  Reference refs_[max_modules];
};
