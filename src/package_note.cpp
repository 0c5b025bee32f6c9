// The package-metadata note of the Linux programs: an ELF note in the
// section .note.package, owner "FDO", type 0xcafe1a7e, whose description
// is a JSON object naming the package, so that `readelf -n` shows the
// version without running the program. The JSON text comes from the build,
// in package_metadata.h (cmake/package_note.cmake).
#include "package_metadata.h"

#include <stdint.h>

namespace {

constexpr uint32_t note_type = 0xcafe1a7e;

// Note names and descriptions are padded to 4 bytes.
constexpr uint32_t padded(uint32_t size) { return (size + 3) & ~uint32_t{3}; }

struct PackageNote {
  uint32_t name_size;
  uint32_t description_size;
  uint32_t type;
  char name[4];
  char description[padded(sizeof package_metadata)];
};

// The description is the JSON text with its terminating NUL.
constexpr PackageNote make_note() {
  PackageNote note{
      4, sizeof package_metadata, note_type, {'F', 'D', 'O', '\0'}, {}};
  for (uint32_t i = 0; i < sizeof package_metadata; ++i) {
    note.description[i] = package_metadata[i];
  }
  return note;
}

// Kept by the linker although no code refers to it; the assembler makes
// a section named .note* a note section, which the linker puts in a
// PT_NOTE segment.
[[gnu::used, gnu::section(".note.package")]] alignas(4) constexpr PackageNote
    package_note = make_note();

// The layout readers of notes expect: the three words, then the owner
// and the description, each padded, with nothing between them; the sizes
// count the terminating NULs.
static_assert(sizeof(PackageNote) == 3 * sizeof(uint32_t) +
                                         sizeof package_note.name +
                                         sizeof package_note.description);
static_assert(package_note.name[package_note.name_size - 1] == '\0');
static_assert(package_note.description_size <=
                  sizeof package_note.description &&
              package_note.description[package_note.description_size - 1] ==
                  '\0');

} // namespace
