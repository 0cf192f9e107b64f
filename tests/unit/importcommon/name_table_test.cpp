/*
 * Checks that the name table stores each distinct name once and hands out offsets that stay valid
 * as it grows. Offset 0 belongs to the empty name, and find also returns it for a name that is not
 * stored. The tests fill fresh tables directly, past their first capacity and in bulk; the last
 * one goes through insertName and reads its trace from a captured console.
 */
#include "name_table.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "captured_console.h"
#include "console/console.h"
#include "run_state.h"
#include "xsd_rules.h"

namespace {

using common::NameTable;

TEST(NameTable, OffsetsFollowInsertionAndRepeatNamesShareOne) {
  NameTable t;
  EXPECT_EQ(t.insert(""), 0);
  EXPECT_STREQ(t.at(0), "");
  EXPECT_EQ(t.insert("element"), 1);
  EXPECT_EQ(t.insert("ab"), 1 + 7 + 1);  // m + 2 after a first name of length m
  EXPECT_EQ(t.insert("element"), 1);
  EXPECT_EQ(t.insert("Element"), 12);  // case-sensitive
  EXPECT_STREQ(t.at(9), "ab");
  EXPECT_EQ(t.find("ab"), 9);
  EXPECT_EQ(t.find("a"), 0);
  // Each name takes its length plus a zero byte: 1 for the empty name, then 8, 3 and 8 make 20.
  EXPECT_EQ(t.used(), 20);
  EXPECT_EQ(t.at(20)[0], '\0');  // end mark
}

TEST(NameTable, NameIsTakenUpToItsFirstZeroByte) {
  NameTable t;
  const int x = t.insert("abc");
  // The explicit length carries the zero byte into the table; a plain literal would already end
  // there.
  EXPECT_EQ(t.insert(std::string_view("abc\0def", 7)), x);
  EXPECT_EQ(t.insert(std::string_view("\0x", 2)), 0);
}

TEST(NameTable, GrowthKeepsOldOffsets) {
  NameTable t;
  std::vector<std::pair<int, std::string>> stored;
  for (int i = 0; t.capacity() <= static_cast<std::size_t>(NameTable::kInitialSize) * 2; ++i) {
    std::string name = "name_" + std::to_string(i) + std::string(40, 'x');
    stored.emplace_back(t.insert(name), name);
  }
  // The loop stops at the first insert that passes twice the initial size, so finding four times
  // shows that capacity doubles.
  EXPECT_EQ(t.capacity(), static_cast<std::size_t>(NameTable::kInitialSize) * 4);
  for (const auto& [offset, name] : stored) {
    ASSERT_STREQ(t.at(offset), name.c_str());
    ASSERT_EQ(t.insert(name), offset);
  }
}

TEST(NameTable, OneLongNameGrowsUntilItFits) {
  NameTable t;
  t.insert("a");
  const std::string big(NameTable::kInitialSize * 3, 'b');
  const int off = t.insert(big);
  // "a" takes bytes 1 and 2, so the long name starts at 3. It outgrows one doubling, so a single
  // insert has to double twice.
  EXPECT_EQ(off, 3);
  EXPECT_EQ(t.capacity(), static_cast<std::size_t>(NameTable::kInitialSize) * 4);
  EXPECT_EQ(std::string(t.at(off)), big);
  EXPECT_STREQ(t.at(1), "a");
}

TEST(NameTable, HundredThousandNamesFillQuickly) {
  std::vector<std::string> names;
  for (int i = 0; i < 100000; ++i) names.push_back("n" + std::to_string(i));
  NameTable t;
  const auto start = std::chrono::steady_clock::now();
  for (const std::string& n : names) t.insert(n);
  for (const std::string& n : names) ASSERT_NE(t.find(n), 0);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Milliseconds with the index; a scan of the stored names per insert takes
  // minutes under the sanitizers, so a loose bound stays clear of machine load.
  EXPECT_LT(elapsed, std::chrono::seconds(5));
}

TEST(NameTable, InsertNameTracesWhenTraceIsOn) {
  console::CapturedConsole cap;
  common::RunState rs(cap.console(), xsd::importerRules());
  common::insertName(rs, "quiet");
  EXPECT_EQ(cap.text(), "");
  rs.parms.trace = true;
  common::insertName(rs, "quiet");
  // "quiet" has offset 1 and takes 6 bytes, which puts "loud" at 7.
  common::insertName(rs, "loud");
  common::insertName(rs, "");
  EXPECT_EQ(cap.text(),
            "==> insertName quiet\n<== insertName returned 1\n"
            "==> insertName loud\n<== insertName returned 7\n"
            "==> insertName \n<== insertName returned 0\n");
}

}  // namespace
