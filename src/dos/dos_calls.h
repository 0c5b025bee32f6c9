// The MS-DOS services the program uses, called through int 21h. In a .COM
// program all segment registers hold the program's one segment, so a near
// pointer is the DS:DX address DOS expects.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace dos {

constexpr uint16_t standard_input = 0;
constexpr uint16_t standard_output = 1;
constexpr uint16_t standard_error = 2;

// DOS moves at most this many bytes in one read or write call.
constexpr size_t max_transfer = 0xffff;

// What a read or write gave back: the bytes moved, or, when DOS set the
// carry flag, its error code.
struct Transfer {
  bool failed;
  uint16_t value;
};

inline uint16_t offset_of(const void *address) {
  return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(address));
}

// Function AH=3Fh or AH=40h on a handle.
inline Transfer transfer(uint16_t function, uint16_t handle, uint16_t offset,
                         uint16_t count) {
  uint16_t value;
  bool failed;
  asm volatile("int $0x21"
               : "=a"(value), "=@ccc"(failed)
               : "a"(function), "b"(handle), "c"(count), "d"(offset)
               : "memory");
  return {failed, value};
}

// Gives 0 bytes at the end of the input; the console gives a line at a time.
inline Transfer read(uint16_t handle, unsigned char *buffer, uint16_t count) {
  return transfer(0x3f00, handle, offset_of(buffer), count);
}

// A count of zero would truncate a file there, so callers never pass one.
// Fewer bytes written than asked for, without an error, means a full disk.
inline Transfer write(uint16_t handle, const void *data, uint16_t count) {
  return transfer(0x4000, handle, offset_of(data), count);
}

} // namespace dos
