// Writes a deterministic, realistic disassembly listing for benchmarks:
// segment:offset, hex bytes and mnemonics, with about 8% of the lines
// calling an imported function of one of the thirteen modules (a few of
// them with ordinals no table has).
//   make_listing SIZE_MIB crlf|lf OUTPUT
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Draws each line from a fixed-seed generator and writes it out, until the bytes written reach the
// size asked for. One draw decides between an imported call and plain code; further draws pick the
// module and ordinal, or the hex bytes and the mnemonic. A running offset links the lines, growing
// by as many bytes as each one shows in hex. The draws share one state, so adding or reordering
// one changes the listing from there on.
struct Module {
  const char *name;
  int highest;
};

constexpr Module modules[] = {
    {"GDI", 451},     {"KERNEL", 207}, {"USER", 520},     {"LZEXPAND", 7},
    {"WIFEMAN", 151}, {"WIN87EM", 5},  {"WINNLS", 27},    {"BEEP", 19},
    {"COMM", 18},     {"EGCN4", 500},  {"KEYBOARD", 136}, {"MOUSE", 5},
    {"SYSTEM", 20}};

constexpr const char *plain[] = {"push    bp",
                                 "mov     bp,sp",
                                 "push    ds",
                                 "mov     ax,0000h",
                                 "push    ax",
                                 "or      ax,ax",
                                 "je      004Bh",
                                 "push    word ptr [bp+06h]",
                                 "mov     [0412h],ax",
                                 "mov     si,ax",
                                 "lea     ax,[bp-12h]",
                                 "push    ss",
                                 "jne     003Ah",
                                 "mov     ax,[bp-0Eh]",
                                 "pop     ds",
                                 "pop     bp",
                                 "retf    000Ah",
                                 "xor     dx,dx",
                                 "cmp     word ptr [si+04h],0FFFFh",
                                 "add     sp,0008h",
                                 "les     bx,[bp+0Ah]",
                                 "inc     di"};

uint32_t state = 20261220;
// Wraps modulo 2^32. The low eight bits are dropped because in such a generator they repeat after
// short periods, which the small remainders taken by the callers would show.
uint32_t next_random() {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 4 ||
      (std::strcmp(argv[2], "crlf") && std::strcmp(argv[2], "lf"))) {
    std::fprintf(stderr, "usage: make_listing SIZE_MIB crlf|lf OUTPUT\n");
    return 2;
  }
  const uint64_t size = std::strtoull(argv[1], nullptr, 10) << 20;
  const char *eol = std::strcmp(argv[2], "crlf") == 0 ? "\r\n" : "\n";
  std::FILE *out = std::fopen(argv[3], "wb");
  if (!out) {
    std::perror(argv[3]);
    return 1;
  }
  uint64_t written = 0;
  unsigned offset = 0;
  char line[160];
  // Lines are never cut, so the file may pass the size by part of its last line.
  while (written < size) {
    const uint32_t r = next_random();
    int n;
    if (r % 100 < 8) {
      const Module &m = modules[next_random() % std::size(modules)];
      // For BEEP, whose highest is 19, this gives 1 to 19; about one call in fifty is then moved
      // to 20 to 119. The remainder needs a highest of at least 1.
      int ordinal = 1 + static_cast<int>(next_random() % m.highest);
      if (next_random() % 50 == 0)
        ordinal = m.highest + 1 + static_cast<int>(next_random() % 100);
      n = std::snprintf(
          line, sizeof line,
          "1000:%04X  9A FF FF 00 00    call    far ptr imp %s.%d%s",
          offset & 0xffff, m.name, ordinal, eol);
      offset += 5;
    } else {
      const unsigned length = 1 + next_random() % 4;
      // Four bytes at three characters each, and the final NUL, take 13 of the 16. Each step
      // overwrites the NUL of the one before.
      char hex[16] = {};
      for (unsigned i = 0; i < length; ++i)
        std::snprintf(hex + 3 * i, 4, "%02X ", next_random() & 0xff);
      // Padding to 18 columns matches the five bytes and four spaces of a call line, so the
      // mnemonics line up.
      n = std::snprintf(line, sizeof line, "1000:%04X  %-18s%s%s",
                        offset & 0xffff, hex,
                        plain[next_random() % std::size(plain)], eol);
      offset += length;
    }
    if (std::fwrite(line, 1, static_cast<size_t>(n), out) !=
        static_cast<size_t>(n)) {
      std::perror(argv[3]);
      return 1;
    }
    written += static_cast<uint64_t>(n);
  }
  // Buffered text may reach the file only here, so a full disk can first show up as a failed
  // close.
  if (std::fclose(out) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
