// A report-only run tells the truth: on the same repository it prints what
// the writing run prints (rows created, rows reused, errors, counts) and ends
// with the same status, also where the writing run finds rows it has just
// written itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

struct Case {
  const char* note;
  const char* program;
  const char* input;   // the DTD or schema
  const char* header;  // parameters file lines after the connection
  int status;          // of both runs
  std::vector<const char*> expectedLines;
};

const Case kCases[] = {
    // dtdload: an attribute named like an element written earlier in the run
    // reuses that element.
    {"dtdload attribute after its element", "dtdload",
     "<!ELEMENT a (b, c)> <!ELEMENT b (#PCDATA)> <!ELEMENT c (#PCDATA)> <!ATTLIST c b CDATA #IMPLIED>",
     "ROOTELEMENT=a\n", 0, {"Created Length b_LEN id 1000 length # 1"}},
    // ... and an element named like an attribute written earlier, the other way round.
    {"dtdload element after its attribute", "dtdload",
     "<!ELEMENT a (c, b)> <!ATTLIST c b CDATA #IMPLIED> <!ELEMENT b (#PCDATA)> <!ELEMENT c (#PCDATA)>",
     "ROOTELEMENT=a\n", 0, {"Element b id 1001 found in database, reused"}},
    // A simple attribute against a complex element of the run: the same error.
    {"dtdload attribute named like a complex element", "dtdload",
     "<!ELEMENT a (x, c)> <!ELEMENT x (y)> <!ELEMENT y (#PCDATA)> <!ELEMENT c (#PCDATA)> <!ATTLIST c x CDATA #IMPLIED>",
     "ROOTELEMENT=a\n", 120, {"***** Error - Element x already exists in message set and is a different type"}},
    {"xsdload attribute named like an element", "xsdload",
     "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
     "<xsd:element name=\"item\"><xsd:complexType>\n"
     "<xsd:sequence><xsd:element name=\"b\" type=\"xsd:string\"/></xsd:sequence>\n"
     "<xsd:attribute name=\"b\" type=\"xsd:string\"/>\n"
     "</xsd:complexType></xsd:element>\n</xsd:schema>\n",
     "ROOTELEMENT=item\nINSERTATTRS=N\n", 0, {"Attribute b id 1004 found in database, reused"}},
    // Types A-B and A_B are both stored as A_B_TYPE: the second finds the first.
    {"xsdload type stored under the row name of an earlier one", "xsdload",
     "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
     "<xsd:complexType name=\"A-B\"><xsd:sequence><xsd:element name=\"a\" type=\"xsd:string\"/></xsd:sequence>"
     "</xsd:complexType>\n"
     "<xsd:complexType name=\"A_B\"><xsd:sequence><xsd:element name=\"b\" type=\"xsd:string\"/></xsd:sequence>"
     "</xsd:complexType>\n"
     "<xsd:element name=\"r\"><xsd:complexType><xsd:sequence>\n"
     "<xsd:element name=\"p\" type=\"A-B\"/><xsd:element name=\"q\" type=\"A_B\"/>\n"
     "</xsd:sequence></xsd:complexType></xsd:element>\n</xsd:schema>\n",
     "ROOTELEMENT=r\n", 0, {"Type A_B kelId 1002 found in database, reused"}},
};

class ReportOnlyParityTest : public E2eTest {
 protected:
  RunResult import(const Case& c, bool reportOnly) {
    const std::string input = std::string(c.program) == "dtdload" ? "main.dtd" : "main.xsd";
    repo().writeFile(input, c.input);
    repo().writeParams("run.parms", std::string(c.header) + "[FILELIST]\n" + input + "\n");
    std::vector<std::string> args{"run.parms", "-v"};
    if (reportOnly) args.push_back("-r");
    return run(c.program, args);
  }
  int rowsOfTheSet() {
    int n = 0;
    for (const char* table : {"M_MESSAGE", "M_ELEMENT", "M_LENGTH", "M_TYPE", "TYPE_MEMBER", "M_MEMBER_ATTRIBUTE"}) {
      Rows r = query(std::string("SELECT COUNT(*) FROM ") + repo().prefix() + table + " WHERE PROJECT = 101");
      n += r.empty() ? 1000000 : std::stoi(r[0][0]);
    }
    return n;
  }
};

// The whole output but the pair of lines that only a report-only run prints.
std::string comparable(const std::string& out) {
  std::string kept;
  for (const std::string& line : lines(normalized(out))) {
    if (line == "***** Report only switch was selected" || line == "***** Database has not been changed") continue;
    kept += line + "\n";
  }
  return kept;
}

TEST_P(ReportOnlyParityTest, SameLinesCountsAndStatusAsTheWritingRun) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.note);
    closeRepository();
    openRepository(backend());
    const RunResult dry = import(c, true);
    EXPECT_EQ(dry.status, c.status) << dry.out;
    EXPECT_EQ(rowsOfTheSet(), 0);
    const RunResult real = import(c, false);
    EXPECT_EQ(real.status, c.status) << real.out;
    EXPECT_EQ(comparable(dry.out), comparable(real.out));
    for (const char* line : c.expectedLines) EXPECT_TRUE(hasLine(real.out, line)) << line << "\n" << real.out;
    EXPECT_EQ(rowsOfTheSet() > 0, c.status == 0);
    if (c.status == 0) {
      EXPECT_TRUE(hasLine(dry.out, "***** Report only switch was selected")) << dry.out;
      EXPECT_FALSE(hasLine(real.out, "***** Report only switch was selected")) << real.out;
    }
  }
}

// Without the set's "Parser" row the writing run's last update reaches no
// row and fails: the report-only run finds that out as well.
TEST_P(ReportOnlyParityTest, MissingParserRowFailsBothRuns) {
  const Case cases[] = {
      {"dtdload", "dtdload", "<!ELEMENT a (b)> <!ELEMENT b (#PCDATA)>", "ROOTELEMENT=a\n", 120, {}},
      {"xsdload", "xsdload",
       "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
       "<xsd:element name=\"b\" type=\"xsd:string\"/>\n</xsd:schema>\n",
       "ROOTELEMENT=b\n", 120, {}},
  };
  const std::string error = "*****Database error 100 during SQLExecute in routine updateParserType SQLSTATE ";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    closeRepository();
    openRepository(backend());
    ASSERT_TRUE(exec("DELETE FROM " + repo().prefix() + "M_ATTRIBUTE"));
    for (const bool reportOnly : {true, false}) {
      SCOPED_TRACE(reportOnly ? "report only" : "writing");
      const RunResult r = import(c, reportOnly);
      EXPECT_EQ(r.status, c.status) << r.out;
      EXPECT_TRUE(hasLine(r.out, error + noDataState(backend()))) << r.out;
      EXPECT_TRUE(hasLine(r.out, "***** Database changes have been rolled back")) << r.out;
      EXPECT_EQ(rowsOfTheSet(), 0);
      EXPECT_EQ(query("SELECT NEXT_ID FROM " + repo().prefix() + "PROJECT"), (Rows{{"1000"}}));
    }
  }
}

MR_E2E_BOTH_BACKENDS(ReportOnlyParityTest);

}  // namespace
}  // namespace e2e
