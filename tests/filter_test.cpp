// The whole filter over in-memory streams: DOS text rules, long lines,
// failures, and the same input through every buffer size and read size,
// checked against the plain model of the filter.
#include "filter.h"

#include "reference_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// In-memory streams. Reads hand out at most `read_size` bytes at a time;
// a read failure can be set to come once the input is used up, and a
// write failure after a number of bytes.
struct MemoryStreams {
  std::string_view input;
  size_t read_size = SIZE_MAX;
  bool fail_read_at_end = false;
  size_t fail_write_after = SIZE_MAX;
  std::string output;
  int reads_after_failure = 0;
  bool read_failed = false;

  static long read(void *context, unsigned char *buffer, size_t capacity) {
    auto &self = *static_cast<MemoryStreams *>(context);
    if (self.read_failed)
      ++self.reads_after_failure;
    if (self.input.empty() && self.fail_read_at_end) {
      self.read_failed = true;
      return -1;
    }
    const size_t n = std::min({capacity, self.read_size, self.input.size()});
    std::copy_n(self.input.data(), n, buffer);
    self.input.remove_prefix(n);
    return static_cast<long>(n);
  }

  static bool write(void *context, const unsigned char *data, size_t size) {
    auto &self = *static_cast<MemoryStreams *>(context);
    if (self.output.size() + size > self.fail_write_after)
      return false;
    self.output.append(reinterpret_cast<const char *>(data), size);
    return true;
  }
};

struct FilterRun {
  FilterResult result;
  std::string output;
};

FilterRun run(MemoryStreams &streams, size_t input_capacity,
              size_t output_capacity,
              FilterPath path = FilterPath::block_pass) {
  std::vector<unsigned char> input(input_capacity);
  std::vector<unsigned char> output(output_capacity);
  const ByteStreams byte_streams{&streams, MemoryStreams::read,
                                 MemoryStreams::write};
  const FilterResult result = run_filter(
      byte_streams, {input.data(), input.size(), output.data(), output.size()},
      path);
  return {result, streams.output};
}

FilterRun run(std::string_view input, size_t input_capacity = 4096,
              size_t output_capacity = 4096, size_t read_size = SIZE_MAX,
              FilterPath path = FilterPath::block_pass) {
  MemoryStreams streams;
  streams.input = input;
  streams.read_size = read_size;
  return run(streams, input_capacity, output_capacity, path);
}

struct TextCase {
  std::string_view name;
  std::string_view input;
  std::string_view output;
};

const TextCase text_cases[] = {
    {"empty input", "", ""},
    {"one empty line", "\n", "\r\n"},
    {"LF lines", "a\nimp KERNEL.3\n", "a\r\nimp KERNEL.3 (GETVERSION)\r\n"},
    {"CR LF lines", "a\r\nimp KERNEL.3\r\n",
     "a\r\nimp KERNEL.3 (GETVERSION)\r\n"},
    {"last line without a line end", "x\nimp GDI.1",
     "x\r\nimp GDI.1 (SETBKCOLOR)\r\n"},
    {"lone CR stays in the line", "a\rb\n", "a\rb\r\n"},
    {"CR CR LF keeps one CR", "imp GDI.1\r\r\n",
     "imp GDI.1\r (SETBKCOLOR)\r\n"},
    {"CR at the very end stays", "imp GDI.1\r", "imp GDI.1\r (SETBKCOLOR)\r\n"},
    {"LF CR", "a\n\rb\n", "a\r\n\rb\r\n"},
    {"Ctrl-Z ends the input", "imp GDI.1\x1aimp GDI.2\n",
     "imp GDI.1 (SETBKCOLOR)\r\n"},
    {"Ctrl-Z at a line start",
     "a\n\x1a"
     "b\n",
     "a\r\n"},
    {"Ctrl-Z first",
     "\x1a"
     "abc\n",
     ""},
    {"CR before Ctrl-Z stays", "a\r\x1a", "a\r\r\n"},
    {"NUL is kept and searched past", "x\0y imp GDI.2\n"sv,
     "x\0y imp GDI.2 (SETBKMODE)\r\n"sv},
    {"percent signs are plain", "imp %s%n GDI.2\n",
     "imp %s%n GDI.2 (SETBKMODE)\r\n"},
    {"empty lines", "\n\r\n\n", "\r\n\r\n\r\n"},
    {"high bytes", "\xff\xfe imp GDI.1\n",
     "\xff\xfe imp GDI.1 (SETBKCOLOR)\r\n"},
};

