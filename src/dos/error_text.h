// Short texts for the DOS error codes a read or write of a handle can end
// with, for the messages on standard error.
#pragma once

#include <stdint.h>

namespace dos {

// DOS's code for "insufficient disk space". A write to a full disk does
// not set it (it just writes fewer bytes), so the platform layer does.
constexpr uint16_t disk_full = 0x27;

// The text for `code`, or a null pointer for a code without one.
const char *error_text(uint16_t code);

} // namespace dos
