// The whole filter over in-memory streams, on every path the processor
// has: DOS text rules, long lines, failures, and the same input through
// every buffer size and read size, checked against the plain model of the
// filter.
#include "buffer_slack.h"
#include "filter.h"
#include "filter_paths.h"

#include "memory_streams.h"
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

struct FilterRun {
  FilterResult result;
  std::string output;
};

FilterRun run(MemoryStreams &streams, size_t input_capacity,
              size_t output_capacity, Isa isa) {
  std::vector<unsigned char> input(input_capacity);
  std::vector<unsigned char> output(output_capacity);
  const FilterResult result = run_filter_with(
      streams_of(streams),
      {input.data(), input.size(), output.data(), output.size()}, isa);
  return {result, streams.output};
}

// The smallest buffers the filter takes, and the smallest that keep slack.
constexpr size_t smallest = minimum_buffer_capacity;
constexpr size_t smallest_with_slack = smallest_buffer_with_slack;

// Runs with the instruction set under test.
class FilterTest : public testing::TestWithParam<Isa> {
protected:
  void SetUp() override {
    if (!can_run(GetParam()))
      GTEST_SKIP() << "this processor lacks the path";
  }

  FilterRun run(MemoryStreams &streams, size_t input_capacity,
                size_t output_capacity) const {
    return ::run(streams, input_capacity, output_capacity, GetParam());
  }

  FilterRun run(std::string_view input, size_t input_capacity = 4096,
                size_t output_capacity = 4096,
                size_t read_size = SIZE_MAX) const {
    MemoryStreams streams;
    streams.input = input;
    streams.read_size = read_size;
    return run(streams, input_capacity, output_capacity);
  }
};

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

TEST_P(FilterTest, FollowsTheDosTextRules) {
  for (const TextCase &c : text_cases) {
    SCOPED_TRACE(std::string(c.name));
    const FilterRun result = run(c.input);
    EXPECT_EQ(result.result, FilterResult::finished);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(model::filter(c.input), c.output);
  }
}

