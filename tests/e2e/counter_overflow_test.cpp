// Counters never wrap: an identifier past 2,147,483,647 and a member
// position past 32,767 end the import with an error, status 120 and nothing
// written, in both importers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

constexpr const char* kSchemaHead = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n";

// Both importers, each with a message of six identifiers (the root r with
// its type and element, its simple child note with its length and element,
// the message type, the message), element language names, and a member
// with a member attribute.
struct Importer {
  const char* program;
  const char* input;
  const char* text;
};
const Importer kImporters[] = {
    {"dtdload", "main.dtd", "<!ELEMENT r (note)>\n<!ELEMENT note (#PCDATA)>\n"},
    {"xsdload", "main.xsd",
     "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
     "<xsd:element name=\"r\"><xsd:complexType><xsd:sequence>\n"
     "<xsd:element name=\"note\" type=\"xsd:string\"/>\n"
     "</xsd:sequence></xsd:complexType></xsd:element>\n</xsd:schema>\n"},
};

// The end of a long output, where the error and the summary are.
std::string tail(const std::string& out) { return out.size() > 3000 ? out.substr(out.size() - 3000) : out; }

class CounterOverflowTest : public E2eTest {
 protected:
  RunResult import(const Importer& im, const std::string& text, const std::string& root,
                   const std::vector<std::string>& switches = {}) {
    repo().writeFile(im.input, text);
    repo().writeParams("run.parms", "ROOTELEMENT=" + root + "\n[FILELIST]\n" + im.input + "\n");
    std::vector<std::string> args{"run.parms"};
    args.insert(args.end(), switches.begin(), switches.end());
    return run(im.program, args, {}, std::chrono::seconds(500));
  }
  std::string p() { return repo().prefix(); }
  // Rows of the set in every table an import writes (the seeded Parser row
  // and the rows a case seeds included).
  std::vector<std::string> setRows() {
    std::vector<std::string> counts;
    for (const char* table :
         {"M_MESSAGE", "M_ELEMENT", "M_LENGTH", "M_TYPE", "TYPE_MEMBER", "M_MEMBER_ATTRIBUTE", "M_ATTRIBUTE"}) {
      Rows r = query(std::string("SELECT COUNT(*) FROM ") + p() + table + " WHERE PROJECT = 101");
      counts.push_back(r.empty() ? "?" : r[0][0]);
    }
    Rows r = query("SELECT NEXT_ID, (SELECT MAX(ATTR_VALUE) FROM " + p() + "M_ATTRIBUTE WHERE RTRIM(ATTR_NAME) = 'Parser') FROM " +
                   p() + "PROJECT WHERE PROJECT_KEY = 101");
    if (!r.empty()) counts.insert(counts.end(), r[0].begin(), r[0].end());
    return counts;
  }
  void expectRolledBack(const RunResult& r, const std::vector<std::string>& before) {
    EXPECT_EQ(r.status, 120) << r.out;
    EXPECT_TRUE(hasLine(r.out, "***** Errors were detected updating the KEL database")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "***** Database changes have been rolled back")) << r.out;
    EXPECT_EQ(setRows(), before);
  }
};

TEST_P(CounterOverflowTest, NextIdStopsBelowTheLargestIdentifier) {
  const struct {
    const char* nextId;
    int status;
  } cases[] = {
      // The six identifiers end at 2147483646; NEXT_ID becomes 2147483647.
      {"2147483641", 0},
      // The sixth would be 2147483647, after which NEXT_ID cannot move on.
      {"2147483642", 120},
      {"2147483647", 120},
  };
  for (const Importer& im : kImporters) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(im.program) + " NEXT_ID " + c.nextId);
      closeRepository();
      openRepository(backend());
      ASSERT_TRUE(exec("UPDATE " + p() + "PROJECT SET NEXT_ID = " + c.nextId + " WHERE PROJECT_KEY = 101"));
      const std::vector<std::string> before = setRows();
      const RunResult r = import(im, im.text, "r");
      if (c.status == 0) {
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(query("SELECT NEXT_ID FROM " + p() + "PROJECT"), (Rows{{"2147483647"}}));
        EXPECT_EQ(query("SELECT MAX(ID_VALUE) FROM " + p() + "M_MESSAGE"), (Rows{{"2147483646"}}));
        continue;
      }
      EXPECT_TRUE(hasLine(r.out, "***** Error - no identifier left: NEXT_ID of message set DEMO has reached 2147483647"))
          << r.out;
      expectRolledBack(r, before);
    }
  }
}

