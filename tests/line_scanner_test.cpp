// The annotation rule, line by line, both for a whole line and for the
// same line handed over in pieces cut at every possible place.
#include "line_scanner.h"

#include "reference_model.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

const unsigned char *bytes_of(std::string_view text) {
  return reinterpret_cast<const unsigned char *>(text.data());
}

std::string text_of(Annotation annotation) {
  if (!annotation.present)
    return "";
  return std::string(" (") +
         (annotation.name != nullptr ? annotation.name : "Unknown") + ")";
}

std::string scan_whole(std::string_view line) {
  LineScanner scanner;
  return text_of(
      scanner.scan_line(bytes_of(line), bytes_of(line) + line.size()));
}

// Feeds `line` in pieces of `piece` bytes.
std::string scan_in_pieces(std::string_view line, size_t piece) {
  LineScanner scanner;
  scanner.reset();
  for (size_t at = 0; at < line.size(); at += piece) {
    const size_t n = std::min(piece, line.size() - at);
    scanner.feed(bytes_of(line) + at, bytes_of(line) + at + n);
  }
  return text_of(scanner.finish());
}

// Feeds `line` as two pieces cut at `cut`.
std::string scan_cut(std::string_view line, size_t cut) {
  LineScanner scanner;
  scanner.reset();
  scanner.feed(bytes_of(line), bytes_of(line) + cut);
  scanner.feed(bytes_of(line) + cut, bytes_of(line) + line.size());
  return text_of(scanner.finish());
}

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
};

TEST(LineScanner, AppliesTheRuleToWholeAndSplitLines) {
  for (const LineCase &c : line_cases) {
    SCOPED_TRACE(std::string(c.line));
    EXPECT_EQ(scan_whole(c.line), c.annotation);
    EXPECT_EQ(model::annotation(c.line), c.annotation);
    for (size_t piece = 1; piece <= 4; ++piece)
      EXPECT_EQ(scan_in_pieces(c.line, piece), c.annotation) << piece;
    for (size_t cut = 0; cut <= c.line.size(); ++cut)
      EXPECT_EQ(scan_cut(c.line, cut), c.annotation) << cut;
  }
}

TEST(LineScanner, FindsAReferenceFarIntoALongLine) {
  std::string line(1 << 20, 'x');
  line += " imp USER.520";
  const std::string expected = " (WNETGETERRORTEXT)";
  EXPECT_EQ(scan_whole(line), expected);
  EXPECT_EQ(scan_in_pieces(line, 4096), expected);
  EXPECT_EQ(scan_in_pieces(line, 7), expected);
}

TEST(LineScanner, ResetForgetsThePreviousLine) {
  LineScanner scanner;
  const std::string_view first = "imp KERN";
  const std::string_view second = "EL.3";
  scanner.reset();
  scanner.feed(bytes_of(first), bytes_of(first) + first.size());
  scanner.reset();
  scanner.feed(bytes_of(second), bytes_of(second) + second.size());
  EXPECT_EQ(text_of(scanner.finish()), "");
}

} // namespace