// Every line becomes a long line with the smallest buffers, so these runs
// hit each refill boundary: inside names, separators, numbers and CR LF
// pairs; buffers just big enough for slack have the block pass meet long
// lines too.
TEST_P(FilterTest, GivesTheSameOutputForEveryBufferAndReadSize) {
  std::string input;
  for (const TextCase &c : text_cases)
    if (c.input.find('\x1a') == std::string_view::npos)
      input += c.input, input += '\n';
  input += "imp KERNEL.3\r\nimp USER.1 KERNEL.1\r\n\r\r\n\rimp GDI.1\r";
  const std::string expected = model::filter(input);
  std::vector<size_t> capacities;
  for (size_t capacity = smallest; capacity <= smallest + 24; ++capacity)
    capacities.push_back(capacity); // every line a long line
  for (size_t capacity = smallest_with_slack;
       capacity <= smallest_with_slack + 40; ++capacity)
    capacities.push_back(capacity);
  capacities.push_back(4096);
  for (size_t capacity : capacities)
    for (size_t read_size :
         {size_t{1}, size_t{2}, size_t{3}, size_t{7}, SIZE_MAX})
      for (size_t out_capacity :
           {smallest, smallest + 5, smallest_with_slack, size_t{4096}}) {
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
TEST_P(FilterTest, AgreesWithTheModelOnRandomInput) {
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
    const size_t capacity = smallest + random() % 24;
    const size_t read_size = 1 + random() % 16;
    SCOPED_TRACE(testing::Message() << "round " << round);
    ASSERT_EQ(run(input, capacity, smallest + random() % 9, read_size).output,
              expected);
    ASSERT_EQ(run(input, smallest_with_slack + random() % 64,
                  smallest_with_slack + random() % 64, 1 + random() % 100)
                  .output,
              expected);
    ASSERT_EQ(run(input).output, expected);
  }
}

// A listing with every kind of line end, long lines and references at
// block boundaries, through buffers of several sizes.
TEST_P(FilterTest, AgreesWithTheModelOnAListing) {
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
  const std::string expected = model::filter(input);
  for (size_t capacity :
       {smallest_with_slack, size_t{300}, size_t{4096}, size_t{1 << 18}})
    for (size_t read_size : {size_t{1000}, size_t{65536}}) {
      SCOPED_TRACE(testing::Message() << capacity << " " << read_size);
      const FilterRun result = run(input, capacity, capacity, read_size);
      ASSERT_EQ(result.result, FilterResult::finished);
      ASSERT_TRUE(result.output == expected);
    }
}

// The room the engine writes into, word by word, runs short at every
// place: quiet text of about the length that goes out on its own rather
// than be copied, or of the output buffer's size, before a marked line, a
// bare line feed or a run of LF lines; with input and output buffers of
// different sizes, so that the output fills up at every offset.
TEST_P(FilterTest, WritesAroundTheEndsOfItsOutputRoom) {
  std::string input;
  for (size_t quiet : {size_t{4000}, size_t{4095}, size_t{4096}, size_t{4097},
                       size_t{4200}, size_t{8191}, size_t{65000}}) {
    for (size_t k = 0; k < quiet; k += 40)
      input += std::string(38, 'q') + "\r\n";
    input += "call far ptr imp GDI.1\r\nx\nimp USER.1\n";
    for (int k = 0; k < 200; ++k)
      input += "lf text\n";
  }
  const std::string expected = model::filter(input);
  for (size_t in_capacity : {size_t{4096}, size_t{65536}, size_t{1 << 18}})
    for (size_t out_capacity : {smallest_with_slack, size_t{5000}, size_t{8192},
                                size_t{65537}, size_t{1 << 18}})
      for (size_t read_size : {size_t{999}, SIZE_MAX}) {
        SCOPED_TRACE(testing::Message()
                     << in_capacity << " " << out_capacity << " " << read_size);
        const FilterRun result =
            run(input, in_capacity, out_capacity, read_size);
        ASSERT_EQ(result.result, FilterResult::finished);
        ASSERT_TRUE(result.output == expected);
      }
}

// Each kind of line the block pass treats apart, placed at every offset of
// the first blocks, after a short line or as the end of a line that began
// blocks before; and the same input with the bytes read ending at every
// offset in it. A marked line ends in its own block, in the next, or at
// the last bit of a block; its start is found among the block's line
// feeds or looked back for; several end in one block, some annotated and
// some not; a Ctrl-Z after a CR stands where a line's end would, with
// more text read after it.
TEST_P(FilterTest, TreatsEveryLineAtEveryBlockAndRefillOffset) {
  const std::string_view lines[] = {
      "call imp KERNEL.3\r\n",
      "imp GDI.1\n",
      "imp USER.1 KERNEL.1\r\r\n",
      "imp\r\n",
      "x imp GDI.0 imp SYSTEM.20\r\nimp GDI.2\r\n",
      "imp GDI.1\r\nimp GDI.0\r\nx\r\nimp KERNEL.3\r\nimp USER.7\r\n",
      "imp GDI.1\x1a imp GDI.2\r\n",
      "imp GDI.1\r\x1a imp GDI.2 imp GDI.3 imp GDI.4 imp GDI.5 imp GDI.6 imp "
      "GDI.7 imp GDI.8 imp GDI.9 imp GDI.10 imp GDI.11 imp GDI.12\r\n",
      "\r\n\n\r\r\n",
      "mov ax,bx\r\n",
      "imp GDI.1",
  };
  const std::string tail = "imp GDI.3\r\nmov\r\n\nend";
  for (std::string_view line : lines)
    for (size_t offset = 0; offset < 140; ++offset)
      for (const char *before : {"\r\n", "\n", ""}) {
        // The name in the first line would change the annotation of a
        // marked line taken to start too early.
        const std::string input = "GDI.2 " + std::string(offset, 'q') + before +
                                  std::string(line) + tail;
        const std::string expected = model::filter(input);
        SCOPED_TRACE(testing::Message() << offset << " " << before[0] + 0 << " "
                                        << std::string(line));
        ASSERT_EQ(run(input, 4096, 4096).output, expected);
        ASSERT_EQ(run(input, smallest_with_slack, smallest_with_slack).output,
                  expected);
        for (size_t read_size : {size_t{1}, size_t{5}, size_t{64}, size_t{67}})
          ASSERT_EQ(run(input, 4096, 4096, read_size).output, expected)
              << read_size;
      }
}

// A marked line split by the end of the bytes read at every offset of it,
// at every offset of a block: the pass stops in it and goes on with the
// next read.
TEST_P(FilterTest, GoesOnWithAMarkedLineSplitByARead) {
  const std::string line = "1000:0A3F  9A FF FF 00 00    call    far ptr imp "
                           "KEYBOARD.23\r\n";
  for (size_t offset = 0; offset < 70; ++offset) {
    const std::string head = std::string(offset, 'q') + "\r\n";
    const std::string input = head + line + line;
    const std::string expected = model::filter(input);
    for (size_t cut = 1; cut < line.size() + 2; ++cut) {
      MemoryStreams streams;
      streams.input = input;
      streams.read_size = head.size() + cut;
      SCOPED_TRACE(testing::Message() << offset << " " << cut);
      ASSERT_EQ(run(streams, 4096, 4096).output, expected);
    }
  }
}

// Names, numbers, markers and CR LF pairs cut by a refill at every offset
// of a line longer than the buffer.
TEST_P(FilterTest, CarriesALongLineAcrossEveryRefillOffset) {
  const std::string_view tails[] = {
      "imp KERNEL.3\r\n", "imp GDI\r\n", "imp USER.\r\n",
      "KEYBOARD.0000000000000000000000000000000001 imp\r\n", "i\r\nmp GDI.1\n"};
  for (size_t capacity : {smallest, smallest + 3, smallest_with_slack})
    for (std::string_view tail : tails)
      for (size_t offset = 0; offset < 2 * capacity; ++offset) {
        std::string input(capacity + offset, 'W');
        input += tail;
        SCOPED_TRACE(testing::Message()
                     << capacity << " " << offset << " " << std::string(tail));
        ASSERT_EQ(run(input, capacity, smallest).output, model::filter(input));
      }
}

// Lines longer than the buffer made mostly of text in which no name can
// begin, which the pass and the search go over in bulk: references before,
// after and across such runs, and cut by a refill at every offset.
TEST_P(FilterTest, FindsReferencesAroundPlainRunsOfALongLine) {
  constexpr size_t capacity = 512;
  const std::string runs(700, 'x');
  for (size_t offset = 0; offset < 2 * capacity; ++offset) {
    const std::string filler(offset, 'x');
    const std::string inputs[] = {
        filler + "imp KERNEL.3" + runs + "\r\n",
        filler + "GDI.0" + runs + "GDI.1 USER.5" + runs + "imp\r\n",
        "imp KERNEL." + std::string(offset, '0') + "3" + runs + "\n",
        filler + "KEYBOARD.1\r\n" + runs + runs + "imp KERNEL.3" + filler,
        runs + runs + filler + "imp\r\r\n"};
    for (const std::string &input : inputs) {
      SCOPED_TRACE(testing::Message() << offset << " " << input.substr(0, 40));
      const std::string expected = model::filter(input);
      ASSERT_EQ(run(input, capacity, 4096).output, expected);
      ASSERT_EQ(run(input, capacity, smallest, 100).output, expected);
    }
  }
}

TEST_P(FilterTest, RefusesBuffersBelowTheMinimum) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(run("imp GDI.1\n", smallest - 1, 4096), "");
  EXPECT_DEATH(run("imp GDI.1\n", 4096, 0), "");
}

