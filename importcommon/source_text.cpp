// The zero-tailed text buffer.
#include "source_text.h"

#include <new>

namespace common {

bool SourceText::allocate(std::size_t length, std::size_t tail) {
  try {
    buf_.assign(length + tail, '\0');
  } catch (const std::bad_alloc&) {
    buf_.clear();
    return false;
  }
  return true;
}

}  // namespace common
