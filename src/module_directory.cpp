// The rows of all modules and the rank index of their ordinals, built at
// compile time from the directory's list.
#include "module_directory.h"

namespace {

using tables::length_of;

constexpr bool all_rows_valid() {
  bool valid = true;
  for (const tables::ListedModule &module : module_list)
    valid = valid && tables::rows_are_valid(module, name_copy_size);
  return valid;
}
static_assert(all_rows_valid(),
              "rows of ordinals from 1 in strictly ascending order, each "
              "name 1 to name_copy_size bytes");
static_assert(module_count <= INT8_MAX, "Annotation::module is 8 bits wide");

// The bytes of all names, each with its length before it and its
// terminating NUL after it.
constexpr size_t pool_size() {
  size_t size = 0;
  for (const tables::ListedModule &module : module_list)
    for (int16_t r = 0; r < module.count; ++r)
      size += 1 + length_of(module.rows[r].name) + 1;
  return size;
}

// The names one after another, each after a byte that holds its length,
// and `name_copy_size` bytes after the last, which a fixed-size copy of it
// may read.
struct NamePool {
  char text[pool_size() + name_copy_size];
};

constexpr NamePool build_pool() {
  NamePool pool{};
  size_t at = 0;
  for (const tables::ListedModule &module : module_list)
    for (int16_t r = 0; r < module.count; ++r) {
      const char *name = module.rows[r].name;
      const size_t length = length_of(name);
      pool.text[at++] = static_cast<char>(length);
      for (size_t k = 0; k < length; ++k)
        pool.text[at++] = name[k];
      pool.text[at++] = '\0';
    }
  return pool;
}

constexpr NamePool name_pool = build_pool();

constexpr DirectoryRows build_rows() {
  DirectoryRows rows{};
  size_t at = 0;
  int row = 0;
  for (const tables::ListedModule &module : module_list)
    for (int16_t r = 0; r < module.count; ++r) {
      rows.entries[row++] = {module.rows[r].ordinal, &name_pool.text[at + 1]};
      at += 1 + length_of(module.rows[r].name) + 1;
    }
  return rows;
}

constexpr lookup::RankWords build_rank_words() {
  using lookup::ordinals_per_word;
  lookup::RankWords built{};
  for (int m = 0; m < module_count; ++m) {
    const tables::ListedModule &module = module_list[m];
    const unsigned first_word = lookup::spans.of[m].first_word;
    int16_t r = 0;
    for (unsigned w = 0; w < lookup::words_of(m); ++w) {
      // The rows before this word's first ordinal.
      while (r < module.count && static_cast<unsigned>(module.rows[r].ordinal) <
                                     w * ordinals_per_word)
        ++r;
      built.first_rows[first_word + w] =
          static_cast<uint16_t>(first_row_of(m) + r);
    }
    for (r = 0; r < module.count; ++r) {
      const auto ordinal = static_cast<unsigned>(module.rows[r].ordinal);
      built.bits[first_word + ordinal / ordinals_per_word] |=
          uint32_t{1} << (ordinal % ordinals_per_word);
    }
  }
  return built;
}

} // namespace

constexpr DirectoryRows directory_rows = build_rows();

constexpr lookup::RankWords lookup::rank_words = build_rank_words();

const char *find_ordinal_name(int16_t module_index, int16_t ordinal) {
  const OrdinalEntry *row = lookup::row_of(module_index, ordinal);
  return row == nullptr ? nullptr : row->name;
}

Annotation annotation_of(int16_t module_index, int16_t ordinal) {
  return lookup::annotation_in(module_index, ordinal);
}