TEST(Filter, FollowsTheDosTextRules) {
  for (const TextCase &c : text_cases) {
    SCOPED_TRACE(std::string(c.name));
    const FilterRun result = run(c.input);
    EXPECT_EQ(result.result, FilterResult::finished);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(model::filter(c.input), c.output);
  }
}

// Every line becomes a long line with tiny buffers, so these runs hit each
// refill boundary: inside names, separators, numbers and CR LF pairs.
TEST(Filter, GivesTheSameOutputForEveryBufferAndReadSize) {
  std::string input;
  for (const TextCase &c : text_cases)
    if (c.input.find('\x1a') == std::string_view::npos)
      input += c.input, input += '\n';
  input += "imp KERNEL.3\r\nimp USER.1 KERNEL.1\r\n\r\r\n\rimp GDI.1\r";
  const std::string expected = model::filter(input);
  std::vector<size_t> capacities;
  for (size_t capacity = 1; capacity <= 20; ++capacity)
    capacities.push_back(capacity); // line by line, every line a long line
  for (size_t capacity = smallest_block_pass_buffer + 1;
       capacity <= smallest_block_pass_buffer + 40; ++capacity)
    capacities.push_back(capacity); // the block pass, with long lines too
  capacities.push_back(4096);
  for (size_t capacity : capacities)
    for (size_t read_size :
         {size_t{1}, size_t{2}, size_t{3}, size_t{7}, SIZE_MAX})
      for (size_t out_capacity :
           {size_t{1}, size_t{5}, smallest_block_pass_buffer + 1,
            size_t{4096}}) {
        SCOPED_TRACE(testing::Message()
                     << "capacity " << capacity << " read " << read_size
                     << " out " << out_capacity);
        const FilterRun result = run(input, capacity, out_capacity, read_size);
        ASSERT_EQ(result.result, FilterResult::finished);
        ASSERT_EQ(result.output, expected);
      }
}

// Random listings built from fragments that meet at awkward places, run
// with assorted buffer sizes and compared against the model.
TEST(Filter, AgreesWithTheModelOnRandomInput) {
  const std::string_view fragments[] = {
      "imp",    "im",    "p", "KERNEL",  "KERN",  "GDI", "USER",
      "SYSTEM", "EGCN4", ".", ":",       " ",     "\t",  "-",
      "+",      "0",     "3", "65537",   "\r",    "\n",  "\r\n",
      "\0"sv,   "x",     "%", "WIN87EM", "WINNLS"};
  std::mt19937 random(12345);
  for (int round = 0; round < 400; ++round) {
    std::string input;
    const int pieces = static_cast<int>(random() % 60);
    for (int i = 0; i < pieces; ++i)
      input += fragments[random() % std::size(fragments)];
    if (random() % 8 == 0)
      input.insert(random() % (input.size() + 1), 1, '\x1a');
    const std::string expected = model::filter(input);
    const size_t capacity = 1 + random() % 24;
    const size_t read_size = 1 + random() % 16;
    SCOPED_TRACE(testing::Message() << "round " << round);
    ASSERT_EQ(run(input, capacity, 1 + random() % 9, read_size).output,
              expected);
    ASSERT_EQ(run(input, smallest_block_pass_buffer + 1 + random() % 64,
                  smallest_block_pass_buffer + 1 + random() % 64,
                  1 + random() % 100)
                  .output,
              expected);
    ASSERT_EQ(run(input).output, expected);
    ASSERT_EQ(run(input, 4096, 4096, SIZE_MAX, FilterPath::line_by_line).output,
              expected);
  }
}

// The block pass against the plain line-by-line path on a listing with
// every kind of line end, long lines and references at block boundaries.
TEST(Filter, BlockPassMatchesLineByLine) {
  std::string input;
  std::mt19937 random(777);
  const std::string_view ends[] = {"\n", "\r\n", "\r\r\n", "\r"};
  for (int i = 0; i < 20000; ++i) {
    input += "1000:" + std::to_string(i) + "  9A FF ";
    if (random() % 10 == 0)
      input += "call far ptr imp KERNEL." + std::to_string(random() % 300);
    else if (random() % 20 == 0)
      input += std::string(random() % 5000, 'i') + "imp USER.5";
    else
      input += "mov si,di";
    input += ends[random() % std::size(ends)];
  }
  for (size_t capacity : {smallest_block_pass_buffer + 1, size_t{300},
                          size_t{4096}, size_t{1 << 18}})
    for (size_t read_size : {size_t{1000}, size_t{65536}}) {
      SCOPED_TRACE(testing::Message() << capacity << " " << read_size);
      const FilterRun plain =
          run(input, capacity, capacity, read_size, FilterPath::line_by_line);
      const FilterRun block =
          run(input, capacity, capacity, read_size, FilterPath::block_pass);
      ASSERT_EQ(plain.result, FilterResult::finished);
      ASSERT_EQ(block.result, FilterResult::finished);
      ASSERT_TRUE(plain.output == block.output);
      ASSERT_TRUE(plain.output == model::filter(input));
    }
}

