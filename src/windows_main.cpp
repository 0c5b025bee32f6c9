// Windows console platform layer: standard input and output through
// ReadFile and WriteFile on the standard handles, so that no C runtime text
// translation comes between the program and its bytes; failures reported
// on standard error, and the exit status.
#include "filter.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace {

constexpr size_t input_capacity = size_t{256} * 1024;
constexpr size_t output_capacity = size_t{256} * 1024;

// The most asked of one ReadFile or WriteFile call.
constexpr DWORD largest_transfer = 1 << 30;

unsigned char input_buffer[input_capacity];
unsigned char output_buffer[output_capacity];

struct StreamState {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  bool input_is_pipe = false;
  DWORD read_error = 0;
  DWORD write_error = 0;
};

// The errors with which writing to a pipe fails once its reader is gone:
// Windows says the pipe is being closed or broken, Wine that it is not
// connected.
bool reader_went_away(DWORD error) {
  return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
         error == ERROR_PIPE_NOT_CONNECTED;
}

DWORD transfer_size(size_t size) {
  return size < largest_transfer ? static_cast<DWORD>(size) : largest_transfer;
}

// A read of no bytes ends a file or a console's input. A Windows pipe
// ends with ERROR_BROKEN_PIPE instead: no bytes from a pipe whose writer
// still holds it (PeekNamedPipe answers) come from a zero-length write, and
// the read is made again. Wine gives Unix pipes the pipe type, and those
// end with a read of no bytes; PeekNamedPipe does not answer for them.
bool writer_still_there(HANDLE pipe) {
  DWORD available = 0;
  return PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) != 0;
}

long read_input(void *context, unsigned char *buffer, size_t capacity) {
  auto *state = static_cast<StreamState *>(context);
  for (;;) {
    DWORD n = 0;
    if (ReadFile(state->input, buffer, transfer_size(capacity), &n, nullptr)) {
      if (n == 0 && state->input_is_pipe && writer_still_there(state->input))
        continue;
      return static_cast<long>(n);
    }
    const DWORD error = GetLastError();
    // A pipe whose writer has closed it, or a file read to its end.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
      return 0;
    state->read_error = error;
    return -1;
  }
}

bool write_output(void *context, const unsigned char *data, size_t size) {
  auto *state = static_cast<StreamState *>(context);
  while (size > 0) {
    DWORD n = 0;
    if (!WriteFile(state->output, data, transfer_size(size), &n, nullptr)) {
      state->write_error = GetLastError();
      return false;
    }
    if (n == 0) {
      state->write_error = ERROR_WRITE_FAULT;
      return false;
    }
    data += n;
    size -= n;
  }
  return true;
}

// The system's text for `error`, in English where the system has it (as
// strerror gives it in the C locale), else in the system's language.
void describe(DWORD error, char *text, DWORD capacity) {
  constexpr DWORD flags =
      FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  constexpr DWORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  DWORD size =
      FormatMessageA(flags, nullptr, error, english, text, capacity, nullptr);
  if (size == 0)
    size = FormatMessageA(flags, nullptr, error, 0, text, capacity, nullptr);
  if (size == 0) {
    snprintf(text, capacity, "system error %lu", error);
    return;
  }
  // The text comes with a line end of its own.
  while (size > 0 && (text[size - 1] == '\r' || text[size - 1] == '\n' ||
                      text[size - 1] == ' '))
    --size;
  text[size] = '\0';
}

void report(const char *what, DWORD error) {
  char reason[512];
  describe(error, reason, sizeof reason);
  HANDLE standard_error = GetStdHandle(STD_ERROR_HANDLE);
  const char *parts[] = {"ordnames: ", what, ": ", reason, "\r\n"};
  for (const char *part : parts) {
    size_t size = strlen(part);
    while (size > 0) {
      DWORD n = 0;
      if (!WriteFile(standard_error, part, transfer_size(size), &n, nullptr) ||
          n == 0)
        return;
      part += n;
      size -= n;
    }
  }
}

} // namespace

int main() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  StreamState state{input, GetStdHandle(STD_OUTPUT_HANDLE),
                    GetFileType(input) == FILE_TYPE_PIPE};
  const ByteStreams streams{&state, read_input, write_output};
  const FilterBuffers buffers{input_buffer, input_capacity, output_buffer,
                              output_capacity};
  // The errors are read once the run is over.
  const FilterResult result = run_filter(streams, buffers);
  // A reader that went away is how a pipeline says it has seen enough.
  return exit_status(result, state.read_error, state.write_error,
                     reader_went_away(state.write_error), report);
}
