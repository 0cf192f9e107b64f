// Captures everything printed through a Console into memory, for the tests
// that compare a program's output.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"

namespace console {

class CapturedConsole {
 public:
  explicit CapturedConsole(bool flushEach = true) : mem_(open_memstream(&buf_, &len_)), console_(mem_, flushEach) {}
  ~CapturedConsole() {
    std::fclose(mem_);
    std::free(buf_);
  }
  CapturedConsole(const CapturedConsole&) = delete;
  CapturedConsole& operator=(const CapturedConsole&) = delete;

  Console& console() { return console_; }
  // Everything printed so far.
  std::string text() {
    std::fflush(mem_);
    return std::string(buf_ ? buf_ : "", len_);
  }

 private:
  char* buf_ = nullptr;
  std::size_t len_ = 0;
  std::FILE* mem_;
  Console console_;
};

}  // namespace console
