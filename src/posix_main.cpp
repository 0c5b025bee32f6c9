// POSIX platform layer: standard input and output through read(2) and
// write(2), failures reported on standard error, and the exit status.
#include "filter.h"

#include <errno.h>
#include <poll.h>
#include <string.h>
#include <unistd.h>

namespace {

constexpr size_t input_capacity = size_t{256} * 1024;
constexpr size_t output_capacity = size_t{256} * 1024;

unsigned char input_buffer[input_capacity];
unsigned char output_buffer[output_capacity];

struct StreamState {
  int read_errno = 0;
  int write_errno = 0;
};

// Waits until a descriptor left in non-blocking mode by whoever opened it
// is ready, so that EAGAIN is not mistaken for a failure.
void wait_for(int fd, short events) {
  pollfd waiting{fd, events, 0};
  while (poll(&waiting, 1, -1) < 0 && errno == EINTR) {
  }
}

long read_input(void *context, unsigned char *buffer, size_t capacity) {
  auto *state = static_cast<StreamState *>(context);
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, buffer, capacity);
    if (n >= 0)
      return static_cast<long>(n);
    if (errno == EAGAIN || errno == EWOULDBLOCK)
      wait_for(STDIN_FILENO, POLLIN);
    else if (errno != EINTR) {
      state->read_errno = errno;
      return -1;
    }
  }
}

bool write_output(void *context, const unsigned char *data, size_t size) {
  auto *state = static_cast<StreamState *>(context);
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      wait_for(STDOUT_FILENO, POLLOUT);
    } else if (n == 0 || errno != EINTR) {
      state->write_errno = n == 0 ? EIO : errno;
      return false;
    }
  }
  return true;
}

void report(const char *what, int error) {
  const char *reason = strerror(error);
  const char *parts[] = {"ordnames: ", what, ": ", reason, "\n"};
  for (const char *part : parts) {
    size_t size = strlen(part);
    while (size > 0) {
      const ssize_t n = write(STDERR_FILENO, part, size);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return;
      part += n;
      size -= static_cast<size_t>(n);
    }
  }
}

} // namespace

int main() {
  StreamState state;
  const ByteStreams streams{&state, read_input, write_output};
  const FilterBuffers buffers{input_buffer, input_capacity, output_buffer,
                              output_capacity};
  // The errors are read once the run is over.
  const FilterResult result = run_filter(streams, buffers);
  // A reader that went away is how a pipeline says it has seen enough.
  return exit_status(result, state.read_errno, state.write_errno,
                     state.write_errno == EPIPE, report);
}
