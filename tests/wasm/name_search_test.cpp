// The name search as the page's module runs it, with the SIMD128 finder,
// compiled for wasm32 like the module and run in Node (run_unit.mjs): the
// first place of every name must be where a plain byte-by-byte search
// finds it, over lists of names that take each form of the finder: the
// directory's, which suits the pair filter; with SHELL and COMMDLG, names
// that share a first byte and not their second, and a name that begins
// another; names whose first bytes share a nibble sum and that begin with
// one byte and two second bytes; a name of one byte, which only the
// lookup of first bytes by nibble finds; first bytes of more than eight
// high nibbles, which only the compares find. The lines: each name at
// each offset in near misses and in plain text, cut short by the line's
// end; lines crowded with near misses; random lines made of pieces of
// names; long lines. Each line is searched whole and short of its end,
// with and without room to load past it, and with names after it that
// must not count. Freestanding, as the module: no C++ library.
#include "../../src/buffer_slack.h"
#include "../../src/name_search.h"
#include "unit_test.h"

#include <stddef.h>
#include <stdint.h>

namespace {

using name_index::max_modules;
using name_index::NameList;

constexpr NameList with_names(NameList list, const char *first,
                              const char *second) {
  list.names[list.count++] = first;
  list.names[list.count++] = second;
  return list;
}

constexpr NameList longer_list =
    with_names(name_index::directory_name_list, "SHELL", "COMMDLG");

// A and P have the same nibble sum; AP and AX begin with one byte.
constexpr NameList rows_list = {{"APPLE", "AXE", "PEAR", "PI", "QUIT"}, 5};

constexpr NameList one_byte_list =
    with_names(name_index::directory_name_list, "X", "XMS");

// First bytes of ten high nibbles, two names sharing one, and a name of
// one byte.
constexpr NameList nibbles_list = {{"0AB", "@CD", "PEF", "pGH", "`IJ", "\x80KL",
                                    "\x90MN", "\xa0OP", "\xb0QR", "\xb0QRS",
                                    "\xc0"},
                                   11};

constexpr const auto &directory_index = name_index::search_index;
constexpr const auto &longer_index = name_index::index_of<longer_list>;
constexpr const auto &rows_index = name_index::index_of<rows_list>;
constexpr const auto &one_byte_index = name_index::index_of<one_byte_list>;
constexpr const auto &nibbles_index = name_index::index_of<nibbles_list>;

static_assert(directory_index.pairs,
              "the directory's names suit the pair filter");
static_assert(!one_byte_index.pairs &&
                  name_finder_wasm::tables<one_byte_index>.nibbles_exact,
              "a name of one byte is found by the lookup of first bytes");
static_assert(!nibbles_index.pairs &&
                  !name_finder_wasm::tables<nibbles_index>.nibbles_exact,
              "first bytes of ten high nibbles are found by the compares");
static_assert(
    name_search::FinderFor<directory_index, Isa::scalar>::type::width == 32,
    "the plain path of this build has the SIMD128 finder");

size_t length_of(const char *text) {
  size_t n = 0;
  while (text[n] != '\0')
    ++n;
  return n;
}

// The plain search: the first place in [0, stop) at which `name` stands
// whole within [0, length), or -1.
long plain_first_place(const unsigned char *line, size_t stop, size_t length,
                       const char *name) {
  const size_t name_length = length_of(name);
  for (size_t at = 0; at < stop && at + name_length <= length; ++at) {
    size_t k = 0;
    while (k < name_length &&
           line[at + k] == static_cast<unsigned char>(name[k]))
      ++k;
    if (k == name_length)
      return static_cast<long>(at);
  }
  return -1;
}

// Room for the longest line, the bytes after it and a shift of its start.
constexpr size_t longest_line = 9000;
unsigned char buffer[longest_line + word_slack + 16];

int failures = 0;
long searches = 0;

// The line `line` of `length` bytes, searched short of its end by
// `short_of` bytes, at `shift` bytes into the buffer, followed by the
// bytes `after`, which are loaded or not: every module's first place
// must be the plain search's.
template <const auto &index, const NameList &list>
bool check_line(const char *what, const unsigned char *line, size_t length,
                size_t short_of, bool may_read_past, size_t shift,
                const char *after) {
  unsigned char *begin = buffer + shift;
  __builtin_memcpy(begin, line, length);
  const size_t after_length = length_of(after);
  for (size_t k = 0; k < word_slack; ++k)
    begin[length + k] = static_cast<unsigned char>(after[k % after_length]);
  const unsigned char *end = begin + length;
  const unsigned char *stop = end - short_of;
  const unsigned char *loadable = may_read_past ? end + word_slack : end;
  name_search::Occurrences found{name_search::all_modules<index>(), 0, {}};
  name_search::find_names<index, Isa::scalar>(found, begin, stop, end,
                                              loadable);
  ++searches;
  bool all_right = true;
  for (int m = 0; m < list.count; ++m) {
    const long expected =
        plain_first_place(begin, length - short_of, length, list.names[m]);
    const long place =
        (found.found >> m & 1) != 0 ? found.at[m] - begin : long{-1};
    if (place != expected) {
      test_fail(what, line, length, list.names[m],
                static_cast<double>(expected), static_cast<double>(place));
      ++failures;
      all_right = false;
    }
  }
  return all_right;
}

// The line every way it can be searched: whole and short of its end by
// what a long line's piece holds back, with and without room to load
// past it, at two alignments.
template <const auto &index, const NameList &list>
bool check_every_way(const char *what, const unsigned char *line, size_t length,
                     const char *after) {
  constexpr size_t held_back = name_index::word_size - 1;
  const size_t short_ofs[] = {0, held_back};
  const bool may_read_pasts[] = {true, false};
  const size_t shifts[] = {0, 13};
  for (size_t short_of : short_ofs) {
    if (short_of > length)
      continue;
    for (bool may_read_past : may_read_pasts)
      for (size_t shift : shifts)
        if (!check_line<index, list>(what, line, length, short_of,
                                     may_read_past, shift, after))
          return false;
  }
  return true;
}

// A line built in place.
struct Line {
  unsigned char bytes[longest_line];
  size_t length = 0;

