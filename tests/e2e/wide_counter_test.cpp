// Identifier counters stored wider than 32 bits, or not as whole numbers, as
// an SQLite repository may hold them (its columns take any integer): the
// SQLite driver narrows such a value without an error when it is read as a
// 32-bit integer, so the importers would hand out identifiers already in
// use. They refuse the counter where they would use it, as they refuse one
// that has run out; the tools show it in full.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Both importers, each with a message that uses all three counters.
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

const char* const kMemberAttribute =
    "INSERT INTO main.M_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID, PARENT_ID, CHILD_ID) VALUES (101, ";

class WideCounterTest : public SqliteTest {
 protected:
  // Every row of the repository, so that a run that writes nothing shows.
  Rows everything() {
    Rows all;
    for (const Row& table : query("SELECT name FROM main.sqlite_master WHERE type = 'table' ORDER BY name")) {
      for (Row r : query("SELECT * FROM main." + table[0] + " ORDER BY rowid")) {
        r.insert(r.begin(), table[0]);
        all.push_back(r);
      }
    }
    return all;
  }
};

TEST_F(WideCounterTest, ImportersRefuseACounterOutsideThirtyTwoBits) {
  struct Case {
    const char* note;
    std::string seed;
    const char* message;
  };
  const Case cases[] = {
      // Narrowed, these gave identifiers from -2147483643, and 1000 again.
      {"NEXT_ID one past the range", "UPDATE main.PROJECT SET NEXT_ID = 2147483648",
       "***** Error - NEXT_ID of message set DEMO is 2147483648, outside the range 0 to 2147483647"},
      {"NEXT_ID narrowing to 1000", "UPDATE main.PROJECT SET NEXT_ID = 4294968296",
       "***** Error - NEXT_ID of message set DEMO is 4294968296, outside the range 0 to 2147483647"},
      {"NEXT_ID negative", "UPDATE main.PROJECT SET NEXT_ID = -1",
       "***** Error - NEXT_ID of message set DEMO is -1, outside the range 0 to 2147483647"},
      {"NEXT_ID not a whole number", "UPDATE main.PROJECT SET NEXT_ID = '1000abc'",
       "***** Error - NEXT_ID of message set DEMO is 1000abc, outside the range 0 to 2147483647"},
      // Narrowed to 1, this made the first import write ATTR_IDs from 2.
      {"M_ATTRIBUTE", "UPDATE main.M_ATTRIBUTE SET ATTR_ID = 4294967297",
       "***** Error - ATTR_ID of M_ATTRIBUTE in message set DEMO is 4294967297, outside the range 0 to 2147483647"},
      {"M_MEMBER_ATTRIBUTE", std::string(kMemberAttribute) + "4294967297, 1, 1)",
       "***** Error - ATTR_ID of M_MEMBER_ATTRIBUTE in message set DEMO is 4294967297, outside the range 0 to "
       "2147483647"},
  };
  for (const Importer& im : kImporters) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(im.program) + " " + c.note);
      closeRepository();
      openRepository(backend());
      ASSERT_TRUE(exec(c.seed));
      const Rows before = everything();
      repo().writeFile(im.input, im.text);
      repo().writeParams("run.parms", std::string("ROOTELEMENT=r\n[FILELIST]\n") + im.input + "\n");
      for (const bool reportOnly : {true, false}) {
        SCOPED_TRACE(reportOnly ? "report only" : "writing");
        std::vector<std::string> args{"run.parms"};
        if (reportOnly) args.push_back("-r");
        const RunResult r = run(im.program, args);
        EXPECT_EQ(r.status, 120) << r.out;
        // Once, however many rows wanted an identifier.
        const std::string line = std::string(c.message) + "\n";
        EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(line), r.out.rfind(line)) << r.out;
        EXPECT_FALSE(hasLine(r.out, "***** Database has not been changed")) << r.out;
        EXPECT_EQ(everything(), before);
      }
    }
  }
}

TEST_F(WideCounterTest, ToolsShowNextIdAsStoredAndActOnNothingByIt) {
  ASSERT_TRUE(exec("INSERT INTO main.PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (102, '7x', 'TEXT')"));
  ASSERT_TRUE(exec("INSERT INTO main.PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (103, NULL, 'NONE')"));
  ASSERT_TRUE(exec("UPDATE main.PROJECT SET NEXT_ID = 4294968296 WHERE PROJECT_KEY = 101"));
  ASSERT_TRUE(exec(std::string(kMemberAttribute) + "4294967297, 1, 1)"));

  const RunResult shown = run("setshow", repo().toolArgs());
  EXPECT_EQ(shown.status, 0) << shown.out;
  EXPECT_NE(shown.out.find("\n\n00101 4294968296 DEMO\n00102     7x TEXT\n00103 000000 NONE\n"), std::string::npos)
      << shown.out;

  std::vector<std::string> args = repo().toolArgs();
  args.insert(args.begin(), "101");
  const RunResult byKey = run("setpurge", args);
  EXPECT_EQ(byKey.status, 0) << byKey.out;
  EXPECT_TRUE(hasLine(byKey.out, "Message set DEMO found in PROJECT table Project key 101 nextElementId 4294968296"))
      << byKey.out;
  args[0] = "TEXT";
  const RunResult byName = run("setpurge", args);
  EXPECT_EQ(byName.status, 0) << byName.out;
  EXPECT_TRUE(hasLine(byName.out, "Deleting table information for message set id 102 name TEXT")) << byName.out;
  EXPECT_EQ(query("SELECT PROJECT_KEY FROM main.PROJECT"), (Rows{{"103"}}));
  EXPECT_EQ(query("SELECT COUNT(*) FROM main.M_MEMBER_ATTRIBUTE"), (Rows{{"0"}}));
}

}  // namespace
}  // namespace e2e
