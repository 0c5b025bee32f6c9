// WebAssembly platform layer: the page's script lends the bytes. The
// module imports a read and a write function from it, runs the filter over
// two fixed buffers in its own linear memory, and hands a failure to the
// script to say on the page. The memory is fixed in size: it never grows
// with the input.
//
// For the page's summary and view the layer also hands the script, in
// small arrays of records, each annotation as the filter makes it and, for
// every so many lines of the output, where a line starts: the script never
// reads the output again to learn either.
#include "../filter.h"
#include "../module_directory.h"
#include "line_marks.h"

// The functions the page's script provides, in the import module
// "ordnames". read and write may suspend the module while the script waits
// for the next piece of a file, or for a file it saves to.
extern "C" {
// Up to `capacity` bytes into `buffer`: the count, 0 at the end of the
// input, or a negative number when reading failed.
[[clang::import_module("ordnames"), clang::import_name("read")]] long
page_read(unsigned char *buffer, size_t capacity);
// All `size` bytes from `data`, after `marks` new records of line starts
// at mark_records(); false when they could not be taken.
[[clang::import_module("ordnames"), clang::import_name("write")]] bool
page_write(const unsigned char *data, size_t size, size_t marks);
// `count` new records of annotations at note_records().
[[clang::import_module("ordnames"), clang::import_name("notes")]] void
page_notes(size_t count);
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

// One annotation, as the script reads it: a Float64Array and an
// Int16Array over the same bytes.
struct NoteRecord {
  double line;
  int16_t module;
  int16_t ordinal;
  int16_t known;
  int16_t unused;
};
static_assert(sizeof(NoteRecord) == 16, "the script reads 16-byte notes");

constexpr size_t note_capacity = 4096;
NoteRecord notes[note_capacity];
size_t note_count = 0;

// A piece of output of at most output_capacity bytes holds at most one
// mark per mark_span_lines lines (of two bytes at least) and one per
// mark_span_bytes, and one more of each.
constexpr size_t mark_capacity =
    static_cast<size_t>(output_capacity / 2 / mark_span_lines +
                        output_capacity / mark_span_bytes + 2);
LineMark marks[mark_capacity];
LineMarks line_marks;

void hand_over_notes() {
  if (note_count > 0)
    page_notes(note_count);
  note_count = 0;
}

void note(void * /*context*/, const AnnotationNote &annotation) {
  if (note_count == note_capacity)
    hand_over_notes();
  notes[note_count++] = {static_cast<double>(annotation.line),
                         annotation.module, annotation.ordinal,
                         static_cast<int16_t>(annotation.known ? 1 : 0), 0};
}

// Where a Ctrl-Z ended the input, as an offset; negative while none has.
double cut_offset = -1;
void input_cut(void * /*context*/, uint64_t offset) {
  cut_offset = static_cast<double>(offset);
}

long read_input(void * /*context*/, unsigned char *buffer, size_t capacity) {
  return page_read(buffer, capacity);
}

// The notes of the lines in a piece come before it, as the filter makes
// them before it writes them. The script gets pieces no larger than the
// output buffer, whose marks fit their array.
bool write_output(void * /*context*/, const unsigned char *data, size_t size) {
  hand_over_notes();
  while (size > 0) {
    const size_t n = size < output_capacity ? size : output_capacity;
    if (!page_write(data, n, line_marks.mark(data, n, marks)))
      return false;
    data += n;
    size -= n;
  }
  return true;
}

// The script holds the reason, so the error code says nothing here.
void report(const char *what, int /*error*/) { page_report(what); }

// Where the script finds a name: the name_of export copies it here.
unsigned char name_buffer[name_copy_size + 1];

} // namespace

extern "C" {

// One run over the whole input; the exit status the command-line program
// would give. An instance serves one run.
[[clang::export_name("run")]] int run() {
  const ByteStreams streams{nullptr, read_input, write_output};
  const FilterBuffers buffers{input_buffer, input_capacity, output_buffer,
                              output_capacity};
  cut_offset = -1;
  const AnnotationObserver observer{nullptr, note, input_cut};
  const FilterResult result = run_filter(streams, buffers, &observer);
  hand_over_notes();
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

// The records handed over by the notes and write imports.
[[clang::export_name("note_records")]] const NoteRecord *note_records() {
  return notes;
}
[[clang::export_name("mark_records")]] const LineMark *mark_records() {
  return marks;
}
// The offset of the Ctrl-Z that ended the input (the bytes before it are
// all that were annotated), or -1 when the input ran to its end.
[[clang::export_name("input_cut_at")]] double input_cut_at() {
  return cut_offset;
}
// The lines of the output so far: every one ends in CR LF.
[[clang::export_name("output_lines")]] double output_lines() {
  return static_cast<double>(line_marks.lines());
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
// The name of an import at name_buffer(): its length, 0 when the module
// has no row of that ordinal.
[[clang::export_name("name_of")]] int name_of(int module, int ordinal) {
  if (module < 0 || module >= module_count)
    return 0;
  const char *name = find_ordinal_name(static_cast<int16_t>(module),
                                       static_cast<int16_t>(ordinal));
  if (name == nullptr)
    return 0;
  const uint8_t length = name_length_of(name);
  for (uint8_t i = 0; i < length; ++i)
    name_buffer[i] = static_cast<unsigned char>(name[i]);
  return length;
}
[[clang::export_name("name_buffer")]] const unsigned char *name_at() {
  return name_buffer;
}
}
