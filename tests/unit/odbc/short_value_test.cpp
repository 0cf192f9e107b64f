// A 16-bit column read as text: only a whole number within 16 bits is used.
#include <gtest/gtest.h>

#include <cstring>

#include "odbc/short_value.h"

namespace {

TEST(ShortValue, OnlyWholeNumbersWithinSixteenBitsFit) {
  struct Case {
    const char* note;
    const char* text;
    SQLLEN indicator;  // -2 stands for "the text's own length"
    bool whole;
    long long value;
    bool fits;
    const char* shown;
  };
  constexpr SQLLEN kOwn = -2;
  const Case cases[] = {
      // within the range
      {"a set key", "101", kOwn, true, 101, true, "101"},
      {"the top", "32767", kOwn, true, 32767, true, "32767"},
      {"the bottom", "-32768", kOwn, true, -32768, true, "-32768"},
      // whole, but wider: shown in full, never narrowed
      {"one past the top", "32768", kOwn, true, 32768, false, "32768"},
      {"narrows to 101", "65637", kOwn, true, 65637, false, "65637"},
      {"one below the bottom", "-32769", kOwn, true, -32769, false, "-32769"},
      {"largest 64-bit", "9223372036854775807", kOwn, true, 9223372036854775807LL, false, "9223372036854775807"},
      // not a whole number: a wide integer read would make 101 of most
      {"beyond 64 bits", "92233720368547758070", kOwn, false, 0, false, "92233720368547758070"},
      {"a fraction", "101.5", kOwn, false, 0, false, "101.5"},
      {"an exponent", "1.0e+30", kOwn, false, 0, false, "1.0e+30"},
      {"trailing text", "101abc", kOwn, false, 0, false, "101abc"},
      {"a plus sign", "+101", kOwn, false, 0, false, "+101"},
      {"empty", "", kOwn, false, 0, false, ""},
      {"NULL", "", SQL_NULL_DATA, false, 0, false, "NULL"},
      {"cut off by the buffer", "0000000000000000000000000000101", 40, false, 0, false,
       "0000000000000000000000000000101"},
      {"length unknown", "101", SQL_NO_TOTAL, false, 0, false, "101"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    const SQLLEN indicator = c.indicator == kOwn ? static_cast<SQLLEN>(std::strlen(c.text)) : c.indicator;
    const odbc::ShortValue v = odbc::shortValue(c.text, indicator, odbc::kShortTextSize);
    EXPECT_EQ(v.whole, c.whole);
    if (c.whole) {
      EXPECT_EQ(v.value, c.value);
    }
    EXPECT_EQ(v.fits(), c.fits);
    EXPECT_EQ(v.text, c.shown);
  }
}

}  // namespace
