// SCRDUMP.COM, a helper of the DOSBox test: writes the text of the screen
// (80 x 25 colour text mode) to standard output, a CR LF line per row
// without trailing blanks. DOS cannot redirect standard error, so this is
// how the test reads what a program wrote there.
#include "../../src/dos/dos_calls.h"
#include "../../src/dos/start.h"

namespace {

constexpr uint16_t text_segment = 0xb800;
constexpr int columns = 80;
constexpr int rows = 25;

// The character at `cell` of the text screen (each cell is a character
// and an attribute byte).
unsigned char character_at(int cell) {
  unsigned char c;
  asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %0"
               : "=q"(c)
               : "r"(text_segment), "b"(static_cast<uint16_t>(cell * 2)));
  return c;
}

} // namespace

extern "C" int dos_main() {
  for (int row = 0; row < rows; ++row) {
    unsigned char line[columns + 2];
    int length = 0;
    for (int column = 0; column < columns; ++column) {
      const unsigned char c = character_at(row * columns + column);
      line[column] = c == 0 ? ' ' : c;
      if (line[column] != ' ')
        length = column + 1;
    }
    line[length++] = '\r';
    line[length++] = '\n';
    dos::write(dos::standard_output, line, static_cast<uint16_t>(length));
  }
  return 0;
}
