#include "filter.h"

#include "bytes.h"
#include "filter_engine.h"

namespace filter_engine {

// Reads into the free end of the buffer, after moving what is left of a
// partial line to the front. The input ends at the first Ctrl-Z.
void Filter::read_more() {
  if (start_ > 0) {
    bytes::move(input_, input_ + start_, end_ - start_);
    end_ -= start_;
    searched_ -= start_;
    start_ = 0;
  }
  const long n =
      streams_.read(streams_.context, input_ + end_, capacity_ - end_);
  if (n <= 0) {
    input_ended_ = true;
    read_failed_ = n < 0;
    return;
  }
  if (block_pass_ && !in_long_line_) {
    end_ += static_cast<size_t>(n); // the block pass finds any Ctrl-Z
    return;
  }
  const unsigned char *fresh = input_ + end_;
  const unsigned char *stop = bytes::find(fresh, fresh + n, end_of_file);
  if (stop != nullptr) {
    end_ = static_cast<size_t>(stop - input_);
    input_ended_ = true;
  } else {
    end_ += static_cast<size_t>(n);
  }
}

// Appends the annotation, if any, and the line end.
void Filter::end_line(Annotation annotation) {
  if (!annotation.present) {
    output_.put(crlf, sizeof crlf);
    return;
  }
  const char *name = annotation.name != nullptr ? annotation.name : "Unknown";
  // Names are short; room for the longest likely one saves measuring it.
  constexpr size_t room = 64;
  if (output_.reserve(room)) {
    unsigned char *out = output_.free_space();
    size_t n = 0;
    out[n++] = ' ';
    out[n++] = '(';
    while (*name != '\0' && n < room - 3)
      out[n++] = static_cast<unsigned char>(*name++);
    if (*name == '\0') {
      out[n++] = ')';
      out[n++] = carriage_return;
      out[n++] = line_feed;
      output_.commit(n);
      return;
    }
    output_.commit(n); // a long name: the rest goes the slow way
    output_.put(name);
  } else {
    output_.put(" (");
    output_.put(name);
  }
  output_.put(")");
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

// Handles the next line if a line feed ends it within the bytes read.
bool Filter::next_line_by_line() {
  const unsigned char *lf =
      bytes::find(input_ + searched_, input_ + end_, line_feed);
  if (lf == nullptr) {
    searched_ = end_;
    return false;
  }
  complete_line(input_ + start_, lf);
  start_ = searched_ = static_cast<size_t>(lf + 1 - input_);
  return true;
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
  partial_marked_ = false;
}

FilterResult Filter::run() {
  for (;;) {
    read_more();
    // A long line under way ends at the first line feed, if any.
    if (in_long_line_)
      next_line_by_line();
    if (block_pass_ && !in_long_line_)
      block_pass();
    else
      while (next_line_by_line() && !output_.failed()) {
      }
    if (output_.failed())
      return FilterResult::write_failed;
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

} // namespace filter_engine

FilterResult run_filter(const ByteStreams &streams,
                        const FilterBuffers &buffers, FilterPath path) {
  filter_engine::Filter filter(streams, buffers, path);
  return filter.run();
}
