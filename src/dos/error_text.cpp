/*
 * Finds the text for a DOS error code by a linear search of a constant table.
 */
#include "error_text.h"

namespace {

struct ErrorText {
  uint16_t code;
  const char *text;
};

// Entries may stand in any order; of two with the same code, only the first would be found.
constexpr ErrorText error_texts[] = {
    {0x05, "access denied"},        {0x06, "invalid handle"},
    {0x13, "disk write-protected"}, {0x15, "drive not ready"},
    {0x17, "data error"},           {0x19, "seek error"},
    {0x1b, "sector not found"},     {0x1d, "write fault"},
    {0x1e, "read fault"},           {0x1f, "general failure"},
    {dos::disk_full, "disk full"},
};

} // namespace

const char *dos::error_text(uint16_t code) {
  for (const ErrorText &entry : error_texts)
    // No <algorithm> in the freestanding build.
    // cppcheck-suppress useStlAlgorithm
    if (entry.code == code)
      return entry.text;
  // The caller, report(), then prints the code in decimal.
  return nullptr;
}
