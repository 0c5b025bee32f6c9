// The bytes of the buffers past what was read must never count: the word
// loads and copies of every path may read them. Each run here hands the
// filter buffers filled with bytes that would change the output if they
// did (digits, line feeds, Ctrl-Z, a whole reference), with inputs that
// end where such bytes would continue them: in a name, a digit run, half a
// marker or a CR.
#include "buffer_slack.h"
#include "filter.h"
#include "filter_paths.h"

#include "memory_streams.h"
#include "reference_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void fill(std::vector<unsigned char> &buffer, std::string_view with) {
  for (size_t k = 0; k < buffer.size(); ++k)
    buffer[k] = static_cast<unsigned char>(with[k % with.size()]);
}

constexpr std::string_view fills[] = {"9", "\n", "\x1a", "imp GDI.1\r\n"};

// Endings after which a fill byte would make another line: a marked line
// ending in a name, in a digit run, a line ending in half the marker, and
// one ending in a CR.
constexpr std::string_view endings[] = {
    "imp GDI",  "imp KERNEL.3 GDI", "imp GDI.1",   "imp KERNEL.0000",
    "GDI.1 im", "x\r\nGDI.2 i",     "imp GDI.1\r", "imp\r"};

class FilterFillTest : public testing::TestWithParam<Isa> {
protected:
  void SetUp() override {
    if (!can_run(GetParam()))
      GTEST_SKIP() << "this processor lacks the path";
  }

  void expect_output(const std::string &input, size_t input_capacity,
                     size_t output_capacity, size_t read_size,
                     std::string_view with) const {
    std::vector<unsigned char> in(input_capacity);
    std::vector<unsigned char> out(output_capacity);
    fill(in, with);
    fill(out, with);
    MemoryStreams source;
    source.input = input;
    source.read_size = read_size;
    ASSERT_EQ(run_filter_with(streams_of(source),
                              {in.data(), in.size(), out.data(), out.size()},
                              GetParam()),
              FilterResult::finished);
    ASSERT_EQ(source.output, model::filter(input))
        << "in " << input_capacity << " out " << output_capacity << " read "
        << read_size;
  }
};

// The ending at every place of the first blocks and around 256 bytes, in
// the smallest buffers, those just big enough for slack and bigger ones,
// read whole or in small pieces.
TEST_P(FilterFillTest, NeverCountsTheBytesPastTheInput) {
  std::vector<size_t> lengths;
  for (size_t length = 0; length < 70; ++length)
    lengths.push_back(length);
  for (size_t length = 185; length < 200; ++length)
    lengths.push_back(length);
  for (size_t length = 245; length < 262; ++length)
    lengths.push_back(length);
  for (size_t length : {300, 509, 600})
    lengths.push_back(length);
  const size_t capacities[] = {minimum_buffer_capacity,
                               minimum_buffer_capacity + 5,
                               smallest_buffer_with_slack,
                               smallest_buffer_with_slack + 1,
                               300,
                               4096};
  for (std::string_view with : fills)
    for (std::string_view ending : endings)
      for (size_t length : lengths) {
        // Short lines before the last, so that its start is found among
        // line feeds, and lines longer than the smallest buffers.
        std::string input;
        while (input.size() < length)
          input += input.size() % 3 == 0 ? "mov ax,bx\r\n" : "q";
        input.resize(length);
        input += ending;
        SCOPED_TRACE(testing::Message()
                     << "fill " << testing::PrintToString(std::string(with))
                     << " input " << testing::PrintToString(input));
        for (size_t input_capacity : capacities)
          for (size_t output_capacity :
               {minimum_buffer_capacity, smallest_buffer_with_slack,
                size_t{4096}})
            for (size_t read_size : {size_t{7}, SIZE_MAX})
              expect_output(input, input_capacity, output_capacity, read_size,
                            with);
      }
}

std::string path_name(const testing::TestParamInfo<Isa> &info) {
  return name_of(info.param);
}

INSTANTIATE_TEST_SUITE_P(Paths, FilterFillTest,
                         testing::Values(Isa::avx512, Isa::avx2, Isa::sse2,
                                         Isa::scalar),
                         path_name);

} // namespace
