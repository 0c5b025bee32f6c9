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

// Binary search over module M's ordinals; only its rows are read. `low`
// is the last row known not to lie above the ordinal sought, if any row
// does; the rows after it still in question number fewer than twice the
// step. The first step takes the rows past the largest power of two within
// the count, and each later one halves the step: the steps depend on the
// module alone, so each is a compare and a select with a constant offset,
// rather than a branch, which would mispredict about every other time.
template <int M> int find_row_in_module(int16_t ordinal) {
  const int16_t *const ordinals = module_lookup[M].ordinals;
  constexpr int count = module_table[M].count;
  static_assert(count > 0, "every module has rows");
  constexpr int top = 1 << (31 - __builtin_clz(static_cast<unsigned>(count)));
  const int16_t *low =
      ordinals[count - top] > ordinal ? ordinals : ordinals + (count - top);
  for (int by = top / 2; by > 0; by /= 2)
    low = low[by] > ordinal ? low : low + by;
  return *low == ordinal ? static_cast<int>(low - ordinals) : -1;
}

// The search of each module, by module index.
constexpr int (*row_finders[])(int16_t) = {
    &find_row_in_module<0>, &find_row_in_module<1>,  &find_row_in_module<2>,
    &find_row_in_module<3>, &find_row_in_module<4>,  &find_row_in_module<5>,
    &find_row_in_module<6>, &find_row_in_module<7>,  &find_row_in_module<8>,
    &find_row_in_module<9>, &find_row_in_module<10>, &find_row_in_module<11>,
    &find_row_in_module<12>};
static_assert(sizeof row_finders / sizeof row_finders[0] == module_count);

int find_ordinal_row(int16_t module_index, int16_t ordinal) {
  return row_finders[module_index](ordinal);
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