  // The first `count` bytes of `text`, or all of it if it is shorter.
  void add(const char *text, size_t count) {
    for (size_t k = 0; k < count && text[k] != '\0' && length < longest_line;
         ++k)
      bytes[length++] = static_cast<unsigned char>(text[k]);
  }
  void add(const char *text) { add(text, length_of(text)); }
};

Line line;

// Each name at each offset around the finder's steps (0 to 71), in plain
// text and in near misses, whole and cut short by the line's end, with a
// few bytes after it or none; names after the line must not count.
template <const auto &index, const NameList &list>
void every_name_at_every_offset() {
  const char *const fillers[] = {"x", "SHESYCOMDLGDKERNKEYBWINWIFE",
                                 "\x80\xb0Q0A@CpG", "APPLAXPEAPQUISYSHEXM"};
  for (const char *filler : fillers)
    for (int m = 0; m < list.count; ++m) {
      const char *name = list.names[m];
      const size_t name_length = length_of(name);
      for (size_t offset = 0; offset < 72; ++offset)
        for (size_t cut = 0; cut < 2; ++cut) {
          line.length = 0;
          while (line.length < offset)
            line.add(filler, offset - line.length);
          line.add(name, name_length - cut);
          line.add(filler, offset % 3);
          if (!check_every_way<index, list>("every name at every offset",
                                            line.bytes, line.length,
                                            "SHELL COMMDLG SYSTEM \xb0QRS"))
            return;
        }
    }
}

// Lines full of places where a name may begin, where the finder compares
// every name at every place at once, with a name put in at each offset.
template <const auto &index, const NameList &list>
void names_among_near_misses() {
  const char *const near =
      "COMMDL SHEL SYSTE KERNE GD WIN8 KEYBOAR WIFEMA APPL AX PEA QUI XM ";
  const char *const names[] = {"COMMDLG", "SHELL",    "COMM", "GDI",
                               "WINNLS",  "KEYBOARD", "AXE",  "PI"};
  const size_t near_length = length_of(near);
  for (size_t offset = 0; offset < 2 * near_length; ++offset)
    for (const char *name : names) {
      line.length = 0;
      line.add(near);
      line.add(near);
      line.length = offset;
      line.add(name);
      line.add(near);
      if (!check_every_way<index, list>("a name among near misses", line.bytes,
                                        line.length, "GDI "))
        return;
    }
}

constexpr uint32_t seed = 2463534242u;

// Pieces of names, whole names, and bytes between them.
constexpr const char *pieces[] = {
    "K",       "KE",      "KERNE",
    "KERNEL",  "KEYBOAR", "KEYBOARD",
    "W",       "WI",      "WIN",
    "WIN8",    "WIN87E",  "WINNL",
    "WINNLS",  "WIFEMA",  "G",
    "GD",      "GDI",     "U",
    "USE",     "USER",    "B",
    "BEE",     "BEEP",    "C",
    "COM",     "COMM",    "COMMDL",
    "COMMDLG", "E",       "EG",
    "EGCN",    "EGCN4",   "L",
    "LZEXPAN", "M",       "MOUS",
    "MOUSE",   "S",       "SY",
    "SYSTE",   "SYSTEM",  "SHEL",
    "SHELL",   " ",       ".",
    "x",       "imp ",    "\xff",
    "\x80K",   "0A",      "\xb0QR",
    "\xb0QRS", "pG",      "  call    far ptr imp ",
    "APPL",    "AP",      "AXE",
    "PEA",     "PI",      "QUI",
    "X",       "XM",      "\xc0"};

template <const auto &index, const NameList &list>
void random_lines(int count, size_t longest) {
  Random random{seed};
  for (int n = 0; n < count; ++n) {
    line.length = 0;
    const size_t length = random.below(static_cast<uint32_t>(longest) + 1);
    while (line.length < length)
      line.add(pieces[random.below(sizeof pieces / sizeof pieces[0])]);
    line.length = length;
    // A NUL byte now and then: it is an ordinary byte.
    if (length > 0 && random.below(8) == 0)
      line.bytes[random.below(static_cast<uint32_t>(length))] = 0;
    if (!check_every_way<index, list>("a random line", line.bytes, line.length,
                                      pieces[random.below(8) + 40]))
      return;
  }
}

// Long lines: plain text with each name once near the end, then
// after a few KiB of near misses.
template <const auto &index, const NameList &list> void long_lines() {
  const size_t lengths[] = {4096, 8999};
  const char *const fillers[] = {"mov ax, 3 ", "KERNE WIN8 GD SYSTE "};
  for (int m = 0; m < list.count; ++m)
    for (size_t length : lengths) {
      const char *name = list.names[m];
      for (const char *filler : fillers) {
        line.length = 0;
        while (line.length < length)
          line.add(filler);
        line.length = length - length_of(name) - (length % 5);
        line.add(name);
        line.add(filler, length - line.length);
        if (!check_every_way<index, list>("a long line", line.bytes,
                                          line.length, "GDI KERNEL "))
          return;
      }
    }
}

template <const auto &index, const NameList &list> void all_cases() {
  every_name_at_every_offset<index, list>();
  names_among_near_misses<index, list>();
  random_lines<index, list>(3000, 300);
  long_lines<index, list>();
}

} // namespace

extern "C" [[clang::export_name("test_name_search")]] int test_name_search() {
  all_cases<directory_index, name_index::directory_name_list>();
  all_cases<longer_index, longer_list>();
  all_cases<rows_index, rows_list>();
  all_cases<one_byte_index, one_byte_list>();
  all_cases<nibbles_index, nibbles_list>();
  test_checked("searches", static_cast<double>(searches));
  return failures;
}
