// The filter built with another marker (ORDNAMES_MARKER), of any length
// the build takes: marked lines, the marker cut by every refill and by
// the ends of long lines' pieces, its prefixes and overlaps, each checked
// against the model, which follows the marker too.
#include "model_check.h"

#include <string>

int main() {
  const std::string m(marker_text);
  const std::string cut = m.substr(0, m.size() - 1); // the marker but its end
  std::vector<std::string> inputs = {
      m + " GDI.1\r\n",
      "x" + m + " KERNEL.3\r\nplain USER.5\r\n" + m + "USER.5",
      cut + " GDI.1\n" + cut + "\n",
      cut + m + " USER.5\n" + m.substr(0, 1) + m + "\tGDI.2\r\n",
      m + m + " KERNEL.3\n" + cut,
      "GDI.1 " + m + "\r\n" + m,
      m + "\x1a GDI.1\r\n",
      cut + "\x1a" + m + " GDI.1\n",
      "GDI.1 " + cut + "\r\r\n" + cut + "\r",
  };
  // The marker at every place near the edges of blocks and buffers, and in
  // lines longer than the smallest buffers.
  for (size_t pad = 0; pad < 140; ++pad) {
    const std::string filler(pad, 'a');
    inputs.push_back(filler + m + " GDI.1\r\n" + filler + cut + "KERNEL.3\n");
    inputs.push_back(filler + cut + "\n" + std::string(300, 'b') + m +
                     " USER.5" + filler);
  }
  for (const std::string &input : inputs)
    model_check::check(input);

  // A line that fills the 256 KiB buffer with a prefix of the marker, which
  // the scan holds back: the piece written must not pass it. Read whole and
  // as a pipe hands it over.
  constexpr size_t buffer = size_t{256} * 1024;
  const size_t text = buffer - word_slack - 1;
  for (const size_t before : {text - 16, text - cut.size(), text - 1}) {
    const std::string input = std::string(before, 'a') + m + " GDI.1\n";
    model_check::check_with(input, buffer, SIZE_MAX);
    model_check::check_with(input, buffer, 65536);
  }
  return model_check::result(marker_text);
}
