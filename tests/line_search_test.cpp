// The rule for one line, on every path the processor has: a line held
// whole, and the same line handed over in pieces cut at every place, the
// way the filter hands over a line longer than its buffer.
#include "buffer_slack.h"
#include "filter_paths.h"
#include "line_search.h"

#include "reference_model.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

std::string text_of(Annotation annotation) {
  if (!annotation.present)
    return "";
  return std::string(" (") +
         (annotation.name != nullptr ? annotation.name : "Unknown") + ")";
}

// The line in a buffer of its own with room after it, as in the filter's
// input buffer, where words may be loaded past the end.
struct Held {
  std::vector<unsigned char> bytes;
  explicit Held(std::string_view line, std::string_view padding = "x")
      : bytes(line.begin(), line.end()) {
    for (size_t k = 0; k < word_slack; ++k)
      bytes.push_back(static_cast<unsigned char>(padding[k % padding.size()]));
  }
  const unsigned char *begin() const { return bytes.data(); }
  const unsigned char *end() const {
    return bytes.data() + bytes.size() - word_slack;
  }
};

// The line held whole, as the filter annotates a line that fits its
// buffer; and the same line as the last piece of a long line.
std::string search_whole(std::string_view line, Isa finder, bool may_read_past,
                         std::string_view padding = "x") {
  const Held held(line, padding);
  const unsigned char *loadable =
      may_read_past ? held.end() + word_slack : held.end();
  const std::string whole =
      text_of(annotate_line(finder, held.begin(), held.end(), loadable));
  LineSearch search;
  search.start_line();
  search.search(held.begin(), held.end(), true, may_read_past, finder);
  EXPECT_EQ(text_of(search.result(true)), whole) << "as one piece";
  return whole;
}

// Hands the line over as the filter does with a long line: pieces of
// `piece` bytes (more than held_back), each after the first starting with
// the bytes the previous one held back; `first` makes the first piece
// shorter, so that the cuts fall everywhere.
std::string search_in_pieces(std::string_view line, size_t piece, size_t first,
                             Isa finder, std::string_view padding = "x") {
  const Held held(line, padding);
  LineSearch search;
  search.start_line();
  const unsigned char *at = held.begin();
  size_t size = first;
  while (static_cast<size_t>(held.end() - at) > size) {
    at = search.search(at, at + size, false, false, finder);
    size = piece;
  }
  search.search(at, held.end(), true, false, finder);
  return text_of(search.result(true));
}

class LineSearchOnPath : public testing::TestWithParam<Isa> {
protected:
  void SetUp() override {
    if (!can_run(GetParam()))
      GTEST_SKIP() << "this processor lacks the path";
  }
};

using namespace std::string_view_literals;

struct LineCase {
  std::string_view line;
  std::string_view annotation;
};

using namespace std::string_view_literals;

const LineCase line_cases[] = {
    {"call imp KERNEL.3", " (GETVERSION)"},
    {"simple GDI.1", " (SETBKCOLOR)"}, // the marker inside a word
    {"IMP GDI.1", ""},                 // the marker is case-sensitive
    {"KERNEL.3", ""},                  // no marker at all
    {"GDI.1 imp", " (SETBKCOLOR)"},    // the marker may come last
    {"im p GDI.1", ""},
    {"imp GDI.0", ""}, // zero passes the module over
    {"imp GDI.0 KERNEL.3", " (GETVERSION)"},
    {"imp KERNEL:30", " (WAITEVENT)"},  // any separator
    {"imp KERNEL. 3", " (GETVERSION)"}, // blanks after the separator
    {"imp KERNEL.\t \t3", " (GETVERSION)"},
    {"imp KERNEL.\v3", ""}, // only spaces and tabs are blanks
    {"imp KERNEL.\r3", ""},
    {"imp KERNEL3", ""}, // the 3 is the skipped character
    {"imp GDI..1", ""},
    {"imp KERNEL.3x", " (GETVERSION)"},
    {"imp KERNEL.+3", " (GETVERSION)"},
    {"imp KERNEL. -3", " (Unknown)"},
    {"imp KERNEL.- 3", ""}, // no blanks after the sign
    {"imp KERNEL.+-3", ""},
    {"imp KERNEL.-3", " (Unknown)"},
    {"imp KERNEL.-65533", " (GETVERSION)"}, // low 16 bits of -65533 are 3
    {"imp GDI.107", " (Unknown)"},          // a gap
    {"imp GDI.999", " (Unknown)"},          // above the last row
    {"imp GDI.65537", " (SETBKCOLOR)"},     // low 16 bits
    {"imp GDI.00000000000000000000000000000000000001", " (SETBKCOLOR)"},
    {"imp GDI.18446744073709551617", " (SETBKCOLOR)"}, // 2^64 + 1
    {"imp GDI.65536", ""},                             // low 16 bits are 0
    {"imp KERNEL.32771", " (Unknown)"},                // reads as negative
    {"imp USER USER.5", ""}, // only the first occurrence counts
    {"imp USERS.1", ""},
    {"imp KERNEL.3 GDI.1", " (SETBKCOLOR)"}, // directory order decides
    {"imp USER.1 KERNEL.1", " (FATALEXIT)"},
    {"imp %d GDI.2", " (SETBKMODE)"},
    {"", ""},
    {"imp", ""},
    {"imp GDI", ""},  // the name ends the line
    {"imp GDI.", ""}, // so does the separator
    {"imp GDI.-", ""},
    {"imp GGDI.1", " (SETBKCOLOR)"}, // a match after a false start
    {"imp KERNKERNEL.3", " (GETVERSION)"},
    {"iimp GDI.1", " (SETBKCOLOR)"},
    {"imimp GDI.1", " (SETBKCOLOR)"},
    {"imp\0GDI.1"sv, " (SETBKCOLOR)"}, // NUL is an ordinary byte
    {"imp GDI\0"
     "1"sv,
     " (SETBKCOLOR)"},
    {"imp KERNEL.3\r", " (GETVERSION)"},
    {"imp USER.183 COMM.1", " (GETCARETPOS)"},
    {"imp SYSTEM.20", " (A20_PROC)"},
    {"imp WIN87EM.1", " (__FPMATH)"},
    {"imp EGCN4.500", " (USERREPAINTDISABLE)"},
    // Two places where a name may begin: the US of MOUSE begins no name.
    {"imp MOUSE.2", " (ENABLE)"},
    {"imp MOUSE.0 USER.5", " (INITAPP)"},
    {"imp USE USER.3", " (ENABLEOEMLAYER)"},
    {"imp GD", ""}, // a name's first bytes end the line
    // More places a name may begin than a short line's search takes on
    // one by one.
    {"GDGDGDGDGDGD imp GDI.1", " (SETBKCOLOR)"},
    {"KEKEKEKEKE imp KEYBOARD.1 KERNEL.1", " (FATALEXIT)"},
};

