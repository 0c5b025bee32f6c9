// Words of a line: loading eight bytes of it at once, with the bytes past
// its end made zero, and the masked-word confirm of the names that stand
// at a place. The rule for loads that run past the bytes that count is
// spelled here: such bytes are loaded only where `loadable` allows, and
// are zeroed before anything reads them, so that they never count.
#pragma once

#include "bytes.h"
#include "name_index.h"

#include <stddef.h>
#include <stdint.h>

namespace line_words {

using name_index::big_endian;
using name_index::ModuleSet;
using name_index::word_size;

inline uint64_t load_word(const unsigned char *at) {
  uint64_t word;
  bytes::copy(reinterpret_cast<unsigned char *>(&word), at, word_size);
  return word;
}

// For each count of 0 to 8, the mask of that many first bytes of a word
// in memory.
struct FirstBytes {
  uint64_t masks[word_size + 1];
};

constexpr FirstBytes first_bytes_masks() {
  FirstBytes built{};
  for (size_t count = 0; count <= word_size; ++count) {
    unsigned char bytes[word_size] = {};
    for (size_t k = 0; k < count; ++k)
      bytes[k] = 0xff;
    built.masks[count] = name_index::word_of(bytes);
  }
  return built;
}

inline constexpr FirstBytes first_bytes = first_bytes_masks();

// The word at `at` of a line that ends at `end` (at <= end), the bytes
// past the end zeroed; eight bytes can be loaded at `at`.
inline uint64_t line_word(const unsigned char *at, const unsigned char *end) {
  const uint64_t word = load_word(at);
  const auto room = static_cast<size_t>(end - at);
  return room >= word_size ? word : word & first_bytes.masks[room];
}

// The same where bytes up to `loadable` only may be loaded: a whole word
// where it fits, else the bytes before `end` one by one, in a register.
inline uint64_t word_at(const unsigned char *at, const unsigned char *end,
                        const unsigned char *loadable) {
  if (loadable - at >= static_cast<ptrdiff_t>(word_size))
    return line_word(at, end);
  unsigned char bytes[word_size] = {};
  for (ptrdiff_t k = 0; k < end - at && k < static_cast<ptrdiff_t>(word_size);
       ++k)
    bytes[k] = at[k];
  return name_index::word_of(bytes);
}

// The modules whose names begin the word `word`, which starts with
// `first`: one masked word compare for each name of the group of `first`,
// without a branch between them. Bytes past the end of a line are zero in
// `word`, so that a name that does not fit, having no zero byte, is no
// match.
template <const auto &index>
[[gnu::always_inline]] inline ModuleSet names_in_word(uint64_t word,
                                                      unsigned char first) {
  const auto &group = index.groups[index.group_of[first]];
  ModuleSet modules = 0;
  for (const name_index::Name &name : group.names) {
    const bool match = ((word ^ name.word) & name.mask) == 0;
    modules |= static_cast<ModuleSet>(name.module & -ModuleSet{match});
  }
  return modules;
}

// The modules whose names begin at `at`, in a piece ending at `end`
// (at < end); bytes up to `loadable` may be loaded.
template <const auto &index>
[[gnu::always_inline]] inline ModuleSet
names_at(const unsigned char *at, const unsigned char *end,
         const unsigned char *loadable) {
  return names_in_word<index>(word_at(at, end, loadable), *at);
}

} // namespace line_words
