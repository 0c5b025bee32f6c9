// libFuzzer target: arbitrary bytes through run_filter over in-memory
// streams, the way the program runs it. The whole input is the listing;
// its first bytes also pick buffer sizes, read sizes and the paths the
// word-level work takes (any this processor has). Checked:
//   - each input line comes out whole, followed only by an annotation
//     (or nothing) and CR LF, and nothing else comes out;
//   - each annotation is the one the plain model in tests/ gives;
//   - other buffer and read sizes and other paths give the same output, a
//     read failure at the end loses nothing, and a write failure stops the
//     run at once;
//   - reads stay within the lent input buffer and never ask for 0 bytes;
//     nothing is read once the input has ended or failed, and nothing is
//     read or written once a write has failed.
#include "filter.h"
#include "filter_paths.h"

#include "reference_model.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

void require(bool holds, const char *what) {
  if (!holds) {
    std::fprintf(stderr, "ordnames_fuzz: %s\n", what);
    std::abort();
  }
}

// How one run feeds the filter.
struct Setup {
  size_t input_capacity = size_t{16} * 1024;
  size_t output_capacity = size_t{16} * 1024;
  std::vector<size_t> read_sizes; // used in turn; empty: as much as fits
  Isa isa = best_isa();
  bool fail_read_at_end = false;
  size_t fail_write_after = SIZE_MAX; // bytes accepted before writes fail
};

// In-memory streams over lent buffers that are exactly as large as
// asked, so that the sanitizer sees any access past them. They start out
// filled with text that would show in the output if it were ever taken
// for input.
class Streams {
public:
  Streams(std::string_view input, const Setup &setup)
      : input_(input), setup_(setup), in_(setup.input_capacity),
        out_(setup.output_capacity) {
    fill(in_, "\nimp KERNEL.3 ");
    fill(out_, "imp GDI.1\r\n");
  }

  FilterResult run() {
    const ByteStreams streams{this, read, write};
    return run_filter_with(streams,
                           {in_.data(), in_.size(), out_.data(), out_.size()},
                           setup_.isa);
  }

  const std::string &output() const { return output_; }
  bool write_failed() const { return write_failed_; }

private:
  static void fill(std::vector<unsigned char> &buffer, std::string_view text) {
    const size_t n = std::min(text.size(), buffer.size());
    std::copy_n(text.data(), n, buffer.data());
    for (size_t done = n; done > 0 && done < buffer.size(); done *= 2)
      std::copy_n(buffer.data(), std::min(done, buffer.size() - done),
                  buffer.data() + done);
  }

  static long read(void *context, unsigned char *buffer, size_t capacity) {
    auto &self = *static_cast<Streams *>(context);
    require(!self.read_ended_, "read again after the input ended or failed");
    require(!self.write_failed_, "read again after a write failed");
    require(capacity > 0, "read asked for 0 bytes");
    require(buffer >= self.in_.data() && capacity <= self.in_.size() &&
                static_cast<size_t>(buffer - self.in_.data()) <=
                    self.in_.size() - capacity,
            "read into memory outside the input buffer");
    if (self.input_.empty()) {
      self.read_ended_ = true;
      return self.setup_.fail_read_at_end ? -1 : 0;
    }
    size_t n = std::min(capacity, self.input_.size());
    if (!self.setup_.read_sizes.empty()) {
      const std::vector<size_t> &sizes = self.setup_.read_sizes;
      n = std::min(n, sizes[self.reads_++ % sizes.size()]);
    }
    std::copy_n(self.input_.data(), n, buffer);
    self.input_.remove_prefix(n);
    return static_cast<long>(n);
  }

  static bool write(void *context, const unsigned char *data, size_t size) {
    auto &self = *static_cast<Streams *>(context);
    require(!self.write_failed_, "wrote again after a write failed");
    if (size > self.setup_.fail_write_after - self.output_.size()) {
      self.write_failed_ = true;
      return false;
    }
    self.output_.append(reinterpret_cast<const char *>(data), size);
    return true;
  }

