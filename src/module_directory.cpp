#include "module_directory.h"

static_assert(module_count == 13);
static_assert(tables::gdi_rows + tables::kernel_rows + tables::user_rows +
                  tables::lzexpand_rows + tables::wifeman_rows +
                  tables::win87em_rows + tables::winnls_rows +
                  tables::beep_rows + tables::comm_rows + tables::egcn4_rows +
                  tables::keyboard_rows + tables::mouse_rows +
                  tables::system_rows ==
              1024);

const char *find_ordinal_name(int16_t module_index, int16_t ordinal) {
  const OrdinalEntry *row = lookup::row_of(module_index, ordinal);
  return row == nullptr ? nullptr : row->name;
}

Annotation annotation_of(int16_t module_index, int16_t ordinal) {
  return lookup::annotation_in(module_index, ordinal);
}
