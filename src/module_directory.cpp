#include "module_directory.h"

static_assert(module_count == 13);
static_assert(tables::gdi_rows + tables::kernel_rows + tables::user_rows +
                  tables::lzexpand_rows + tables::wifeman_rows +
                  tables::win87em_rows + tables::winnls_rows +
                  tables::beep_rows + tables::comm_rows + tables::egcn4_rows +
                  tables::keyboard_rows + tables::mouse_rows +
                  tables::system_rows ==
              1024);

static_assert(sizeof module_lookup / sizeof module_lookup[0] == module_count);

namespace {

// Binary search over one module's ordinals; only rows 0 to count - 1 are
// read. The rows from `low` to `high` hold the last one whose ordinal is
// not above the one sought, if any row is. Each step halves them, keeping
// the upper half when its first row is not above: the steps depend on the
// count alone, and the choice of half is a select rather than a branch,
// which would mispredict about every other time.
int find_ordinal_row(int16_t module_index, int16_t ordinal) {
  const int16_t *ordinals = module_lookup[module_index].ordinals;
  const int count = module_table[module_index].count;
  if (count == 0)
    return -1;
  int low = 0;
  for (int rows = count; rows > 1;) { // rows = high - low + 1
    const int lower_half = rows / 2;
    const int middle = low + lower_half;
    low = ordinals[middle] > ordinal ? low : middle;
    rows -= lower_half;
  }
  return ordinals[low] == ordinal ? low : -1;
}

} // namespace

const char *find_ordinal_name(int16_t module_index, int16_t ordinal) {
  const int row = find_ordinal_row(module_index, ordinal);
  return row < 0 ? nullptr : module_table[module_index].entries[row].name;
}

Annotation annotation_of(int16_t module_index, int16_t ordinal) {
  const int row = find_ordinal_row(module_index, ordinal);
  if (row < 0)
    return {true, nullptr, 0};
  return {true, module_table[module_index].entries[row].name,
          module_lookup[module_index].name_lengths[row]};
}
