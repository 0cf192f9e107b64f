// The duplicate-key registers: every key kept, however many, and the
// message of each register.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "repository.h"

namespace {

TEST(KeyRegister, DuplicatesAreFoundBeyondAnyFixedArea) {
  console::CapturedConsole cap;
  common::RunState rs(cap.console(), common::ImporterForm::Dtd);
  repo::KeyRegister reg(repo::KeyKind::Element);
  // Far more than the 131,072 bytes a fixed area would hold.
  for (int i = 0; i < 20000; ++i) {
    ASSERT_TRUE(reg.registerKey(rs, "element_name_" + std::to_string(i)));
  }
  EXPECT_EQ(cap.text(), "");
  EXPECT_FALSE(reg.registerKey(rs, "element_name_19999"));
  EXPECT_EQ(cap.text(), "***** Error - Duplicate element name or key value detected (element_name_19999)\n");
  EXPECT_EQ(rs.errSw, 1);
  // Keys compare byte for byte.
  EXPECT_TRUE(reg.registerKey(rs, "Element_name_1"));
}

TEST(KeyRegister, KeysRegisteredBeforeTheIndexGrewAreStillFound) {
  console::CapturedConsole cap;
  common::RunState rs(cap.console(), common::ImporterForm::Xsd);
  repo::KeyRegister reg(repo::KeyKind::Type);
  for (int i = 0; i < 5000; ++i) ASSERT_TRUE(reg.registerKey(rs, std::to_string(i)));
  // The index has been rebuilt several times since these went in.
  for (const char* early : {"0", "1", "511", "512", "1023"}) {
    SCOPED_TRACE(early);
    EXPECT_TRUE(reg.contains(early));
    EXPECT_FALSE(reg.registerKey(rs, early));
  }
  // A key that extends a stored one is a key of its own; so is the empty one.
  EXPECT_TRUE(reg.registerKey(rs, "49999"));
  EXPECT_TRUE(reg.registerKey(rs, ""));
  EXPECT_FALSE(reg.registerKey(rs, ""));
}

TEST(KeyRegister, EachRegisterPrintsItsOwnMessage) {
  struct Case {
    repo::KeyKind kind;
    const char* expected;
  };
  const Case cases[] = {
      {repo::KeyKind::Element, "***** Error - Duplicate element name or key value detected (k)\n"},
      {repo::KeyKind::Length, "***** ERROR - Duplicate length name or key value detected (k)\n"},
      {repo::KeyKind::Type, "***** ERROR - Duplicate type name or key value detected (k)\n"},
      {repo::KeyKind::TypeMember, "***** Error - Duplicate type member key value detected (k)\n"},
      {repo::KeyKind::MemberAttribute, "Duplicate member attribute key value detected (k)\n"},
      {repo::KeyKind::Attribute, "Duplicate attribute key value detected (k)\n"},
  };
  for (const Case& c : cases) {
    console::CapturedConsole cap;
    common::RunState rs(cap.console(), common::ImporterForm::Xsd);
    repo::KeyRegister reg(c.kind);
    reg.registerKey(rs, "k");
    reg.registerKey(rs, "k");
    EXPECT_EQ(cap.text(), c.expected);
  }
}

}  // namespace
