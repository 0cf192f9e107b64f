// The zero-tailed text buffer.
#include "source_text.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace common {

bool SourceText::allocate(std::size_t length, std::size_t tail) {
  // The one place a text buffer is allocated; callers print their own message.
  try {
    buf_.assign(length + tail, '\0');
  } catch (const std::bad_alloc&) {
    release();
    return false;
  } catch (const std::length_error&) {
    release();
    return false;
  }
  tail_ = tail;
  lineStarts_.clear();
  linesNoted_ = false;
  return true;
}

void SourceText::noteLines() {
  lineStarts_.clear();
  for (std::size_t i = 0; i < buf_.size() && buf_[i] != '\0'; ++i) {
    if (buf_[i] == '\n') lineStarts_.push_back(i + 1);
  }
  linesNoted_ = !buf_.empty();
}

int SourceText::lineOf(const char* p) const {
  if (!linesNoted_ || p < buf_.data() || p >= buf_.data() + buf_.size()) return 0;
  const auto offset = static_cast<std::size_t>(p - buf_.data());
  const auto after = std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset);
  int line = 1 + static_cast<int>(after - lineStarts_.begin());
  // At the end of a text whose last line ends in a newline: that last line,
  // not the empty one after it.
  if (*p == '\0' && after != lineStarts_.begin() && *(after - 1) == offset) --line;
  return line;
}

bool SourceText::tailIsZero() const {
  return std::all_of(buf_.end() - static_cast<std::ptrdiff_t>(tail_), buf_.end(),
                     [](char c) { return c == '\0'; });
}

}  // namespace common
