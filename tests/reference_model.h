// A deliberately plain model of the whole filter, written apart from the
// program's own code: it holds the entire input and every line as strings
// and applies the rules literally. Tests and the fuzzer compare the real
// filter against it.
#pragma once

#include "byte_classes.h"
#include "module_directory.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace model {

// The annotation a whole line gets, e.g. " (GETVERSION)", or "".
inline std::string annotation(std::string_view line) {
  if (line.find(marker_text) == std::string_view::npos)
    return "";
  for (int16_t i = 0; i < module_count; ++i) {
    const std::string_view name = module_table[i].name;
    const size_t found = line.find(name);
    if (found == std::string_view::npos)
      continue;
    size_t at = found + name.size() + 1; // the name and one more character
    if (at > line.size())
      continue;
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t'))
      ++at;
    bool negative = false;
    if (at < line.size() && (line[at] == '+' || line[at] == '-'))
      negative = line[at++] == '-';
    uint32_t number = 0;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9')
      number = (number * 10 + static_cast<uint32_t>(line[at++] - '0')) % 65536;
    if (negative)
      number = (65536 - number) % 65536;
    const auto ordinal = static_cast<int16_t>(static_cast<uint16_t>(number));
    if (ordinal == 0)
      continue;
    const char *function = find_ordinal_name(i, ordinal);
    return std::string(" (") + (function ? function : "Unknown") + ")";
  }
  return "";
}

// The lines of DOS text: input ends at the first Ctrl-Z, lines end at LF,
// a CR directly before an LF belongs to the line end, and a last line
// without a line end still counts when it has any characters.
template <typename Visit>
void for_each_line(std::string_view input, Visit visit) {
  input = input.substr(0, input.find('\x1a'));
  while (!input.empty()) {
    const size_t lf = input.find('\n');
    std::string_view line = input.substr(0, lf);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    visit(line);
    input.remove_prefix(lf == std::string_view::npos ? input.size() : lf + 1);
  }
}

inline std::string filter(std::string_view input) {
  std::string output;
  for_each_line(input, [&](std::string_view line) {
    output.append(line);
    output.append(annotation(line));
    output.append("\r\n");
  });
  return output;
}

} // namespace model
