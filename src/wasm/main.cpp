// WebAssembly platform layer: the page's script lends the bytes. The
// module imports a read and a write function from it, runs the filter over
// two fixed buffers in its own linear memory, and hands a failure to the
// script to say on the page. The memory is fixed in size: it never grows
// with the input.
#include "../filter.h"
#include "../module_directory.h"

// The functions the page's script provides, in the import module
// "ordnames". read_input may suspend the module while the script waits for
// the next piece of a file.
extern "C" {
// Up to `capacity` bytes into `buffer`: the count, 0 at the end of the
// input, or a negative number when reading failed.
[[clang::import_module("ordnames"), clang::import_name("read")]] long
page_read(unsigned char *buffer, size_t capacity);
// All `size` bytes from `data`; false when they could not be taken.
[[clang::import_module("ordnames"), clang::import_name("write")]] bool
page_write(const unsigned char *data, size_t size);
// A failure: `what` is "read error" or "write error", the script knows
// the browser's reason.
[[clang::import_module("ordnames"), clang::import_name("report")]] void
page_report(const char *what);
}

namespace {

constexpr size_t input_capacity = size_t{256} * 1024;
constexpr size_t output_capacity = size_t{256} * 1024;

unsigned char input_buffer[input_capacity];
unsigned char output_buffer[output_capacity];

long read_input(void * /*context*/, unsigned char *buffer, size_t capacity) {
  return page_read(buffer, capacity);
}

bool write_output(void * /*context*/, const unsigned char *data, size_t size) {
  return page_write(data, size);
}

// The script holds the reason, so the error code says nothing here.
void report(const char *what, int /*error*/) { page_report(what); }

} // namespace

extern "C" {

// One run over the whole input; the exit status the command-line program
// would give.
[[clang::export_name("run")]] int run() {
  const ByteStreams streams{nullptr, read_input, write_output};
  const FilterBuffers buffers{input_buffer, input_capacity, output_buffer,
                              output_capacity};
  const FilterResult result = run_filter(streams, buffers);
  // The page is the only reader: it cannot go away in the middle.
  return exit_status(result, 0, 0, false, report);
}

// The buffer sizes, from which the script bounds what it keeps of the
// lines that are still inside the filter.
[[clang::export_name("input_capacity")]] size_t input_size() {
  return input_capacity;
}
[[clang::export_name("output_capacity")]] size_t output_size() {
  return output_capacity;
}

// The modules in the order a line is searched for them, for the page's
// summary.
[[clang::export_name("module_count")]] int count_of_modules() {
  return module_count;
}
[[clang::export_name("module_name")]] const char *name_of_module(int index) {
  return index >= 0 && index < module_count ? module_table[index].name
                                            : nullptr;
}
}
