// Writes a deterministic pseudo-random input for comparing two builds of
// the program: listing-like lines mixed with hostile fragments (prefixes of
// the module names, the marker cut in two, separators, runs of digits, every
// kind of line end, NUL, bytes above 0x7F, now and then a Ctrl-Z) and, in
// some inputs, lines of 300 KB and more, longer than the input buffer.
//   random_listing SEED SIZE_KIB
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr const char *modules[] = {
    "GDI",  "KERNEL", "USER",  "LZEXPAND", "WIFEMAN", "WIN87EM", "WINNLS",
    "BEEP", "COMM",   "EGCN4", "KEYBOARD", "MOUSE",   "SYSTEM"};

constexpr const char *separators[] = {".",   ". ", ".\t", ".+", ".-",
                                      ". -", ":",  " ",   "\t", "+",
                                      "-",   ",",  "(",   ".."};
constexpr const char *markers[] = {"imp ", "imp", "im",  "p",     "i",
                                   "mp",   "IMP", "Imp", "imp\t", "iimp"};
constexpr const char *line_ends[] = {"\r\n", "\n", "\r", "\r\r\n", "\n\r"};

// splitmix64: the same sequence on every host, unlike the distributions of
// <random>.
class Random {
public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
  }
  // A number in [0, n).
  unsigned below(unsigned n) { return static_cast<unsigned>(next() % n); }
  bool one_in(unsigned n) { return below(n) == 0; }

private:
  uint64_t state_;
};

template <typename T, size_t N> const T &pick(Random &random, T (&items)[N]) {
  return items[random.below(static_cast<unsigned>(N))];
}

void digits(Random &random, std::string &out) {
  const unsigned count = 1 + random.below(random.one_in(8) ? 12 : 4);
  for (unsigned k = 0; k < count; ++k)
    out += static_cast<char>('0' + random.below(10));
}

// A name, a prefix of one, or one slightly wrong.
void module_name(Random &random, std::string &out) {
  const std::string name = pick(random, modules);
  switch (random.below(6)) {
  case 0:
    out += name.substr(0, 1 + random.below(static_cast<unsigned>(name.size())));
    break;
  case 1: {
    std::string lower = name;
    lower[random.below(static_cast<unsigned>(lower.size()))] |= 0x20;
    out += lower;
    break;
  }
  case 2:
    out += name + name.substr(0, random.below(4));
    break;
  default:
    out += name;
  }
}

// One piece of a line, never a line end.
void fragment(Random &random, std::string &out) {
  switch (random.below(12)) {
  case 0:
  case 1:
    out += pick(random, markers);
    break;
  case 2:
  case 3:
  case 4:
    module_name(random, out);
    break;
  case 5:
  case 6:
    out += pick(random, separators);
    break;
  case 7:
    digits(random, out);
    break;
  case 8:
    out +=
        random.one_in(2) ? '\0' : static_cast<char>(0x80 + random.below(128));
    break;
  case 9:
    out += static_cast<char>(' ' + random.below(95));
    break;
  default:
    out += "imp ";
    out += pick(random, modules);
    out += pick(random, separators);
    digits(random, out);
  }
}

// A line as a disassembler writes it, with a call by ordinal or without.
void listing_line(Random &random, std::string &out) {
  char address[32];
  std::snprintf(address, sizeof address, "%04X:%04X  ", random.below(0x10000),
                random.below(0x10000));
  out += address;
  if (random.one_in(3)) {
    out += "9A FFFF 0000  call    far ptr imp ";
    out += pick(random, modules);
    out += '.';
    out += std::to_string(random.below(random.one_in(10) ? 70000 : 530));
  } else {
    out += "8B EC         mov     bp,sp";
  }
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fputs("usage: random_listing SEED SIZE_KIB\n", stderr);
    return 2;
  }
  Random random(std::strtoull(argv[1], nullptr, 10));
  const size_t size = std::strtoull(argv[2], nullptr, 10) * 1024;
  // Some inputs have lines longer than the program's input buffer.
  const bool long_lines = random.one_in(2);
  // A third end at a Ctrl-Z, late enough that most of the input is read.
  size_t ctrl_z_at = random.one_in(3) ? size - size / 8 : SIZE_MAX;
  std::string out;
  out.reserve(size + 4096);
  while (out.size() < size) {
    const size_t line_start = out.size();
    if (long_lines && random.one_in(40)) {
      const size_t length = 300000 + random.below(200000);
      while (out.size() - line_start < length)
        fragment(random, out);
    } else if (random.one_in(2)) {
      listing_line(random, out);
    } else {
      for (unsigned n = random.below(30); n > 0; --n)
        fragment(random, out);
    }
    if (out.size() >= ctrl_z_at) {
      out += '\x1a';
      ctrl_z_at = SIZE_MAX;
    }
    if (out.size() < size || random.one_in(2))
      out += pick(random, line_ends);
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
