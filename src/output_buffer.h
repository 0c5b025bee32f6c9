// The output buffer in front of the platform's write. When it is big
// enough to keep slack (buffer_slack.h), short copies may move whole words
// past the bytes that count. After one failed write it drops everything,
// so callers need only check now and then.
#pragma once

#include "buffer_slack.h"
#include "bytes.h"
#include "filter.h"

class OutputBuffer {
public:
  OutputBuffer(const ByteStreams &streams, unsigned char *buffer, size_t size)
      : streams_(streams), buffer_(buffer), capacity_(usable_size(size)),
        has_slack_(::has_slack(size)) {}

  bool has_slack() const { return has_slack_; }
  bool failed() const { return failed_; }

  void put(const unsigned char *data, size_t size) {
    if (size >= capacity_ / 2) {
      // Big enough to go out on its own: after what is held, unbuffered,
      // saving the copy.
      flush();
      if (!failed_)
        failed_ = !streams_.write(streams_.context, data, size);
      return;
    }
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

  // Makes room for `size` bytes at `free_space()`, flushing first if need
  // be; false when the buffer is too small for them or writing failed. The
  // bytes count once `commit` says so.
  bool reserve(size_t size) {
    if (capacity_ - used_ < size)
      flush();
    return !failed_ && capacity_ - used_ >= size;
  }

  unsigned char *free_space() { return buffer_ + used_; }
  size_t room() const { return capacity_ - used_; }

  void commit(size_t size) { used_ += size; }

  void flush() {
    if (used_ > 0 && !failed_)
      failed_ = !streams_.write(streams_.context, buffer_, used_);
    used_ = 0;
  }

private:
  const ByteStreams &streams_;
  unsigned char *buffer_;
  size_t capacity_;
  bool has_slack_;
  size_t used_ = 0;
  bool failed_ = false;
};
