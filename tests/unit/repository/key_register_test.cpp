// The duplicate-key registers: every key kept, however many, and the
// message of each register.
#include <gtest/gtest.h>

#include <string>

#include "captured_console.h"
#include "console/console.h"
#include "repository.h"
#include "xsd_rules.h"
#include "dtd_rules.h"

namespace {

TEST(KeyRegister, DuplicatesAreFoundBeyondAnyFixedArea) {
  console::CapturedConsole cap;
  common::RunState rs(cap.console(), dtd::importerRules());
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
  common::RunState rs(cap.console(), xsd::importerRules());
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

TEST(KeyRegister, ReservingKeepsTheKeysAndStillGrowsBeyond) {
  console::CapturedConsole cap;
  common::RunState rs(cap.console(), xsd::importerRules());
  repo::KeyRegister reg(repo::KeyKind::Element);
  auto key = [](int i) { return (i % 2 ? "k" : "") + std::to_string(i); };  // names and identifiers
  for (int i = 0; i < 700; ++i) ASSERT_TRUE(reg.registerKey(rs, key(i)));
  reg.reserve(1000, 8000, 1000);
  for (int i = 700; i < 6000; ++i) ASSERT_TRUE(reg.registerKey(rs, key(i)));
  for (int i : {0, 1, 699, 700, 2699, 5998, 5999}) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(reg.registerKey(rs, key(i)));
  }
}

TEST(KeyRegister, IdentifierKeysMeetOnlyTheirOwnText) {
  console::CapturedConsole cap;
  common::RunState rs(cap.console(), dtd::importerRules());
  repo::KeyRegister reg(repo::KeyKind::TypeMember);
  for (const char* key : {"105", "12:3", "2147483647", "2147483647:2147483647", "0"}) {
    ASSERT_TRUE(reg.registerKey(rs, key)) << key;
  }
  struct Case {
    const char* key;
    bool isNew;
  };
  const Case cases[] = {
      // The same texts again, whether a name or an identifier wrote them.
      {"105", false}, {"12:3", false}, {"0", false}, {"2147483647:2147483647", false},
      // Texts of other values, or not an identifier as written.
      {"0105", true}, {"1:23", true}, {"123", true}, {"12:03", true}, {"2147483648", true}, {"105:", true},
      {":105", true}, {"-105", true}, {"10 5", true}, {"00", true}, {"12:3:4", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(reg.contains(c.key), !c.isNew);
    EXPECT_EQ(reg.registerKey(rs, c.key), c.isNew);
  }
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
    common::RunState rs(cap.console(), xsd::importerRules());
    repo::KeyRegister reg(c.kind);
    reg.registerKey(rs, "k");
    reg.registerKey(rs, "k");
    EXPECT_EQ(cap.text(), c.expected);
  }
}

}  // namespace
