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

// Binary search over one module's ordinals; only rows 0 to count - 1 are
// read.
namespace {

int find_ordinal_row(int16_t module_index, int16_t ordinal) {
  const int16_t *ordinals = module_lookup[module_index].ordinals;
  int low = 0;
  int high = module_table[module_index].count - 1;
  while (low <= high) {
    const int middle = static_cast<int>(static_cast<unsigned>(low + high) / 2);
    const int16_t found = ordinals[middle];
    if (found == ordinal)
      return middle;
    // Which half goes on is chosen with masks rather than a branch: it is
    // a coin toss that a branch would often mispredict.
    const int above = -static_cast<int>(found > ordinal); // all ones if so
    high = ((middle - 1) & above) | (high & ~above);
    low = (low & above) | ((middle + 1) & ~above);
  }
  return -1;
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
