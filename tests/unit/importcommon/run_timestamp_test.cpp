// The run timestamp that every program stores.
#include "clock/run_timestamp.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

TEST(FormatRunTimestamp, PatternAndWidth) {
  const std::string ts = common::formatRunTimestamp(1000000000);
  EXPECT_TRUE(std::regex_match(ts, std::regex("\\d{4}-\\d\\d-\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d"))) << ts;
}
