// Runs a command and reports its peak resident memory, read with
// getrusage(RUSAGE_CHILDREN) once it has ended, so that tests and the
// benchmark need nothing beyond the C library to measure it.
//   peak_memory KIB_FILE COMMAND [ARGUMENT...]
// Standard input and output pass to COMMAND untouched; the peak, in KiB,
// is written to KIB_FILE. The exit status is COMMAND's (128 + the signal
// when a signal ended it).
#include <errno.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc < 3) {
    fputs("usage: peak_memory KIB_FILE COMMAND [ARGUMENT...]\n", stderr);
    return 2;
  }
  const pid_t child = fork();
  if (child < 0) {
    perror("peak_memory: fork");
    return 2;
  }
  if (child == 0) {
    execvp(argv[2], argv + 2);
    perror("peak_memory: exec");
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      perror("peak_memory: waitpid");
      return 2;
    }
  }
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  FILE *out = fopen(argv[1], "w");
  if (out == nullptr || fprintf(out, "%ld\n", usage.ru_maxrss) < 0 ||
      fclose(out) != 0) {
    perror("peak_memory: cannot write the figure");
    return 2;
  }
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}
