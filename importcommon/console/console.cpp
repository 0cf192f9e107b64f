// The output sink: formatted messages, optional flush after each.
#include "console/console.h"

#include <cstdarg>
#include <cstdlib>

namespace console {

void Console::print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::vfprintf(out_, fmt, args);
  va_end(args);
  if (flushEach_) std::fflush(out_);
}

}  // namespace console
