// The type-member key register of repository item generation.
#include "kel_items.h"
#include "captured_console.h"

#include <gtest/gtest.h>

namespace {

TEST(FindOrAddMemberKey, PairsThatRunTogetherAsDigitsStayDistinct) {
  console::CapturedConsole out;
  xsd::XsdRun run(out.console());
  // As plain digit strings both pairs would read 123.
  EXPECT_EQ(xsd::findOrAddMemberKey(run, repo::typeMemberKey(12, 3)), 0);
  EXPECT_EQ(xsd::findOrAddMemberKey(run, repo::typeMemberKey(1, 23)), 0);
  EXPECT_EQ(xsd::findOrAddMemberKey(run, repo::typeMemberKey(12, 3)), 1);
  EXPECT_EQ(xsd::findOrAddMemberKey(run, repo::typeMemberKey(1, 23)), 1);
  // The register only answers; warnings and errSw belong to the caller.
  EXPECT_EQ(run.rs.errSw, 0);
  EXPECT_EQ(out.text(), "");
}

}  // namespace
