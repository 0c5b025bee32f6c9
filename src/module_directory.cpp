#include "module_directory.h"

static_assert(module_count == 13);
static_assert(tables::gdi_rows + tables::kernel_rows + tables::user_rows +
                  tables::lzexpand_rows + tables::wifeman_rows +
                  tables::win87em_rows + tables::winnls_rows +
                  tables::beep_rows + tables::comm_rows + tables::egcn4_rows +
                  tables::keyboard_rows + tables::mouse_rows +
                  tables::system_rows ==
              1024);

// Binary search over one module's rows; only rows 0 to count - 1 are read.
const char *find_ordinal_name(int16_t module_index, int16_t ordinal) {
  const ModuleEntry &module = module_table[module_index];
  int low = 0;
  int high = module.count - 1;
  while (low <= high) {
    const int middle = static_cast<int>(static_cast<unsigned>(low + high) / 2);
    const int16_t found = module.entries[middle].ordinal;
    if (found == ordinal)
      return module.entries[middle].name;
    // Which half goes on is chosen with masks rather than a branch: it is
    // a coin toss that a branch would often mispredict.
    const int above = -static_cast<int>(found > ordinal); // all ones if so
    high = ((middle - 1) & above) | (high & ~above);
    low = (low & above) | ((middle + 1) & ~above);
  }
  return nullptr;
}
