#include "filter.h"

#include "bytes.h"
#include "line_scanner.h"

namespace {

constexpr unsigned char line_feed = '\n';
constexpr unsigned char carriage_return = '\r';
constexpr unsigned char end_of_file = 0x1a; // Ctrl-Z ends DOS text

const unsigned char crlf[] = {carriage_return, line_feed};
const unsigned char cr_only[] = {carriage_return};

// Output buffer in front of the platform's write. After one failed write
// it drops everything, so the caller need only check now and then.
class Output {
public:
  Output(const ByteStreams &streams, unsigned char *buffer, size_t capacity)
      : streams_(streams), buffer_(buffer), capacity_(capacity) {}

  void put(const unsigned char *data, size_t size) {
    while (size > 0 && !failed_) {
      if (used_ == capacity_)
        flush();
      size_t n = capacity_ - used_;
      if (n > size)
        n = size;
      bytes::copy(buffer_ + used_, data, n);
      used_ += n;
      data += n;
      size -= n;
    }
  }

  void put(const char *text) {
    put(reinterpret_cast<const unsigned char *>(text), bytes::length(text));
  }

  void flush() {
    if (used_ > 0 && !failed_)
      failed_ = !streams_.write(streams_.context, buffer_, used_);
    used_ = 0;
  }

  bool failed() const { return failed_; }

private:
  const ByteStreams &streams_;
  unsigned char *buffer_;
  size_t capacity_;
  size_t used_ = 0;
  bool failed_ = false;
};

class Filter {
public:
  Filter(const ByteStreams &streams, const FilterBuffers &buffers)
      : streams_(streams), input_(buffers.input),
        capacity_(buffers.input_capacity),
        output_(streams, buffers.output, buffers.output_capacity) {}

  FilterResult run();

private:
  void read_more();
  void complete_line(const unsigned char *begin, const unsigned char *end);
  void last_line(const unsigned char *begin, const unsigned char *end);
  void long_line_piece();
  void continue_line(const unsigned char *begin, const unsigned char *end);
  void end_line(Annotation annotation);

  const ByteStreams &streams_;
  unsigned char *input_;
  size_t capacity_;
  Output output_;
  LineScanner scanner_;

  size_t start_ = 0;    // first byte not yet handled
  size_t end_ = 0;      // end of the bytes read
  size_t searched_ = 0; // [start_, searched_) holds no line feed
  bool input_ended_ = false;
  bool read_failed_ = false;
  // A line longer than the buffer is under way: its first pieces have been
  // written and fed to the scanner.
  bool in_long_line_ = false;
  // Such a piece ended in CR, held back until the next byte shows whether
  // it begins the line end.
  bool pending_cr_ = false;
};

// Reads into the free end of the buffer, after moving what is left of a
// partial line to the front. The input ends at the first Ctrl-Z.
void Filter::read_more() {
  if (start_ > 0) {
    bytes::move(input_, input_ + start_, end_ - start_);
    end_ -= start_;
    searched_ -= start_;
    start_ = 0;
  }
  const long n = streams_.read(streams_.context, input_ + end_,
                               capacity_ - end_);
  if (n <= 0) {
    input_ended_ = true;
    read_failed_ = n < 0;
    return;
  }
  const unsigned char *fresh = input_ + end_;
  const unsigned char *stop =
      bytes::find(fresh, fresh + n, end_of_file);
  if (stop != nullptr) {
    end_ = static_cast<size_t>(stop - input_);
    input_ended_ = true;
  } else {
    end_ += static_cast<size_t>(n);
  }
}

void Filter::end_line(Annotation annotation) {
  if (annotation.present) {
    output_.put(" (");
    output_.put(annotation.name != nullptr ? annotation.name : "Unknown");
    output_.put(")");
  }
  output_.put(crlf, sizeof crlf);
}

// Hands the scanner and the output the next bytes of a long line, first
// the CR held back from the previous piece, which is now known to be part
// of the line.
void Filter::continue_line(const unsigned char *begin,
                           const unsigned char *end) {
  if (pending_cr_) {
    scanner_.feed(cr_only, cr_only + 1);
    output_.put(cr_only, 1);
    pending_cr_ = false;
  }
  scanner_.feed(begin, end);
  output_.put(begin, static_cast<size_t>(end - begin));
}

// A line ended by LF; a CR directly before the LF belongs to the line end.
void Filter::complete_line(const unsigned char *begin,
                           const unsigned char *end) {
  if (end > begin && end[-1] == carriage_return)
    --end;
  else if (end == begin)
    pending_cr_ = false; // a held-back CR directly before this LF
  if (in_long_line_) {
    continue_line(begin, end);
    in_long_line_ = false;
    end_line(scanner_.finish());
    return;
  }
  output_.put(begin, static_cast<size_t>(end - begin));
  end_line(scanner_.scan_line(begin, end));
}

// The input ended inside a line: it is still a line, and any CR in it
// stays, as no LF follows.
void Filter::last_line(const unsigned char *begin, const unsigned char *end) {
  if (in_long_line_) {
    continue_line(begin, end);
    in_long_line_ = false;
    end_line(scanner_.finish());
  } else if (end > begin) {
    output_.put(begin, static_cast<size_t>(end - begin));
    end_line(scanner_.scan_line(begin, end));
  }
}

// The buffer is full and holds no line end: pass it on as one piece.
void Filter::long_line_piece() {
  if (!in_long_line_) {
    scanner_.reset();
    in_long_line_ = true;
  }
  const unsigned char *end = input_ + end_;
  const bool ends_in_cr = end[-1] == carriage_return;
  continue_line(input_, ends_in_cr ? end - 1 : end);
  pending_cr_ = ends_in_cr;
  start_ = end_ = searched_ = 0;
}

FilterResult Filter::run() {
  for (;;) {
    read_more();
    for (;;) {
      const unsigned char *begin = input_ + start_;
      const unsigned char *end = input_ + end_;
      const unsigned char *lf = bytes::find(input_ + searched_, end, line_feed);
      if (lf == nullptr) {
        searched_ = end_;
        break;
      }
      complete_line(begin, lf);
      start_ = searched_ = static_cast<size_t>(lf + 1 - input_);
      if (output_.failed())
        return FilterResult::write_failed;
    }
    if (input_ended_) {
      last_line(input_ + start_, input_ + end_);
      output_.flush();
      if (output_.failed())
        return FilterResult::write_failed;
      return read_failed_ ? FilterResult::read_failed : FilterResult::finished;
    }
    if (start_ == 0 && end_ == capacity_)
      long_line_piece();
    output_.flush();
    if (output_.failed())
      return FilterResult::write_failed;
  }
}

} // namespace

FilterResult run_filter(const ByteStreams &streams,
                        const FilterBuffers &buffers) {
  Filter filter(streams, buffers);
  return filter.run();
}
