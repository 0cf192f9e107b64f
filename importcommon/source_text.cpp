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
  return true;
}

bool SourceText::tailIsZero() const {
  return std::all_of(buf_.end() - static_cast<std::ptrdiff_t>(tail_), buf_.end(),
                     [](char c) { return c == '\0'; });
}

}  // namespace common
