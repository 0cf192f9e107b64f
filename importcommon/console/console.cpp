// The output sink: formatted messages, optional flush after each, and the
// messages held back until the rows they speak of are sent.
#include "console/console.h"

#include <algorithm>
#include <cstdarg>
#include <cstdlib>

namespace console {

void Console::print(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  char small[512];
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(small, sizeof small, fmt, copy);
  va_end(copy);
  std::string large;
  const char* text = small;
  if (n >= static_cast<int>(sizeof small)) {
    large.resize(static_cast<std::size_t>(n));
    std::vsnprintf(large.data(), large.size() + 1, fmt, args);
    text = large.data();
  }
  va_end(args);
  if (n <= 0 || muted_) return;
  if (holding_) {
    held_.append(text, static_cast<std::size_t>(n));
    return;
  }
  write(text, static_cast<std::size_t>(n));
}

namespace {

constexpr std::uint64_t kHashBasis = 14695981039346656037ull;

std::uint64_t hashed(std::uint64_t h, const char* text, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) h = (h ^ static_cast<unsigned char>(text[i])) * 1099511628211ull;
  return h;
}

}  // namespace

void Console::write(const char* text, std::size_t length) {
  section_ += length;
  sectionHash_ = hashed(sectionHash_, text, length);
  const std::size_t skipped = std::min(skip_, length);
  if (skipped > 0) {
    skip_ -= skipped;
    skippedHash_ = hashed(skippedHash_, text, skipped);
    leftOut_.append(text, skipped);
    if (skip_ == 0) {
      if (skippedHash_ != expectedHash_) showLeftOut();
      leftOut_ = std::string();
    }
  }
  if (skipped < length) std::fwrite(text + skipped, 1, length - skipped, out_);
  if (flushEach_) std::fflush(out_);
}

void Console::showLeftOut() {
  static const char kDiffer[] =
      "***** The import was run again after a database error, and its messages differ from those above; "
      "they follow whole\n";
  std::fwrite(kDiffer, 1, sizeof kDiffer - 1, out_);
  std::fwrite(leftOut_.data(), 1, leftOut_.size(), out_);
}

void Console::finishRepeat() {
  if (skip_ == 0) return;
  skip_ = 0;
  showLeftOut();
  leftOut_ = std::string();
  if (flushEach_) std::fflush(out_);
}

void Console::startSection() {
  section_ = 0;
  sectionHash_ = kHashBasis;
}

void Console::releaseTo(std::uint64_t mark) {
  if (mark <= heldBase_) return;
  const std::size_t bytes = std::min(static_cast<std::size_t>(mark - heldBase_), held_.size() - heldStart_);
  write(held_.data() + heldStart_, bytes);
  heldStart_ += bytes;
  heldBase_ += bytes;
  // Written bytes go once they are half the buffer: linear in all.
  if (heldStart_ * 2 > held_.size()) {
    held_.erase(0, heldStart_);
    heldStart_ = 0;
  }
}

void Console::release() {
  holding_ = false;
  releaseTo(holdMark());
}

void Console::takeBack() {
  holding_ = false;
  heldBase_ += held_.size() - heldStart_;
  held_.clear();
  heldStart_ = 0;
  muted_ = true;
}

void Console::repeatSection(bool leaveOut) {
  muted_ = false;
  skip_ = leaveOut ? section_ : 0;
  expectedHash_ = sectionHash_;
  skippedHash_ = kHashBasis;
  startSection();
}

}  // namespace console
