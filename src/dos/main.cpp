// MS-DOS platform layer: standard input and output through DOS handles,
// failures reported on standard error, and the exit status.
#include "../filter.h"
#include "dos_calls.h"
#include "error_text.h"
#include "start.h"

namespace {

// Code, tables, these buffers and the stack share one 64 KiB segment;
// com.ld stops the link when they do not fit.
constexpr size_t input_capacity = 12 * 1024;
constexpr size_t output_capacity = 4 * 1024;

unsigned char input_buffer[input_capacity];
unsigned char output_buffer[output_capacity];

struct StreamState {
  uint16_t read_error = 0;
  uint16_t write_error = 0;
};

uint16_t transfer_size(size_t size) {
  return static_cast<uint16_t>(size < dos::max_transfer ? size
                                                        : dos::max_transfer);
}

long read_input(void *context, unsigned char *buffer, size_t capacity) {
  const dos::Transfer result =
      dos::read(dos::standard_input, buffer, transfer_size(capacity));
  if (result.failed) {
    static_cast<StreamState *>(context)->read_error = result.value;
    return -1;
  }
  return result.value;
}

bool write_output(void *context, const unsigned char *data, size_t size) {
  while (size > 0) {
    const uint16_t count = transfer_size(size);
    const dos::Transfer result = dos::write(dos::standard_output, data, count);
    if (result.failed || result.value < count) {
      static_cast<StreamState *>(context)->write_error =
          result.failed ? result.value : dos::disk_full;
      return false;
    }
    data += count;
    size -= count;
  }
  return true;
}

void put_error(const char *text) {
  dos::write(dos::standard_error, text, transfer_size(__builtin_strlen(text)));
}

// The decimal digits of `value`, written to the end of `text`.
const char *decimal(uint16_t value, char (&text)[6]) {
  char *at = text + sizeof text - 1;
  *at = '\0';
  do {
    *--at = static_cast<char>('0' + value % 10);
    value = static_cast<uint16_t>(value / 10);
  } while (value != 0);
  return at;
}

// "ordnames: write error: disk full"; "... DOS error 83" for a code without
// a text.
void report(const char *what, uint16_t code) {
  put_error("ordnames: ");
  put_error(what);
  put_error(": ");
  if (const char *text = dos::error_text(code)) {
    put_error(text);
  } else {
    char digits[6];
    put_error("DOS error ");
    put_error(decimal(code, digits));
  }
  put_error("\r\n");
}

} // namespace

extern "C" int dos_main() {
  StreamState state;
  const ByteStreams streams{&state, read_input, write_output};
  const FilterBuffers buffers{input_buffer, input_capacity, output_buffer,
                              output_capacity};
  // The errors are read once the run is over.
  const FilterResult result = run_filter(streams, buffers);
  // DOS has no pipes: no reader can go away.
  return exit_status(result, state.read_error, state.write_error, false,
                     report);
}
