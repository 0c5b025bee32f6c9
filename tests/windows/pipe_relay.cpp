// Test helper: runs a program with Windows pipes for its standard input and
// output, as cmd.exe does for `type in.lst | ordnames | more`, relaying
// this process's standard input into the one and the other out to
// standard output.
//   pipe_relay PROGRAM [STOP_AFTER]
// With STOP_AFTER, the output pipe is closed once that many bytes have come
// through, as a reader that has seen enough does. The exit status is the
// program's.
#include <windows.h>

#include <stdlib.h>
#include <string.h>

namespace {

constexpr DWORD chunk = 4096;

// Copies `from` to `to` until either fails or `limit` bytes have passed.
void relay(HANDLE from, HANDLE to, unsigned long long limit) {
  unsigned char buffer[chunk];
  unsigned long long passed = 0;
  while (passed < limit) {
    DWORD n = 0;
    if (!ReadFile(from, buffer, chunk, &n, nullptr) || n == 0)
      return;
    if (limit - passed < n)
      n = static_cast<DWORD>(limit - passed);
    DWORD written = 0;
    if (!WriteFile(to, buffer, n, &written, nullptr) || written != n)
      return;
    passed += n;
  }
}

HANDLE program_input = nullptr;

DWORD WINAPI feed_program(void *) {
  relay(GetStdHandle(STD_INPUT_HANDLE), program_input, ~0ULL);
  CloseHandle(program_input);
  return 0;
}

HANDLE inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0,
                  TRUE, DUPLICATE_SAME_ACCESS);
  return copy;
}

} // namespace

int main(int argc, char **argv) {
  if (argc < 2 || strlen(argv[1]) > MAX_PATH)
    return 2;
  const unsigned long long stop_after =
      argc > 2 ? strtoull(argv[2], nullptr, 10) : ~0ULL;

  HANDLE input_read = nullptr;
  HANDLE output_write = nullptr;
  HANDLE output_read = nullptr;
  if (!CreatePipe(&input_read, &program_input, nullptr, 0) ||
      !CreatePipe(&output_read, &output_write, nullptr, 0))
    return 2;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(input_read);
  startup.hStdOutput = inheritable(output_write);
  startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
  char command[MAX_PATH + 3];
  wsprintfA(command, "\"%s\"", argv[1]);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process))
    return 2;
  // Only the program holds its ends of the pipes now.
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  CloseHandle(input_read);
  CloseHandle(output_write);

  HANDLE feeder = CreateThread(nullptr, 0, feed_program, nullptr, 0, nullptr);
  relay(output_read, GetStdHandle(STD_OUTPUT_HANDLE), stop_after);
  CloseHandle(output_read);

  DWORD status = 2;
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &status);
  // The feeder ends once its input does or the program's pipe fails. It is
  // waited for (a minute at most) rather than cut off at exit: Wine has
  // been seen to kill a loaded process outright when it exits with a
  // thread still blocked in a read.
  constexpr DWORD feeder_wait_ms = 60 * 1000;
  if (feeder != nullptr)
    WaitForSingleObject(feeder, feeder_wait_ms);
  return static_cast<int>(status);
}
