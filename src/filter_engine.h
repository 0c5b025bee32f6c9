// The filter's state and its steps, shared by the driver (filter.cpp) and
// the block pass over complete lines (block_pass.cpp).
#pragma once

#include "byte_classes.h"
#include "filter.h"
#include "line_scanner.h"
#include "output_buffer.h"

namespace filter_engine {

inline constexpr unsigned char line_feed = '\n';
inline constexpr unsigned char carriage_return = '\r';
inline constexpr unsigned char end_of_file = 0x1a; // Ctrl-Z ends DOS text

inline constexpr unsigned char crlf[] = {carriage_return, line_feed};
inline constexpr unsigned char cr_only[] = {carriage_return};

// Bytes kept free at the end of the input buffer, so that word copies may
// read a little past the last byte read.
inline constexpr size_t input_slack = word_slack;

class Filter {
public:
  Filter(const ByteStreams &streams, const FilterBuffers &buffers,
         FilterPath path)
      : streams_(streams), input_(buffers.input),
        capacity_(buffers.input_capacity > smallest_block_pass_buffer
                      ? buffers.input_capacity - input_slack
                      : buffers.input_capacity),
        output_(streams, buffers.output, buffers.output_capacity),
        block_pass_(path == FilterPath::block_pass &&
                    buffers.input_capacity > smallest_block_pass_buffer &&
                    output_.has_slack()) {}

  FilterResult run();

private:
  void read_more();
  bool next_line_by_line();
  void block_pass();
  template <class Words> [[gnu::always_inline]] void block_pass_with();
#if defined(ORDNAMES_HAVE_AVX2_PATH)
  void block_pass_avx2();
  bool avx2_ = have_avx2();
#endif
  template <class Words>
  [[gnu::always_inline]] bool
  insert_carriage_returns(const unsigned char *at, uint64_t bare_line_feeds,
                          const unsigned char *&verbatim);
  template <class Words>
  [[gnu::always_inline]] bool
  end_block_line(const unsigned char *line, const unsigned char *lf,
                 bool marked, const unsigned char *&verbatim);
  template <class Words>
  [[gnu::always_inline]] void
  copy_out(const unsigned char *from, const unsigned char *to,
           const unsigned char *tail, size_t tail_size);
  void complete_line(const unsigned char *begin, const unsigned char *end);
  void last_line(const unsigned char *begin, const unsigned char *end);
  void long_line_piece();
  void continue_line(const unsigned char *begin, const unsigned char *end);
  void end_line(Annotation annotation);

  const ByteStreams &streams_;
  unsigned char *input_;
  size_t capacity_;
  OutputBuffer output_;
  bool block_pass_;
  LineScanner scanner_;

  size_t start_ = 0;    // first byte not yet handled
  size_t end_ = 0;      // end of the bytes read
  size_t searched_ = 0; // [start_, searched_) holds no line feed
  // The block pass saw the marker in that range.
  bool partial_marked_ = false;
  bool input_ended_ = false;
  bool read_failed_ = false;
  // A line longer than the buffer is under way: its first pieces have been
  // written and fed to the scanner.
  bool in_long_line_ = false;
  // Such a piece ended in CR, held back until the next byte shows whether
  // it begins the line end.
  bool pending_cr_ = false;
};

} // namespace filter_engine