TEST(Filter, KeepsAndAnnotatesLinesFarLongerThanItsBuffer) {
  std::string line(1 << 20, 'a');
  line += "imp USER.520";
  const std::string input = line + "\r\nimp GDI.1\r\n" + line;
  const std::string expected =
      line + " (WNETGETERRORTEXT)\r\nimp GDI.1 (SETBKCOLOR)\r\n" + line +
      " (WNETGETERRORTEXT)\r\n";
  EXPECT_EQ(run(input, 64 * 1024, 4096).output, expected);
  EXPECT_EQ(run(input, 100, 7, 33).output, expected);
}

TEST(Filter, WritesWhatWasReadBeforeAReadFailure) {
  MemoryStreams streams;
  streams.input = "imp GDI.1\nimp KERN";
  streams.fail_read_at_end = true;
  for (size_t capacity : {size_t{3}, size_t{4096}}) {
    streams.input = "imp GDI.1\nimp KERNEL.3";
    streams.output.clear();
    streams.read_failed = false;
    streams.reads_after_failure = 0;
    const FilterRun result = run(streams, capacity, 4096);
    EXPECT_EQ(result.result, FilterResult::read_failed);
    EXPECT_EQ(result.output,
              "imp GDI.1 (SETBKCOLOR)\r\nimp KERNEL.3 (GETVERSION)\r\n");
    EXPECT_EQ(streams.reads_after_failure, 0);
  }
}

TEST(Filter, StopsAtTheFirstFailedWrite) {
  std::string input;
  for (int i = 0; i < 2000; ++i)
    input += i % 2 ? "imp GDI.1\n" : "plain\n";
  for (size_t capacity : {size_t{64}, size_t{4096}}) {
    SCOPED_TRACE(capacity);
    MemoryStreams streams;
    streams.input = input;
    streams.read_size = capacity;
    streams.fail_write_after = 100;
    const FilterRun result = run(streams, capacity, capacity);
    EXPECT_EQ(result.result, FilterResult::write_failed);
    EXPECT_LE(result.output.size(), 100u);
    // It stopped reading soon after, rather than draining the input.
    EXPECT_GT(streams.input.size(), input.size() / 2);
  }
}

// Each block read is written before the next read, so an interactive
// pipeline gets its answer at once.
TEST(Filter, WritesEachBlockBeforeReadingTheNext) {
  struct Streams {
    std::vector<std::string> blocks{"imp GDI.1\n", "abc", "def\n"};
    size_t next = 0;
    std::string output;
    std::vector<std::string> output_before_read;
  } streams;
  const ByteStreams byte_streams{
      &streams,
      [](void *context, unsigned char *buffer, size_t capacity) -> long {
        auto &self = *static_cast<Streams *>(context);
        self.output_before_read.push_back(self.output);
        if (self.next == self.blocks.size())
          return 0;
        const std::string &block = self.blocks[self.next++];
        const size_t n = std::min(capacity, block.size());
        std::copy_n(block.data(), n, buffer);
        return static_cast<long>(n);
      },
      [](void *context, const unsigned char *data, size_t size) {
        static_cast<Streams *>(context)->output.append(
            reinterpret_cast<const char *>(data), size);
        return true;
      }};
  unsigned char input[4096];
  unsigned char output[4096];
  ASSERT_EQ(
      run_filter(byte_streams, {input, sizeof input, output, sizeof output}),
      FilterResult::finished);
  const std::vector<std::string> expected{
      "", "imp GDI.1 (SETBKCOLOR)\r\n", "imp GDI.1 (SETBKCOLOR)\r\n",
      "imp GDI.1 (SETBKCOLOR)\r\nabcdef\r\n"};
  EXPECT_EQ(streams.output_before_read, expected);
}

} // namespace
