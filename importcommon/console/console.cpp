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

CapturedConsole::CapturedConsole(bool flushEach)
    : mem_(open_memstream(&buf_, &len_)), console_(mem_, flushEach) {}

CapturedConsole::~CapturedConsole() {
  // Close the stream before freeing: fclose still flushes into the buffer, and open_memstream
  // leaves releasing it to the caller.
  std::fclose(mem_);
  std::free(buf_);
}

std::string CapturedConsole::text() {
  // buf_ and len_ are only brought up to date by a flush or close.
  std::fflush(mem_);
  return std::string(buf_ ? buf_ : "", len_);
}

}  // namespace console