TEST_P(LineSearchOnPath, AppliesTheRuleToWholeAndSplitLines) {
  for (const LineCase &c : line_cases) {
    // The filter finds the marker; the search gets marked lines only.
    if (c.line.find("imp") == std::string_view::npos)
      continue;
    SCOPED_TRACE(std::string(c.line));
    EXPECT_EQ(model::annotation(c.line), c.annotation);
    EXPECT_EQ(search_whole(c.line, GetParam(), true), c.annotation);
    EXPECT_EQ(search_whole(c.line, GetParam(), false), c.annotation);
    for (size_t piece = LineSearch::held_back + 1;
         piece <= LineSearch::held_back + 3; ++piece)
      for (size_t first = LineSearch::held_back + 1;
           first <= LineSearch::held_back + piece; ++first)
        EXPECT_EQ(search_in_pieces(c.line, piece, first, GetParam()),
                  c.annotation)
            << piece << " " << first;
  }
}

// The module and ordinal that decided a line, as every path reports them,
// with and without the memo of the lookup, which a run keeps from line to
// line.
struct DecidedCase {
  std::string_view line;
  const char *module;
  int16_t ordinal;
};

const DecidedCase decided_cases[] = {
    {"call imp KERNEL.3", "KERNEL", 3},
    {"imp USER.1 KERNEL.1", "KERNEL", 1},
    {"imp GDI.0 KERNEL.3", "KERNEL", 3},
    {"imp KERNEL.-65533", "KERNEL", 3},
    {"imp KERNEL.32771", "KERNEL", -32765},
    {"imp GDI.999", "GDI", 999},
    {"imp MOUSE.0 USER.5", "USER", 5},
    {"imp SYSTEM. +20", "SYSTEM", 20},
    {"GDGDGDGDGDGD imp GDI.1", "GDI", 1},
};

TEST_P(LineSearchOnPath, NamesTheModuleAndOrdinalThatDecided) {
  lookup::Memo memo;
  for (int time = 0; time < 2; ++time)
    for (const DecidedCase &c : decided_cases) {
      SCOPED_TRACE(std::string(c.line));
      const Held held(c.line);
      std::vector<Annotation> found = {
          annotate_line(GetParam(), held.begin(), held.end(), held.end()),
          annotate_line(GetParam(), held.begin(), held.end(),
                        held.end() + word_slack, &memo)};
      LineSearch search;
      search.start_line();
      const unsigned char *at = held.begin();
      while (static_cast<size_t>(held.end() - at) > LineSearch::held_back + 1)
        at = search.search(at, at + LineSearch::held_back + 1, false, false,
                           GetParam());
      search.search(at, held.end(), true, false, GetParam());
      found.push_back(search.result(true));
      for (const Annotation &annotation : found) {
        ASSERT_TRUE(annotation.present);
        EXPECT_STREQ(module_table[annotation.module].name, c.module);
        EXPECT_EQ(static_cast<int>(annotation.ordinal), c.ordinal);
        EXPECT_EQ(text_of(annotation), model::annotation(c.line));
      }
    }
}

