// The lookup of a name by ordinal, against the plain binary search over the
// module's rows, for every module and every 16-bit ordinal: whatever form
// the lookup takes, it returns the very same name pointer, or none, and
// the annotation of a line gets that name with its length.
#include "module_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace {

// The textbook search: halve the range of rows [low, high] until the
// ordinal is found or the range is empty.
const char *plain_binary_search(const ModuleEntry &module, int16_t ordinal) {
  int low = 0;
  int high = module.count - 1;
  while (low <= high) {
    const int middle = low + (high - low) / 2;
    const int16_t at = module.entries[middle].ordinal;
    if (at == ordinal)
      return module.entries[middle].name;
    if (at < ordinal)
      low = middle + 1;
    else
      high = middle - 1;
  }
  return nullptr;
}

TEST(LookupExhaustive, EveryOrdinalOfEveryModuleAsThePlainSearch) {
  for (int16_t module = 0; module < module_count; ++module) {
    SCOPED_TRACE(module_table[module].name);
    int found = 0;
    int mismatches = 0;
    for (int32_t ordinal = INT16_MIN; ordinal <= INT16_MAX; ++ordinal) {
      const auto o = static_cast<int16_t>(ordinal);
      const char *expected = plain_binary_search(module_table[module], o);
      const char *actual = find_ordinal_name(module, o);
      if (expected != nullptr)
        ++found;
      if (actual != expected && ++mismatches <= 5)
        ADD_FAILURE() << "ordinal " << ordinal << ": "
                      << (actual ? actual : "no name") << " instead of "
                      << (expected ? expected : "no name");
      // The annotation of a line takes the same row, and the name's length.
      const Annotation annotation = annotation_of(module, o);
      const size_t length = expected != nullptr ? std::strlen(expected) : 0;
      if ((!annotation.present || annotation.name != expected ||
           annotation.length != length) &&
          ++mismatches <= 5)
        ADD_FAILURE() << "ordinal " << ordinal << ": the annotation differs";
    }
    EXPECT_EQ(mismatches, 0);
    // Every row is reached, so the comparison covered the whole table.
    EXPECT_EQ(found, module_table[module].count);
  }
}

} // namespace
