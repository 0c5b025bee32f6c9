// POSIX platform layer: standard input and output through read(2) and
// write(2), failures reported on standard error, and the exit status.
#include "filter.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t input_capacity = size_t{256} * 1024;
constexpr size_t output_capacity = size_t{256} * 1024;

unsigned char input_buffer[input_capacity];
unsigned char output_buffer[output_capacity];

struct StreamState {
  size_t write_limit = output_capacity; // the most one write(2) is given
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
    const size_t piece = size < state->write_limit ? size : state->write_limit;
    const ssize_t n = write(STDOUT_FILENO, data, piece);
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

// Pipe sizes are Linux's; its C library may leave the fcntl commands
// unnamed under strict standard modes, and other systems have none.
#if defined(F_SETPIPE_SZ) && defined(F_GETPIPE_SZ)
constexpr int set_pipe_size = F_SETPIPE_SZ;
constexpr int get_pipe_size = F_GETPIPE_SZ;
#elif defined(__linux__)
constexpr int set_pipe_size = 1031;
constexpr int get_pipe_size = 1032;
#else
constexpr int set_pipe_size = 0;
constexpr int get_pipe_size = 0;
#endif
constexpr bool pipes_have_sizes = get_pipe_size != 0;

// What a pipe at either end is grown to: four times the buffers, so that
// the process at the other end can fall a few reads or writes behind
// before either waits on the other, which costs more than the copying
// when the two run on different processors. It is also the largest pipe
// an unprivileged process may ask for by default, and asking for more
// would only take from the user's share of pipe memory.
constexpr int wanted_pipe_size = 1024 * 1024;

// Grows the pipe at `fd`, if it is one, towards `wanted_pipe_size`, and
// returns its size in bytes then; 0 when `fd` is no pipe or its size
// cannot be known. A pipe that is already as big or bigger is left alone.
// A size past the system's limit or past the user's share of pipe memory
// is refused with EPERM, and half of it is asked for then, down to the
// size the pipe has: that finds the limit without reading it from /proc,
// so the program reads no files, also where /proc is not mounted, and the
// common case takes one call. Any other refusal (EBUSY, or EINVAL from a
// kernel without the command) keeps the pipe as it is, without a word.
size_t grow_pipe(int fd) {
  if constexpr (!pipes_have_sizes)
    return 0;
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISFIFO(status.st_mode))
    return 0;
  const int size = fcntl(fd, get_pipe_size);
  if (size <= 0)
    return 0;
  for (int wanted = wanted_pipe_size; wanted > size; wanted /= 2) {
    const int grown = fcntl(fd, set_pipe_size, wanted);
    if (grown > 0)
      return static_cast<size_t>(grown);
    if (errno != EPERM)
      break;
  }
  return static_cast<size_t>(size);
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
  grow_pipe(STDIN_FILENO);
  // Into a pipe that stays smaller than the output buffer, writes of at
  // most its size go in whole once the reader has emptied it, instead of
  // the writer being woken again for each piece the reader takes. So the
  // output buffer gathers no more than the pipe holds, and the spans the
  // filter writes straight from the input buffer, which can be longer,
  // go in pieces of that size too.
  const size_t pipe_size = grow_pipe(STDOUT_FILENO);
  const size_t output_size =
      pipe_size >= minimum_buffer_capacity && pipe_size < output_capacity
          ? pipe_size
          : output_capacity;
  StreamState state;
  state.write_limit = output_size;
  const ByteStreams streams{&state, read_input, write_output};
  const FilterBuffers buffers{input_buffer, input_capacity, output_buffer,
                              output_size};
  // The errors are read once the run is over.
  const FilterResult result = run_filter(streams, buffers);
  // A reader that went away is how a pipeline says it has seen enough.
  return exit_status(result, state.read_errno, state.write_errno,
                     state.write_errno == EPIPE, report);
}