TEST_P(FilterTest, KeepsAndAnnotatesLinesFarLongerThanItsBuffer) {
  std::string line(1 << 20, 'a');
  line += "imp USER.520";
  const std::string input = line + "\r\nimp GDI.1\r\n" + line;
  const std::string expected =
      line + " (WNETGETERRORTEXT)\r\nimp GDI.1 (SETBKCOLOR)\r\n" + line +
      " (WNETGETERRORTEXT)\r\n";
  EXPECT_EQ(run(input, 64 * 1024, 4096).output, expected);
  EXPECT_EQ(run(input, 100, smallest, 33).output, expected);
}

TEST_P(FilterTest, WritesWhatWasReadBeforeAReadFailure) {
  MemoryStreams streams;
  streams.input = "imp GDI.1\nimp KERN";
  streams.fail_read_at_end = true;
  for (size_t capacity : {smallest, size_t{4096}}) {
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

TEST_P(FilterTest, StopsAtTheFirstFailedWrite) {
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
TEST_P(FilterTest, WritesEachBlockBeforeReadingTheNext) {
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
  ASSERT_EQ(run_filter_with(byte_streams,
                            {input, sizeof input, output, sizeof output},
                            GetParam()),
            FilterResult::finished);
  const std::vector<std::string> expected{
      "", "imp GDI.1 (SETBKCOLOR)\r\n", "imp GDI.1 (SETBKCOLOR)\r\n",
      "imp GDI.1 (SETBKCOLOR)\r\nabcdef\r\n"};
  EXPECT_EQ(streams.output_before_read, expected);
}

std::string path_name(const testing::TestParamInfo<Isa> &info) {
  return name_of(info.param);
}

INSTANTIATE_TEST_SUITE_P(Paths, FilterTest,
                         testing::Values(Isa::avx2, Isa::sse2, Isa::scalar),
                         path_name);

} // namespace
