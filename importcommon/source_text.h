// A loaded text: a zero-filled buffer of the text's length plus a zero tail.
#pragma once

#include <cstddef>
#include <vector>

namespace common {

class SourceText {
 public:
  SourceText() = default;
  // Allocates length + tail zero bytes; false when the allocation failed.
  bool allocate(std::size_t length, std::size_t tail);
  char* data() { return buf_.empty() ? nullptr : buf_.data(); }
  const char* data() const { return buf_.empty() ? nullptr : buf_.data(); }
  std::size_t capacity() const { return buf_.size(); }
  // Room for the text itself, without the tail.
  std::size_t length() const { return buf_.size() - tail_; }
  std::size_t tail() const { return tail_; }
  bool empty() const { return buf_.empty(); }
  // True while the tail is still all zero bytes.
  bool tailIsZero() const;
  void release() {
    std::vector<char>().swap(buf_);
    tail_ = 0;
  }

 private:
  // Invariant: at least `tail_` zero bytes follow the text.
  std::vector<char> buf_;
  std::size_t tail_ = 0;
};

}  // namespace common
