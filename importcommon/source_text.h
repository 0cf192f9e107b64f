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
    std::vector<std::size_t>().swap(lineStarts_);
    tail_ = 0;
  }

  // Notes where each line of the text as loaded begins, up to its first NUL,
  // so that errors can name the line after the text is rewritten in place.
  void noteLines();
  // Where lines 2, 3, ... begin in the text as it now stands; the in-place
  // passes move them along. Empty until noteLines.
  std::vector<std::size_t>& lineStarts() { return lineStarts_; }
  // The line of the file that the byte at `p` came from, from 1; 0 when
  // `p` is not in this text or no lines were noted.
  int lineOf(const char* p) const;

 private:
  // Invariant: at least `tail_` zero bytes follow the text.
  std::vector<char> buf_;
  std::size_t tail_ = 0;
  std::vector<std::size_t> lineStarts_;
  bool linesNoted_ = false;
};

}  // namespace common
