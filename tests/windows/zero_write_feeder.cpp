// Test helper: runs a program with a Windows pipe for its standard input
// and feeds it this process's standard input in short pieces, with a
// zero-length write before each piece and after the last, so that the
// program's reads return no bytes while the pipe is still open.
//   zero_write_feeder PROGRAM
// Windows passes a zero-length write on to a waiting reader on any pipe;
// Wine drops it on a pipe of bytes and keeps it as an empty message on a
// pipe of messages read as messages. So the pipe is a named pipe of
// messages, and each read returns one piece or one empty message. The
// pieces are short, so that the program's reads, which ask for far more,
// never cut one (that would fail with ERROR_MORE_DATA).
// The program writes straight to this process's standard output and
// error. The exit status is the program's.
#include <windows.h>

#include <string.h>

namespace {

// Short enough that the zero-length writes fall inside lines.
constexpr DWORD piece = 7;
constexpr DWORD chunk_size = 4096;

bool write_all(HANDLE to, const unsigned char *data, DWORD size) {
  while (size > 0) {
    DWORD written = 0;
    if (!WriteFile(to, data, size, &written, nullptr) || written == 0)
      return false;
    data += written;
    size -= written;
  }
  return true;
}

bool write_nothing(HANDLE to) {
  DWORD written = 0;
  return WriteFile(to, "", 0, &written, nullptr) != 0;
}

void feed(HANDLE from, HANDLE to) {
  unsigned char buffer[chunk_size];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(from, buffer, sizeof buffer, &n, nullptr) || n == 0)
      break;
    for (DWORD at = 0; at < n; at += piece) {
      const DWORD size = n - at < piece ? n - at : piece;
      if (!write_nothing(to) || !write_all(to, buffer + at, size))
        return;
    }
  }
  write_nothing(to);
}

HANDLE inheritable(HANDLE handle) {
  HANDLE copy = nullptr;
  DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0,
                  TRUE, DUPLICATE_SAME_ACCESS);
  return copy;
}

} // namespace

int main(int argc, char **argv) {
  if (argc != 2 || strlen(argv[1]) > MAX_PATH)
    return 2;
  char name[64];
  wsprintfA(name, "\\\\.\\pipe\\ordnames-zero-write-%lu",
            GetCurrentProcessId());
  HANDLE input_read =
      CreateNamedPipeA(name, PIPE_ACCESS_INBOUND,
                       PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                       0, chunk_size, 0, nullptr);
  if (input_read == INVALID_HANDLE_VALUE)
    return 2;
  HANDLE input_write =
      CreateFileA(name, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  if (input_write == INVALID_HANDLE_VALUE)
    return 2;

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(input_read);
  startup.hStdOutput = inheritable(GetStdHandle(STD_OUTPUT_HANDLE));
  startup.hStdError = inheritable(GetStdHandle(STD_ERROR_HANDLE));
  char command[MAX_PATH + 3];
  wsprintfA(command, "\"%s\"", argv[1]);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr,
                      nullptr, &startup, &process))
    return 2;
  // Only the program holds its end of the pipe now.
  CloseHandle(startup.hStdInput);
  CloseHandle(startup.hStdOutput);
  CloseHandle(startup.hStdError);
  CloseHandle(input_read);

  feed(GetStdHandle(STD_INPUT_HANDLE), input_write);
  CloseHandle(input_write);

  DWORD status = 2;
  WaitForSingleObject(process.hProcess, INFINITE);
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
