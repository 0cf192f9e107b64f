// dtdload on a declaration without its ">": the next declaration is read as
// its own, the run ends as a DTD with errors does and nothing is written.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace e2e {
namespace {

class DtdUnclosedDeclarationTest : public E2eTest {
 protected:
  RunResult import(const std::string& dtd, const std::string& root) {
    repo().writeParams("run.parms", "ROOTELEMENT=" + root + "\n[FILELIST]\nmain.dtd\n");
    return run("dtdload", {"run.parms", "-d"}, {{"main.dtd", dtd}});
  }
  int rowsOfTheSet() {
    int n = 0;
    for (const char* table : {"M_MESSAGE", "M_ELEMENT", "M_LENGTH", "M_TYPE", "TYPE_MEMBER", "M_MEMBER_ATTRIBUTE"}) {
      Rows r = query("SELECT COUNT(*) FROM " + repo().prefix() + table + " WHERE PROJECT = 101");
      n += r.empty() ? 1 : std::stoi(r[0][0]);
    }
    return n;
  }
};

TEST_P(DtdUnclosedDeclarationTest, NextDeclarationIsNotSwallowed) {
  struct Case {
    const char* note;
    const char* dtd;
    const char* root;
    const char* error;
    const char* readAfter;  // a line of the SHOWDTDNAMES tables that the next declaration gives
  };
  const Case cases[] = {
      {"element swallowing an ATTLIST", "<!ELEMENT total (#PCDATA)\n<!ATTLIST total currency CDATA \"EUR\">\n",
       "total", "***** Error - Missing > for element definition total", "0000 000000 000000 0x08 0x00 total currency"},
      {"ATTLIST swallowing a used element",
       "<!ELEMENT order (total)>\n<!ATTLIST order id CDATA #IMPLIED\n<!ELEMENT total (#PCDATA)>\n", "order",
       "***** Error - Missing > for attribute definition order", "0001 000000 000000 0x01 total"},
      {"entity swallowing an element", "<!ENTITY % m '(#PCDATA)'\n<!ELEMENT total (#PCDATA)>\n", "total",
       "***** Error - Missing > for entity definition m", "0000 000000 000000 0x01 total"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    RunResult r = import(c.dtd, c.root);
    EXPECT_EQ(r.status, 110) << r.out;
    EXPECT_TRUE(hasLine(r.out, c.error)) << r.out;
    EXPECT_TRUE(hasLine(r.out, c.readAfter));
    EXPECT_TRUE(hasLine(r.out, "***** No KEL entries were generated"));
    EXPECT_EQ(rowsOfTheSet(), 0);
  }
}

// A "<" or ">" inside a quoted literal is no declaration's end or start.
TEST_P(DtdUnclosedDeclarationTest, QuotedLiteralsReadAsBefore) {
  RunResult r = import(
      "<!ENTITY % cur \"currency CDATA 'a<b'\">\n<!ELEMENT total (#PCDATA)>\n<!ATTLIST total %cur;>\n"
      "<!ATTLIST total sign CDATA \"->\">\n",
      "total");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  EXPECT_TRUE(hasLine(r.out, "0000 000000 000000 0x08 0x00 total currency"));
  EXPECT_TRUE(hasLine(r.out, "0001 000000 000000 0x08 0x00 total sign"));
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + repo().prefix() + "TYPE_MEMBER WHERE PROJECT = 101"), (Rows{{"3"}}));
}

MR_E2E_ALL_BACKENDS(DtdUnclosedDeclarationTest);

}  // namespace
}  // namespace e2e
