#include "captured_console.h"
#include "console/console.h"

#include <gtest/gtest.h>

TEST(Console, CapturesFormattedMessages) {
  console::CapturedConsole cap;
  cap.console().print("a %d %s\n", 1, "b");
  cap.console().print("c\n");
  EXPECT_EQ(cap.text(), "a 1 b\nc\n");
}
