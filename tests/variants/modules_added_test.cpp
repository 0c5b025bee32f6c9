// The core built with two modules appended (modules_added.h): the AVX2
// pair filter still serves the names, and every instruction set gives the
// model's annotations for lines that name the new modules among the old,
// at one place (COMM and COMMDLG), after the same first byte (SYSTEM and
// SHELL), in long lines and across refills.
#include "model_check.h"
#include "name_index.h"

#include <cstdint>
#include <string>
#include <vector>

static_assert(module_count == 15);
static_assert(name_index::search_index.pairs &&
                  name_index::search_index.prefix == 3 &&
                  name_index::search_index.ways == 2 &&
                  !name_index::search_index.one_name_per_place,
              "the pair filter serves names that share a first byte and "
              "names that begin others");

namespace {

// The annotations the new tables give, spelled out, beside the model's.
struct Known {
  const char *line;
  const char *annotated;
};
constexpr Known known[] = {
    {"imp SHELL.1", "imp SHELL.1 (REGOPENKEY)"},
    {"imp SHELL.3", "imp SHELL.3 (REGCLOSEKEY)"},
    {"imp SHELL.4", "imp SHELL.4 (Unknown)"},
    {"imp COMMDLG.2", "imp COMMDLG.2 (GETSAVEFILENAME)"},
    {"imp COMMDLG.1 SYSTEM.1", "imp COMMDLG.1 SYSTEM.1 (INQUIRESYSTEM)"},
    {"imp SHELL.2 COMM.1", "imp SHELL.2 COMM.1 (INICOM)"},
    {"imp COMMDLG.x SHELL.2", "imp COMMDLG.x SHELL.2 (REGCREATEKEY)"},
};

// Lines of pieces of the names, which the filter must tell apart.
std::string random_line(uint32_t &state) {
  static const char *const pieces[] = {
      "SHELL", "SHEL",    "SYSTEM", "SYST",     "SH",   "SY",      "S",  "COMM",
      "COMMD", "COMMDLG", "COMMDL", "CO",       "C",    ".1",      ".2", ".3",
      " ",     "imp",     "GDI.1",  "x",        "\t",   "-",       "+",  "0",
      "9",     "\r",      "SHELL.", "COMMDLG.", "\xd3", "\xc8\xc5"};
  std::string line;
  const size_t count = 1 + state % 24;
  for (size_t k = 0; k < count; ++k) {
    state = state * 1664525u + 1013904223u;
    line += pieces[(state >> 16) % (sizeof pieces / sizeof pieces[0])];
  }
  return line;
}

} // namespace

int main() {
  for (const Known &each : known) {
    const std::string line = each.line + std::string("\r\n");
    if (model::filter(line) != each.annotated + std::string("\r\n")) {
      std::printf("FAIL the model on \"%s\"\n", each.line);
      ++model_check::failures;
    }
    model_check::check(line);
  }
  uint32_t state = 12345;
  for (int k = 0; k < 300; ++k) {
    std::string input;
    for (int line = 0; line < 4; ++line)
      input += random_line(state) + (line % 2 == 0 ? "\r\n" : "\n");
    model_check::check(input);
  }
  // One line far longer than the buffers, the names cut at every place.
  std::string long_line;
  for (int k = 0; k < 2000; ++k)
    long_line += random_line(state);
  model_check::check(long_line + "imp\r\n" + long_line);
  return model_check::result("modules added");
}
