// A column that the programs take as 16 bits wide (a message set key) or as
// 32 bits wide (an identifier counter), read as text: the SQLite driver
// narrows a wider integer without an error when it is read as a short or a
// 32-bit integer, and reads 101.5, "101abc" or 1e30 as a whole number when
// read as a wide integer, so either would name another message set or hand
// out identifiers already in use.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace odbc {

// Buffer length for reading such a column: any 64-bit integer fits.
inline constexpr std::size_t kShortTextSize = 32;

struct ShortValue {
  bool whole = false;   // a whole decimal number that fits 64 bits
  long long value = 0;  // when whole
  std::string text;     // as read, "NULL" for NULL: what messages show
  bool null = false;    // the column was NULL

  // A whole number within -32768..32767: the only kind of key the programs use.
  bool fits() const {
    return within(std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max());
  }
  // A whole number within lo..hi.
  bool within(long long lo, long long hi) const { return whole && value >= lo && value <= hi; }
};

// `text` and `indicator` as SQLGetData(SQL_C_CHAR) left them with a buffer of
// `bufferSize` bytes; a value cut off by the buffer is never whole.
inline ShortValue shortValue(const char* text, SQLLEN indicator, std::size_t bufferSize) {
  ShortValue v;
  if (indicator == SQL_NULL_DATA) {
    v.null = true;
    v.text = "NULL";
    return v;
  }
  v.text = text;
  const bool cut = indicator == SQL_NO_TOTAL || indicator < 0 || static_cast<std::size_t>(indicator) >= bufferSize;
  if (cut || v.text.empty()) return v;
  const char* end = v.text.data() + v.text.size();
  const auto [stop, ec] = std::from_chars(v.text.data(), end, v.value);
  v.whole = ec == std::errc() && stop == end;
  return v;
}

}  // namespace odbc