TEST_P(CounterOverflowTest, AttributeIdentifiersStopBelowTheLargest) {
  const struct {
    const char* note;
    const char* seed;  // leaves the counter at 2147483647
    const char* message;
  } cases[] = {
      {"M_ATTRIBUTE", "UPDATE @M_ATTRIBUTE SET ATTR_ID = 2147483646 WHERE PROJECT = 101",
       "***** Error - no identifier left: ATTR_ID of M_ATTRIBUTE in message set DEMO has reached 2147483647"},
      {"M_MEMBER_ATTRIBUTE",
       "INSERT INTO @M_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID, PARENT_ID, PARENT_CLASS, CHILD_ID, CHILD_CLASS, ATTR_NAME, "
       "ATTR_TYPE, ATTR_GROUP, ATTR_FLAGS, MIN_LENGTH, MAX_LENGTH, PLUGIN_KEY, PLUGIN_ATTR_KEY, ATTR_VALUE, "
       "ATTR_LVALUE, CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS) VALUES (101, 2147483647, "
       "1, 104, 1, 103, 'Padding Character', 'string', 'Custom Wire Format', 1073741824, 0, 8, 4, 7, 'SPACE', '-', "
       "'2001-09-05-14.03.27', '2001-09-05-14.03.27', 101, 101, 0)",
       "***** Error - no identifier left: ATTR_ID of M_MEMBER_ATTRIBUTE in message set DEMO has reached 2147483647"},
  };
  for (const Importer& im : kImporters) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(im.program) + " " + c.note);
      closeRepository();
      openRepository(backend());
      std::string seed = c.seed;
      seed.replace(seed.find('@'), 1, p());
      ASSERT_TRUE(exec(seed));
      const std::vector<std::string> before = setRows();
      const RunResult r = import(im, im.text, "r");
      EXPECT_TRUE(hasLine(r.out, c.message)) << r.out;
      // Reported once, however many rows wanted an identifier.
      EXPECT_EQ(r.out.find(c.message), r.out.rfind(c.message));
      expectRolledBack(r, before);
    }
  }
}

// xsdload numbers every member of a type's chain, the repeats it leaves out
// included, so a few elements named again and again reach the limit.
std::string schemaWithMembers(int repeats) {
  std::string s = std::string(kSchemaHead) +
                  "<xsd:element name=\"a\" type=\"xsd:string\"/>\n<xsd:element name=\"z\" type=\"xsd:string\"/>\n"
                  "<xsd:element name=\"wide\"><xsd:complexType><xsd:sequence>\n";
  for (int i = 0; i < repeats; ++i) s += "<xsd:element ref=\"a\"/>\n";
  return s + "<xsd:element ref=\"z\"/>\n</xsd:sequence></xsd:complexType></xsd:element>\n</xsd:schema>\n";
}

TEST_P(CounterOverflowTest, XsdloadTypeWithMoreMembersThanSequenceNumbers) {
  const Importer& xsd = kImporters[1];
  // z is the 32767th member: the largest position there is.
  RunResult r = import(xsd, schemaWithMembers(32766), "wide");
  ASSERT_EQ(r.status, 0) << tail(r.out);
  EXPECT_EQ(query("SELECT MAX(SEQUENCE_NUM), MIN(SEQUENCE_NUM) FROM " + p() + "TYPE_MEMBER"),
            (Rows{{"32767", "1"}}));

  closeRepository();
  openRepository(backend());
  const std::vector<std::string> before = setRows();
  r = import(xsd, schemaWithMembers(32767), "wide");
  EXPECT_TRUE(hasLine(r.out, "***** Error - type wide_ANON has more than 32767 members")) << tail(r.out);
  expectRolledBack(r, before);
}

// dtdload numbers only the members it writes: every attribute and child
// counts, and the type is refused before it is written.
TEST_P(CounterOverflowTest, DtdloadTypeWithMoreMembersThanSequenceNumbers) {
  const Importer& dtd = kImporters[0];
  constexpr int kAttributes = 8;
  constexpr int kChildren = 32767 - kAttributes + 1;
  std::string text = "<!ELEMENT wide (c0";
  for (int i = 1; i < kChildren; ++i) text += ", c" + std::to_string(i);
  text += ")>\n<!ATTLIST wide";
  for (int i = 0; i < kAttributes; ++i) text += " t" + std::to_string(i) + " CDATA #IMPLIED";
  text += ">\n";
  for (int i = 0; i < kChildren; ++i) text += "<!ELEMENT c" + std::to_string(i) + " EMPTY>\n";
  const std::vector<std::string> before = setRows();
  // The writing run inserts some 131,000 rows before it reaches the check;
  // on a server, where each is a round trip, that takes minutes, so there
  // the run is report-only, which reaches the same check.
  std::vector<std::string> switches;
  if (backend() == Backend::Postgres) switches.push_back("-r");
  const RunResult r = import(dtd, text, "wide", switches);
  EXPECT_TRUE(hasLine(r.out, "***** Error - type wide has more than 32767 members")) << tail(r.out);
  EXPECT_FALSE(hasLine(r.out, "Created type wide_TYPE")) << tail(r.out);
  expectRolledBack(r, before);
}

MR_E2E_BOTH_BACKENDS(CounterOverflowTest);

}  // namespace
}  // namespace e2e
