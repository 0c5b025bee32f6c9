// Compares the built-in tables with an independent listing of every row,
// one "MODULE ORDINAL NAME" line per row, in both directions.
#include "module_directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#ifndef ORDNAMES_ROWS_FILE
#error "ORDNAMES_ROWS_FILE must name the file listing the table rows"
#endif

namespace {

// Both tests hold their own count to this figure, so adding or removing a table row means changing
// it together with the listing.
constexpr int expected_total_rows = 1024;

// Exact, case-sensitive match; the first hit wins, and -1 means no such module, which the caller
// must rule out before using the index.
int16_t module_index(const std::string &name) {
  for (int16_t i = 0; i < module_count; ++i)
    if (name == module_table[i].name)
      return i;
  return -1;
}

// Must match a listing line byte for byte: single spaces and a plain decimal ordinal, so "M", -5,
// "F" gives "M -5 F".
std::string row_text(const char *module, int ordinal, const char *name) {
  return std::string(module) + " " + std::to_string(ordinal) + " " + name;
}

std::vector<std::string> read_rows_file() {
  std::ifstream in(ORDNAMES_ROWS_FILE);
  // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
  EXPECT_TRUE(in) << "cannot open " << ORDNAMES_ROWS_FILE;
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    // A carriage return left by CRLF line ends would make the whole-line comparison with row_text
    // fail.
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

TEST(TableRows, EveryListedRowIsInTheTables) {
  const std::vector<std::string> lines = read_rows_file();
  EXPECT_EQ(lines.size(), static_cast<size_t>(expected_total_rows));
  for (const std::string &line : lines) {
    SCOPED_TRACE(line);
    std::istringstream fields(line);
    std::string module, name, rest;
    long ordinal = 0;
    ASSERT_TRUE(fields >> module >> ordinal >> name) << "malformed line";
    EXPECT_FALSE(fields >> rest) << "extra text on line";
    // Checked while still a long: the cast below would turn 65537 into 1 and look up the wrong
    // row.
    ASSERT_GE(ordinal, INT16_MIN);
    ASSERT_LE(ordinal, INT16_MAX);
    const int16_t index = module_index(module);
    ASSERT_GE(index, 0) << "unknown module";
    EXPECT_STREQ(find_ordinal_name(index, static_cast<int16_t>(ordinal)),
                 name.c_str());
  }
}

TEST(TableRows, EveryTableRowIsListed) {
  const std::vector<std::string> lines = read_rows_file();
  // The set hides repeated lines; the line count in the other test covers those.
  const std::set<std::string> listed(lines.begin(), lines.end());
  int total = 0;
  for (int16_t i = 0; i < module_count; ++i) {
    const ModuleEntry &module = module_table[i];
    for (int16_t r = 0; r < module.count; ++r) {
      const OrdinalEntry &row = module.entries[r];
      EXPECT_EQ(listed.count(row_text(module.name, row.ordinal, row.name)), 1u)
          << "not listed: " << row_text(module.name, row.ordinal, row.name);
      ++total;
    }
  }
  EXPECT_EQ(total, expected_total_rows);
}

} // namespace
