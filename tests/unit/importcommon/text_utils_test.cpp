/*
 * Checks the character helpers that the text passes build on: blank and word classes, skipping,
 * upper case, hex values, prefixes and shortened addresses. Each test compares results with
 * literal tables. Where reading too far is the danger, the text lies in a heap block of its exact
 * size, and the skipping tests run the mutable and the const overloads on the same text.
 */
#include "text_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace {

using common::hexByteValue;
using common::hexDigitValue;

// A byte from 128 up is negative as a signed char and so falls below the blank: 128 becomes -128
// and counts as blank. Zero belongs to neither class, which is what stops both kinds of loop at
// the end of a text.
TEST(TextUtils, BlankClassFollowsSignedRule) {
  struct Case {
    int byte;
    bool blank;
    bool word;
  };
  const Case cases[] = {
      {0, false, false},  {1, true, false},   {32, true, false},  {33, false, true},
      {127, false, true}, {128, true, false}, {255, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    const char ch = static_cast<char>(c.byte);
    EXPECT_EQ(common::isBlankClass(ch), c.blank);
    EXPECT_EQ(common::isWordClass(ch), c.word);
  }
}

TEST(TextUtils, SkipBlanksAndSkipToBlank) {
  struct Case {
    const char* note;
    const char* text;
    int afterBlanks;  // offset returned by skipBlanks
    int toBlank;      // offset returned by skipToBlank
  };
  const Case cases[] = {
      {"word then blank", "ab c", 0, 2},
      {"leading blanks and tab", " \t x", 3, 0},
      {"only blanks stop at the end", "   ", 3, 0},
      {"empty text", "", 0, 0},
      {"byte above 127 is a blank", "\xC3x y", 1, 0},
      {"byte above 127 ends a word", "ab\xE9", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // A std::string gives a writable pointer through data() and a const one through c_str(), so
    // both overloads can be tested.
    std::string s = c.text;
    EXPECT_EQ(common::skipBlanks(s.data()) - s.data(), c.afterBlanks);
    EXPECT_EQ(common::skipToBlank(s.data()) - s.data(), c.toBlank);
    const char* cs = s.c_str();
    EXPECT_EQ(common::skipBlanks(cs) - cs, c.afterBlanks);
    EXPECT_EQ(common::skipToBlank(cs) - cs, c.toBlank);
  }
}

// Only a to z change; the byte 0xE9 stays as it is.
TEST(TextUtils, UpperCaseAndReplaceChar) {
  std::string s = "aZ-m\xE9z-";
  common::upperCase(s.data());
  EXPECT_EQ(s, "AZ-M\xE9Z-");
  common::replaceChar(s.data(), '-', '_');
  EXPECT_EQ(s, "AZ_M\xE9Z_");
}

TEST(TextUtils, HexValues) {
  EXPECT_EQ(hexDigitValue('0'), 0);
  EXPECT_EQ(hexDigitValue('9'), 9);
  EXPECT_EQ(hexDigitValue('a'), 10);
  EXPECT_EQ(hexDigitValue('F'), 15);
  // A character that is no hex digit gives 0, the same as '0', so the result alone cannot tell
  // them apart.
  EXPECT_EQ(hexDigitValue('g'), 0);
  EXPECT_EQ(hexDigitValue('\0'), 0);

  struct Case {
    const char* text;
    int value;
  };
  // At most two characters count. "4G" is 4 * 16 + 0 = 64 because G is a word character worth 0,
  // while in "4 1" the blank ends the number and leaves 4.
  const Case cases[] = {
      {"4", 4},     // end after one digit
      {"41", 65},   //
      {"4G", 64},   // a non-digit word character counts 0
      {"414", 65},  // third digit not read
      {"4 1", 4},   // a blank ends the number
      {"ff", 255},  //
      {"", 0},      // nothing past the end is read
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Sized exactly, so ASan catches a read past the terminator.
    std::string s = c.text;
    EXPECT_EQ(hexByteValue(s.c_str()), c.value);
  }
}

TEST(TextUtils, StartsWithStopsAtTheEndOfTheText) {
  struct Case {
    const char* text;
    const char* prefix;
    bool result;
  };
  const Case cases[] = {
      {"<!--x", "<!--", true}, {"<!-", "<!--", false}, {"", "AMP", false},
      {"AMX", "AMP", false},   {"abc", "", true},      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.prefix);
    // A heap copy of exactly the text and its zero, so ASan reports any
    // byte read past the end.
    const std::size_t n = std::strlen(c.text) + 1;
    auto text = std::make_unique<char[]>(n);
    std::memcpy(text.get(), c.text, n);
    EXPECT_EQ(common::startsWith(text.get(), c.prefix), c.result);
  }
}

TEST(TextUtils, Addr32KeepsLowBits) {
  // The value fits in 32 bits, so it is the same for any wider pointer. The pointer is never
  // followed.
  const auto* p = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(0x12345678u));
  EXPECT_EQ(common::addr32(p), 0x12345678u);
}

}  // namespace
