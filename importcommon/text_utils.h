// Text helpers of the hand-written scanners. All text is 8-bit, compared as
// signed: every non-zero byte whose signed value is at most 32 is a blank,
// so bytes 128 to 255 count as blanks.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace common {

// Character class bits, one table entry per byte value.
enum : std::uint8_t {
  kClassEnd = 0x01,    // the byte 0
  kClassBlank = 0x02,  // 1 to 32 and 128 to 255 (signed value <= 32)
  kClassWord = 0x04,   // 33 to 127
  kClassDigit = 0x08,  // 0 to 9
  kClassHex = 0x10,    // 0 to 9, A to F, a to f
  kClassLower = 0x20,  // a to z
};

constexpr std::array<std::uint8_t, 256> makeCharClasses() {
  std::array<std::uint8_t, 256> t{};
  for (int b = 0; b < 256; ++b) {
    std::uint8_t bits = 0;
    const int signedValue = b < 128 ? b : b - 256;
    if (b == 0) bits |= kClassEnd;
    if (b != 0 && signedValue <= 32) bits |= kClassBlank;
    if (b >= 33 && b <= 127) bits |= kClassWord;
    if (b >= '0' && b <= '9') bits |= kClassDigit | kClassHex;
    if ((b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f')) bits |= kClassHex;
    if (b >= 'a' && b <= 'z') bits |= kClassLower;
    t[static_cast<std::size_t>(b)] = bits;
  }
  return t;
}

inline constexpr std::array<std::uint8_t, 256> kCharClasses = makeCharClasses();

static_assert(kCharClasses[0] == kClassEnd);
static_assert(kCharClasses[' '] == kClassBlank);
static_assert(kCharClasses[128] == kClassBlank && kCharClasses[255] == kClassBlank);
static_assert(kCharClasses[127] == kClassWord);
static_assert(kCharClasses['f'] == (kClassWord | kClassHex | kClassLower));

constexpr bool hasClass(char c, std::uint8_t bits) {
  return (kCharClasses[static_cast<unsigned char>(c)] & bits) != 0;
}

constexpr bool isBlankClass(char c) { return hasClass(c, kClassBlank); }  // non-zero, signed <= 32
constexpr bool isWordClass(char c) { return hasClass(c, kClassWord); }    // 33 to 127

char* skipBlanks(char* p);   // first end or word-class character at or after p
char* skipToBlank(char* p);  // first end or blank-class character at or after p
const char* skipBlanks(const char* p);
const char* skipToBlank(const char* p);
void upperCase(char* text);  // a-z to A-Z in place; every other byte stays
void replaceChar(char* text, char find, char replacement);
// True when the text at p begins with prefix. Compares byte by byte, so it
// stops at the text's terminating zero and never reads past it.
bool startsWith(const char* p, std::string_view prefix);
// 0-9, 10-15 for A-F/a-f, 0 for anything else.
int hexDigitValue(char c);
// The digit at p, or with a word-class character after it, both digits as
// one two-digit number. Never reads past the end of the text.
int hexByteValue(const char* p);

// Low 32 bits of an address, for the trace lines' "0x%x" and "0x%8.8x".
unsigned addr32(const void* p);

}  // namespace common
