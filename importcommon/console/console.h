// The one output sink of every program: printf-style messages to a FILE*,
// flushed after each message when the program asks for it (the importers do).
#pragma once

#include <cstdio>

#define MR_PRINTF_FORMAT(fmt_index, first_arg) __attribute__((format(printf, fmt_index, first_arg)))

namespace console {

class Console {
 public:
  Console(std::FILE* out, bool flushEach) : out_(out), flushEach_(flushEach) {}

  // `this` is argument 1, so the format is argument 2.
  void print(const char* fmt, ...) MR_PRINTF_FORMAT(2, 3);
  void flush() { std::fflush(out_); }
  void setFlushEach(bool on) { flushEach_ = on; }
  bool flushEach() const { return flushEach_; }
  std::FILE* stream() const { return out_; }

 private:
  std::FILE* out_;
  bool flushEach_;
};

}  // namespace console
