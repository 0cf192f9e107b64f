// The one output sink of every program: printf-style messages to a FILE*,
// flushed after each message when the program asks for it (the importers do).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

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

  // Messages about rows not yet sent are held back, so that they can be
  // taken back should the rows fail. A section is the output of one try of
  // some work: hold() keeps every message from here on, release() writes
  // what was kept, takeBack() forgets it and mutes every message after it
  // until repeatSection(), which starts the section again: the repeated
  // work's messages are left out as far as the section was written before.
  // Should they differ from those, or end sooner (finishRepeat), a line says
  // so and the repeated work's messages follow whole.
  void startSection();
  void hold() { holding_ = true; }
  void release();
  // Where the next held message starts, counted over every message ever
  // held; releaseTo(mark) writes the held messages before `mark` and goes
  // on holding the rest.
  std::uint64_t holdMark() const { return heldBase_ + (held_.size() - heldStart_); }
  void releaseTo(std::uint64_t mark);
  void takeBack();
  // With `leaveOut` false the muting ends and nothing is left out.
  void repeatSection(bool leaveOut = true);
  // The end of the repeated work.
  void finishRepeat();
  bool holding() const { return holding_; }

 private:
  void write(const char* text, std::size_t length);
  void showLeftOut();

  std::FILE* out_;
  bool flushEach_;
  bool holding_ = false;
  bool muted_ = false;
  std::string held_;
  std::size_t heldStart_ = 0;   // bytes of held_ written already
  std::uint64_t heldBase_ = 0;  // holdMark() of held_[heldStart_]
  std::size_t section_ = 0;  // bytes of the section written (or left out)
  std::uint64_t sectionHash_ = 0;
  std::size_t skip_ = 0;  // bytes still to leave out
  std::uint64_t skippedHash_ = 0;
  std::uint64_t expectedHash_ = 0;
  std::string leftOut_;  // the repeated work's messages left out so far
};

}  // namespace console
