#include "module_directory.h"

#include "tables/tables.h"

constexpr ModuleEntry module_table[] = {
    {tables::gdi, "GDI", tables::gdi_rows},
    {tables::kernel, "KERNEL", tables::kernel_rows},
    {tables::user, "USER", tables::user_rows},
    {tables::lzexpand, "LZEXPAND", tables::lzexpand_rows},
    {tables::wifeman, "WIFEMAN", tables::wifeman_rows},
    {tables::win87em, "WIN87EM", tables::win87em_rows},
    {tables::winnls, "WINNLS", tables::winnls_rows},
    {tables::beep, "BEEP", tables::beep_rows},
    {tables::comm, "COMM", tables::comm_rows},
    {tables::egcn4, "EGCN4", tables::egcn4_rows},
    {tables::keyboard, "KEYBOARD", tables::keyboard_rows},
    {tables::mouse, "MOUSE", tables::mouse_rows},
    {tables::system, "SYSTEM", tables::system_rows},
};

constexpr int16_t module_count = sizeof module_table / sizeof module_table[0];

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
    const int middle = (low + high) / 2;
    const int16_t found = module.entries[middle].ordinal;
    if (found == ordinal)
      return module.entries[middle].name;
    // Written as selections, which compile without a branch to mispredict.
    const bool above = found > ordinal;
    high = above ? middle - 1 : high;
    low = above ? low : middle + 1;
  }
  return nullptr;
}
