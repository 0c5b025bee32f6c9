// The observer of a run: one note for each annotation written, in order,
// with the line's number, the module and ordinal read and whether a name
// was found, whatever the instruction set, buffer sizes and read sizes.
#include "filter.h"
#include "filter_paths.h"
#include "module_directory.h"

#include "memory_streams.h"
#include "reference_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

// A note as the text the model gives its line: " (NAME)" or " (Unknown)".
struct Noted {
  uint64_t line;
  std::string annotation;
  bool operator==(const Noted &) const = default;
};

void collect(void *context, const AnnotationNote &note) {
  const char *name = find_ordinal_name(note.module, note.ordinal);
  EXPECT_EQ(name != nullptr, note.known);
  EXPECT_NE(note.ordinal, 0);
  static_cast<std::vector<Noted> *>(context)->push_back(
      {note.line, std::string(" (") + (name ? name : "Unknown") + ")"});
}

std::vector<Noted> expected_notes(std::string_view input) {
  std::vector<Noted> notes;
  uint64_t line = 0;
  model::for_each_line(input, [&](std::string_view text) {
    ++line;
    const std::string annotation = model::annotation(text);
    if (!annotation.empty())
      notes.push_back({line, annotation});
  });
  return notes;
}

std::string repeated(std::string_view text, size_t times) {
  std::string all;
  for (size_t k = 0; k < times; ++k)
    all.append(text);
  return all;
}

class ObserverTest : public testing::TestWithParam<Isa> {};

// Runs the filter on `input` with buffers of `capacity` bytes, reads of at
// most `read_size`, the path under test and `observer`; the output.
std::string observed_run(const std::string &input, size_t capacity,
                         size_t read_size, Isa isa,
                         const AnnotationObserver &observer) {
  MemoryStreams streams;
  streams.input = input;
  streams.read_size = read_size;
  std::vector<unsigned char> in(capacity);
  std::vector<unsigned char> out(capacity);
  EXPECT_EQ(run_filter_with(streams_of(streams),
                            {in.data(), in.size(), out.data(), out.size()}, isa,
                            &observer),
            FilterResult::finished);
  return streams.output;
}

TEST_P(ObserverTest, NotesEachAnnotationWithItsLine) {
  if (!can_run(GetParam()))
    GTEST_SKIP() << "this processor lacks the path";
  const std::string long_line = std::string(3000, 'x') + " imp USER.41";
  const std::string inputs[] = {
      "a\nimp KERNEL.3\n\nimp GDI.107\r\nimp USER.1 KERNEL.1\nimp GDI.0\n",
      repeated("mov ax, bx\r\ncall far ptr imp GDI.1\r\n", 200),
      repeated("push ax\ncall imp KERNEL.999\nnop\n", 150),
      long_line + "\n" + long_line + "\r\nimp SYSTEM.1\n" + long_line,
      "imp GDI.1\nimp GDI.2\x1aimp GDI.3\n",
      std::string("x\0imp MOUSE.1\n", 14) + repeated("\n", 70) + "imp BEEP.2",
  };
  for (const std::string &input : inputs)
    for (size_t capacity : {size_t{16}, size_t{256}, size_t{4096}})
      for (size_t read_size : {size_t{1}, size_t{7}, SIZE_MAX}) {
        std::vector<Noted> notes;
        const AnnotationObserver observer{&notes, collect};
        const std::string output =
            observed_run(input, capacity, read_size, GetParam(), observer);
        const auto where = testing::Message()
                           << "input of " << input.size() << " bytes, buffers "
                           << capacity << ", reads " << read_size;
        EXPECT_EQ(output, model::filter(input)) << where;
        EXPECT_EQ(notes, expected_notes(input)) << where;
      }
}

// Where a Ctrl-Z ends the input: told once, at its offset, wherever it
// falls (first byte, in a marked line, in a long line, in the last bytes
// of a read, after a second one), and never where there is none.
void cut_at(void *context, uint64_t offset) {
  static_cast<std::vector<uint64_t> *>(context)->push_back(offset);
}

TEST_P(ObserverTest, TellsWhereACtrlZCutsTheInput) {
  if (!can_run(GetParam()))
    GTEST_SKIP() << "this processor lacks the path";
  const std::string long_line = std::string(5000, 'y') + " imp GDI.5";
  const std::string inputs[] = {
      "\x1a",
      "\x1aimp GDI.1\n",
      "imp GDI.1\nimp GDI.2\x1aimp GDI.3\n",
      "imp GDI.1\r\x1a\n",
      repeated("mov ax, bx\r\ncall far ptr imp GDI.1\r\n", 100) + "\x1a" +
          repeated("x\n", 300),
      repeated("push ax\nnop\n", 200) + "imp KER\x1aNEL.1\n",
      long_line + "\x1a" + long_line,
      long_line + "\n" + std::string(7000, 'z') + "\x1a\x1a\n",
      repeated("\n", 1000) + "ab\x1a",
      "no cut here\nimp GDI.1\n",
      long_line,
  };
  for (const std::string &input : inputs)
    for (size_t capacity :
         {size_t{16}, size_t{256}, size_t{4096}, size_t{65536}})
      for (size_t read_size : {size_t{1}, size_t{7}, size_t{300}, SIZE_MAX}) {
        std::vector<uint64_t> cuts;
        // Only the cut is asked for: no note goes out.
        AnnotationObserver observer;
        observer.context = &cuts;
        observer.input_cut = cut_at;
        const std::string output =
            observed_run(input, capacity, read_size, GetParam(), observer);
        const auto where = testing::Message()
                           << "input of " << input.size() << " bytes, buffers "
                           << capacity << ", reads " << read_size;
        std::vector<uint64_t> expected;
        if (const size_t at = input.find('\x1a'); at != std::string::npos)
          expected.push_back(at);
        EXPECT_EQ(cuts, expected) << where;
        EXPECT_EQ(output, model::filter(input)) << where;
      }
}

INSTANTIATE_TEST_SUITE_P(Paths, ObserverTest,
                         testing::Values(Isa::avx512, Isa::avx2, Isa::sse2,
                                         Isa::scalar),
                         [](const testing::TestParamInfo<Isa> &info) {
                           return name_of(info.param);
                         });

} // namespace
