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

constexpr int most_rows() {
  int most = 0;
  for (const ModuleEntry &module : module_table)
    // No <algorithm> in the freestanding build.
    // cppcheck-suppress useStlAlgorithm
    most = module.count > most ? module.count : most;
  return most;
}

// Binary search over one module's ordinals; only rows 0 to count - 1 are
// read. `low` is the last row known not to lie above the ordinal sought,
// if any row does; the rows after it still in question number fewer than
// twice the step. The first step takes the rows past the largest power of
// two within the count, and each later one halves the step: the steps
// depend on the count alone, and each is a select rather than a branch,
// which would mispredict about every other time.
int find_ordinal_row(int16_t module_index, int16_t ordinal) {
  const int16_t *ordinals = module_lookup[module_index].ordinals;
  const int count = module_table[module_index].count;
  if (count == 0)
    return -1;
  const int halvings = 31 - __builtin_clz(static_cast<unsigned>(count));
  const int top = 1 << halvings;
  int low = ordinals[count - top] > ordinal ? 0 : count - top;
  const auto step = [&](int by) {
    low = ordinals[low + by] > ordinal ? low : low + by;
  };
  // The later steps unrolled, entered by their number: each is then a
  // compare and a select with a constant offset.
  static_assert(most_rows() < 1024, "nine halvings cover every module");
  switch (halvings) {
  case 9:
    step(256);
    [[fallthrough]];
  case 8:
    step(128);
    [[fallthrough]];
  case 7:
    step(64);
    [[fallthrough]];
  case 6:
    step(32);
    [[fallthrough]];
  case 5:
    step(16);
    [[fallthrough]];
  case 4:
    step(8);
    [[fallthrough]];
  case 3:
    step(4);
    [[fallthrough]];
  case 2:
    step(2);
    [[fallthrough]];
  case 1:
    step(1);
    [[fallthrough]];
  default:
    break;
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