  std::string_view input_;
  const Setup setup_;
  std::vector<unsigned char> in_;
  std::vector<unsigned char> out_;
  std::string output_;
  size_t reads_ = 0;
  bool read_ended_ = false;
  bool write_failed_ = false;
};

// " (NAME)" with no parenthesis or line end inside.
bool is_annotation(std::string_view text) {
  return text.size() > 3 && text.substr(0, 2) == " (" && text.back() == ')' &&
         text.substr(2, text.size() - 3).find_first_of("()\r\n") ==
             std::string_view::npos;
}

// Walks the output along the input's lines.
void check_lines(std::string_view input, std::string_view output) {
  model::for_each_line(input, [&](std::string_view line) {
    require(output.substr(0, line.size()) == line, "a line changed or lost");
    output.remove_prefix(line.size());
    const size_t lf = output.find('\n');
    require(lf != std::string_view::npos && lf > 0 && output[lf - 1] == '\r',
            "a line does not end in CR LF");
    const std::string_view appended = output.substr(0, lf - 1);
    require(appended.empty() || is_annotation(appended),
            "something other than an annotation was appended to a line");
    require(appended == model::annotation(line),
            "an annotation differs from the model's");
    output.remove_prefix(lf + 1);
  });
  require(output.empty(), "output goes on past the last line");
}

// Small sizes, where every line is a long line and refills split
// everything, are picked most often; larger ones up to about 8 KiB.
size_t size_from(uint8_t byte) {
  return byte < 128 ? minimum_buffer_capacity + byte
                    : 128 + (size_t{byte} - 128) * 64;
}

// The instruction set a byte picks, of those this processor can run.
Isa isa_from(uint8_t byte) {
  const Isa all[] = {Isa::avx512, Isa::avx2, Isa::sse2, Isa::scalar};
  const Isa isa = all[byte % 4];
  return can_run(isa) ? isa : Isa::scalar;
}

uint8_t byte_at(const uint8_t *data, size_t size, size_t at) {
  return at < size ? data[at] : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view input(reinterpret_cast<const char *>(data), size);
  const bool has_ctrl_z = input.find('\x1a') != std::string_view::npos;

  Streams plain(input, Setup{});
  require(plain.run() == FilterResult::finished, "a plain run did not finish");
  const std::string &expected = plain.output();
  check_lines(input, expected);

  Setup sizes;
  sizes.input_capacity = size_from(byte_at(data, size, 0));
  sizes.output_capacity = size_from(byte_at(data, size, 1));
  for (size_t at = 2; at < 6; ++at)
    sizes.read_sizes.push_back(size_from(byte_at(data, size, at)));
  sizes.isa = isa_from(byte_at(data, size, 8));
  Streams resized(input, sizes);
  require(resized.run() == FilterResult::finished,
          "a run with other sizes did not finish");
  require(resized.output() == expected,
          "other buffer or read sizes or instruction sets changed the output");

  Setup read_failure;
  read_failure.input_capacity = sizes.output_capacity;
  read_failure.output_capacity = sizes.input_capacity;
  read_failure.fail_read_at_end = true;
  Streams failing_read(input, read_failure);
  const FilterResult read_result = failing_read.run();
  require(read_result == FilterResult::read_failed ||
              (has_ctrl_z && read_result == FilterResult::finished),
          "a read failure was not reported");
  require(failing_read.output() == expected,
          "a read failure at the end lost output");

  Setup write_failure = sizes;
  const size_t limit =
      byte_at(data, size, 6) + size_t{256} * byte_at(data, size, 7);
  write_failure.fail_write_after = limit % (expected.size() + 1);
  Streams failing_write(input, write_failure);
  const FilterResult write_result = failing_write.run();
  require(write_result == (failing_write.write_failed()
                               ? FilterResult::write_failed
                               : FilterResult::finished),
          "a write failure was not reported, or one was reported falsely");
  require(failing_write.write_failed() ==
              (write_failure.fail_write_after < expected.size()),
          "the writes before a write failure do not add up to the output");
  require(expected.compare(0, failing_write.output().size(),
                           failing_write.output()) == 0,
          "a write failure changed the output before it");
  return 0;
}