// Names, separators and long numbers that straddle a piece's end at every
// offset.
TEST_P(LineSearchOnPath, CarriesNamesAndNumbersAcrossPieces) {
  const std::string_view tails[] = {
      "imp KERNEL.3",     "imp WIN87EM.00000000000000000000000000000005",
      "imp GDI",          "imp EGCN4.  -65036",
      "KEYBOARD.1 imp",   "imp MOUSE.0 SYSTEM.0000 WINNLS.20",
      "imp USER.1 GDI.2", "imp LZEXPAND\r"};
  for (std::string_view tail : tails)
    for (size_t offset = 0; offset < 24; ++offset) {
      std::string line(offset, 'K');
      line += tail;
      SCOPED_TRACE(line);
      const std::string expected = model::annotation(line);
      for (size_t piece : {size_t{8}, size_t{9}, size_t{13}})
        ASSERT_EQ(search_in_pieces(line, piece, piece, GetParam()), expected)
            << piece;
    }
}

// A reference at every place of lines around the length that two vectors
// of lanes hold, with the bytes after the line loadable or not, and names
// in them.
TEST_P(LineSearchOnPath, FindsAReferenceAtEveryPlaceOfAShortLine) {
  for (size_t length = 40; length <= 80; ++length)
    for (std::string_view reference : {"USER.1", "GDI.0 KERNEL.3", "SYSTEM"})
      for (size_t at = 0; at + reference.size() <= length; ++at) {
        std::string line(length, 'i');
        line.replace(at, reference.size(), reference);
        line.replace(at < 3 ? length - 3 : 0, 3, "imp");
        SCOPED_TRACE(line);
        const std::string expected = model::annotation(line);
        // Names past the end must not count.
        EXPECT_EQ(search_whole(line, GetParam(), true, "KERNEL.3 "), expected);
        EXPECT_EQ(search_whole(line, GetParam(), false, "KERNEL.3 "), expected);
      }
}

// Runs of digits of every length up to past two vectors, ending in the
// line or at its end, with digits after the end that must not count.
TEST_P(LineSearchOnPath, EndsDigitRunsOfEveryLength) {
  for (size_t zeros = 0; zeros <= 80; ++zeros)
    for (std::string_view tail : {"", "1", "1x", "12345", "65537 "}) {
      const std::string line =
          "imp GDI." + std::string(zeros, '0') + std::string(tail);
      SCOPED_TRACE(line);
      const std::string expected = model::annotation(line);
      EXPECT_EQ(search_whole(line, GetParam(), true, "777x"), expected);
      EXPECT_EQ(search_whole(line, GetParam(), false, "777x"), expected);
    }
}

TEST_P(LineSearchOnPath, FindsAReferenceFarIntoALongLine) {
  std::string line(1 << 20, 'x');
  line += " imp USER.520";
  const std::string expected = " (WNETGETERRORTEXT)";
  EXPECT_EQ(search_whole(line, GetParam(), true), expected);
  EXPECT_EQ(search_in_pieces(line, 4096, 1000, GetParam()), expected);
  EXPECT_EQ(search_in_pieces(line, 8, 8, GetParam()), expected);
}

// Whatever lies past a line's end, where word loads may reach, never
// counts: line ends that a byte after them would complete (a name, a digit
// run, the start of the marker, a CR), at every offset across the steps of
// the finders, followed by bytes that would change them.
TEST_P(LineSearchOnPath, NeverCountsTheBytesPastTheLine) {
  const std::string_view fills[] = {"9", "\n", "\x1a", "imp GDI.1\r\n"};
  const std::string_view ends[] = {
      "imp GD",      "imp GDI",         "imp GDI.",     "imp GDI.1",
      "imp GDI.12",  "imp GDI. -4",     "imp GDI.0 im", "imp GDI.0",
      "imp GDI.1\r", "imp USER.2 KERNE"};
  for (std::string_view fill : fills)
    for (std::string_view tail : ends)
      for (size_t offset = 0; offset < 72; ++offset) {
        const std::string line = std::string(offset, 'x') + std::string(tail);
        SCOPED_TRACE(line);
        const std::string expected = model::annotation(line);
        ASSERT_EQ(search_whole(line, GetParam(), true, fill), expected);
        ASSERT_EQ(search_whole(line, GetParam(), false, fill), expected);
        if (line.size() > LineSearch::held_back + 1)
          ASSERT_EQ(search_in_pieces(line, LineSearch::held_back + 1,
                                     LineSearch::held_back + 1, GetParam(),
                                     fill),
                    expected);
      }
}

TEST_P(LineSearchOnPath, StartLineForgetsThePreviousLine) {
  const Held first("imp KERNEL.3");
  const Held second("imp KERNEL.0");
  LineSearch search;
  search.start_line();
  search.search(first.begin(), first.end(), true, true, GetParam());
  search.start_line();
  search.search(second.begin(), second.end(), true, true, GetParam());
  EXPECT_EQ(text_of(search.result(true)), "");
}

INSTANTIATE_TEST_SUITE_P(Finders, LineSearchOnPath,
                         testing::Values(Isa::avx2, Isa::sse2, Isa::scalar),
                         [](const testing::TestParamInfo<Isa> &info) {
                           return std::string(name_of(info.param));
                         });

} // namespace
