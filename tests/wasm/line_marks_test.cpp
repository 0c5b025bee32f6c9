// The page's line marks (src/wasm/line_marks.h), compiled for wasm32 like
// the module and run in Node (run_unit.mjs): over output handed over in
// pieces of many sizes, the marks and the count of lines must be those of
// the rule taken one byte at a time. The output: lines of random lengths,
// runs of empty lines that pass a multiple of 256 lines within one block
// of 64 bytes, and lines longer than the 64 KiB a mark may be apart.
#include "../../src/wasm/line_marks.h"
#include "unit_test.h"

#include <stddef.h>
#include <stdint.h>

namespace {

// The rule, one byte at a time: a mark at the start of every 256th line,
// and of the first line that starts more than 64 KiB after the last mark.
class PlainMarks {
public:
  size_t mark(const unsigned char *data, size_t size, LineMark *out) {
    size_t count = 0;
    for (size_t i = 0; i < size; ++i) {
      if (data[i] != '\n')
        continue;
      ++lines_;
      const uint64_t next = written_ + i + 1;
      if (lines_ % mark_span_lines == 0 ||
          next - last_mark_ > mark_span_bytes) {
        last_mark_ = next;
        out[count++] = {static_cast<double>(lines_ + 1),
                        static_cast<double>(next)};
      }
    }
    written_ += size;
    return count;
  }
  uint64_t lines() const { return lines_; }

private:
  uint64_t written_ = 0;
  uint64_t lines_ = 0;
  uint64_t last_mark_ = 0;
};

constexpr uint32_t seed = 88675123u;

constexpr size_t piece_capacity = size_t{256} * 1024;
unsigned char piece[piece_capacity];
// A piece of n bytes makes at most n / 256 + n / 65536 + 2 marks.
constexpr size_t mark_capacity = piece_capacity / 256 + 8;
LineMark marks[mark_capacity];
LineMark plain_marks[mark_capacity];

// What the next piece of output holds: text, with a line end now and
// then, whose kind changes from stretch to stretch.
struct Output {
  Random random{seed};
  uint32_t line_left = 0;
  int kind = 0; // 0 lines of 0 to 120 bytes, 1 empty lines, 2 long lines

  unsigned char next_byte() {
    if (line_left == 0) {
      if (random.below(400) == 0)
        kind = static_cast<int>(random.below(3));
      line_left = kind == 0   ? random.below(121)
                  : kind == 1 ? 0
                              : 60000 + random.below(20000);
      if (kind == 2 && random.below(2) == 0)
        kind = 0;
      return '\n';
    }
    --line_left;
    return random.below(16) == 0
               ? '\r'
               : static_cast<unsigned char>('a' + random.below(26));
  }
};

} // namespace

extern "C" [[clang::export_name("test_line_marks")]] int test_line_marks() {
  LineMarks tested;
  PlainMarks plain;
  Output output;
  Random sizes{seed};
  int failures = 0;
  double checks = 0;
  for (int n = 0; n < 2000 && failures < 10; ++n) {
    // Mostly small pieces, whose ends fall anywhere in a block, and now
    // and then a whole buffer's worth.
    const size_t size = sizes.below(8) == 0
                            ? piece_capacity - sizes.below(64)
                            : sizes.below(sizes.below(2) == 0 ? 70 : 9000);
    for (size_t k = 0; k < size; ++k)
      piece[k] = output.next_byte();
    const size_t count = tested.mark(piece, size, marks);
    const size_t expected = plain.mark(piece, size, plain_marks);
    ++checks;
    if (count != expected) {
      test_fail("line marks: the number of marks", piece, size, "marks",
                static_cast<double>(expected), static_cast<double>(count));
      ++failures;
      continue;
    }
    for (size_t k = 0; k < count; ++k) {
      ++checks;
      if (marks[k].line != plain_marks[k].line ||
          marks[k].offset != plain_marks[k].offset) {
        test_fail("line marks: a mark's line", piece, size, "line",
                  plain_marks[k].line, marks[k].line);
        test_fail("line marks: a mark's offset", piece, size, "offset",
                  plain_marks[k].offset, marks[k].offset);
        ++failures;
        break;
      }
    }
    ++checks;
    if (tested.lines() != plain.lines()) {
      test_fail("line marks: the lines", piece, size, "lines",
                static_cast<double>(plain.lines()),
                static_cast<double>(tested.lines()));
      ++failures;
    }
  }
  test_checked("line marks", checks);
  return failures;
}
