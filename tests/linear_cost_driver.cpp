// Drives the filter over a generated input that arrives in small reads, for
// counting the instructions it takes (under valgrind), so that the cost of
// long lines can be compared with the cost of short ones.
//   linear_cost_driver LINE_BYTES crlf|lf [harness]
// The input is about 4 MiB of lines of LINE_BYTES bytes each, line end
// included: listing text with the marker sprinkled in and a reference at
// the end of every line. Each read hands the filter at most 100 bytes and
// each write is discarded. With "harness" the same input goes through the
// same reads without the filter, so that the count of the driver alone can
// be taken off. The run checks the filter's result and the size of its
// output, and exits with 1 when either is wrong.
#include "filter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr size_t input_size = size_t{4} << 20;
constexpr size_t read_size = 100;
// The same buffers as the POSIX program's.
constexpr size_t buffer_capacity = size_t{256} * 1024;
unsigned char input_buffer[buffer_capacity];
unsigned char output_buffer[buffer_capacity];

// Listing text without any module name, plain and with the marker, which
// no name follows.
constexpr std::string_view plain_pieces[] = {
    "1000:0A3C  55 push bp ",
    "8B EC mov bp,sp ",
    "1E push ds ",
    "50 push ax ",
    "0B C0 or ax,ax ",
    "74 4B je 004Bh ",
    "8B F0 mov si,ax ",
    "FF 76 06 push word ",
    "5D pop bp ",
};
constexpr std::string_view marked_pieces[] = {
    "; imp from a comment ",
    "50 push ax ",
    "imported ",
    "db 'imp' ",
};
constexpr std::string_view reference = "call far ptr imp KERNEL.3";
constexpr std::string_view annotation = " (GETVERSION)";

template <size_t count>
void append_pieces(std::string &text, size_t length,
                   const std::string_view (&pieces)[count]) {
  for (size_t i = 0; text.size() < length; ++i)
    text += pieces[i % count];
  text.resize(length);
  text.back() = ' ';
}

// One line of `length` bytes, the same mix at every length: plain text for
// its first three quarters, text with markers sprinkled in for the last,
// then the reference and the line end. The marker first appears far into
// a long line, where work that looks back to the start of the line shows.
std::string make_line(size_t length, std::string_view line_end) {
  const size_t body = length - reference.size() - line_end.size();
  std::string line;
  append_pieces(line, length / 4 * 3, plain_pieces);
  append_pieces(line, body, marked_pieces);
  line += reference;
  line += line_end;
  return line;
}

struct Source {
  std::string input;
  size_t at = 0;
  size_t written = 0;
};

long read_small(void *context, unsigned char *buffer, size_t capacity) {
  auto *source = static_cast<Source *>(context);
  size_t n = source->input.size() - source->at;
  if (n > read_size)
    n = read_size;
  if (n > capacity)
    n = capacity;
  std::memcpy(buffer, source->input.data() + source->at, n);
  source->at += n;
  return static_cast<long>(n);
}

bool discard(void *context, const unsigned char *, size_t size) {
  static_cast<Source *>(context)->written += size;
  return true;
}

} // namespace

int main(int argc, char **argv) {
  const bool harness = argc == 4 && std::strcmp(argv[3], "harness") == 0;
  const size_t length = argc >= 3 ? std::strtoul(argv[1], nullptr, 10) : 0;
  const bool crlf = argc >= 3 && std::strcmp(argv[2], "crlf") == 0;
  const bool lf = argc >= 3 && std::strcmp(argv[2], "lf") == 0;
  if (argc < 3 || argc > 4 || (argc == 4 && !harness) || !(crlf || lf) ||
      length < 100 || length > input_size) {
    std::fprintf(stderr,
                 "usage: linear_cost_driver LINE_BYTES crlf|lf [harness]\n");
    return 2;
  }

  Source source;
  const std::string line = make_line(length, crlf ? "\r\n" : "\n");
  const size_t lines = input_size / length;
  source.input.reserve(lines * length);
  for (size_t i = 0; i < lines; ++i)
    source.input += line;

  if (harness) {
    while (read_small(&source, input_buffer, buffer_capacity) > 0) {
    }
    return source.at == source.input.size() ? 0 : 1;
  }

  const ByteStreams streams{&source, read_small, discard};
  const FilterBuffers buffers{input_buffer, buffer_capacity, output_buffer,
                              buffer_capacity};
  if (run_filter(streams, buffers) != FilterResult::finished) {
    std::fprintf(stderr, "linear_cost_driver: the filter did not finish\n");
    return 1;
  }
  // Every line gets its annotation, and LF line ends a CR each.
  const size_t expected =
      source.input.size() + lines * (annotation.size() + (lf ? 1 : 0));
  if (source.written != expected) {
    std::fprintf(stderr, "linear_cost_driver: %zu bytes came out, not %zu\n",
                 source.written, expected);
    return 1;
  }
  std::printf("%zu lines of %zu bytes, %zu bytes out\n", lines, length,
              source.written);
  return 0;
}
