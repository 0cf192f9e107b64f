// dtdload with INSERTATTRS on: attribute elements are stored as
// "(XML.attr)name" and a later import finds them under that name, never an
// ordinary element of the bare name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

class AttributeReuseTest : public E2eTest {
 protected:
  RunResult import(const std::string& dtd, const std::string& root, const std::string& messageName) {
    repo().writeFile("main.dtd", dtd);
    repo().writeParams("run.parms", "ROOTELEMENT=" + root + "\nMESSAGENAME=" + messageName +
                                        "\nINSERTATTRS=Y\n[FILELIST]\nmain.dtd\n");
    return run("dtdload", {"run.parms", "-v"});
  }
  std::string p() { return repo().prefix(); }
};

TEST_P(AttributeReuseTest, SecondImportReusesItsOwnAttributeElement) {
  // b is an ordinary element and the name of c's attribute.
  const RunResult first = import(
      "<!ELEMENT a (b, c)> <!ELEMENT b (#PCDATA)> <!ELEMENT c (#PCDATA)> <!ATTLIST c b CDATA #IMPLIED>", "a", "one");
  ASSERT_EQ(first.status, 0) << first.out;
  const Rows attrElement =
      query("SELECT ID_VALUE FROM " + p() + "M_ELEMENT WHERE PROJECT = 101 AND RTRIM(NAME) = '(XML.attr)b'");
  ASSERT_EQ(attrElement.size(), 1u);
  const std::string attrId = attrElement[0][0];

  // A new element d holds the attribute b and the element b.
  const RunResult second =
      import("<!ELEMENT d (b)> <!ELEMENT b (#PCDATA)> <!ATTLIST d b CDATA #IMPLIED>", "d", "two");
  ASSERT_EQ(second.status, 0) << second.out;
  EXPECT_TRUE(hasLine(second.out, "Attribute b id " + attrId + " found in database, reused")) << second.out;
  EXPECT_FALSE(hasLine(second.out, "Created Element (XML.attr)b")) << second.out;
  for (const char* name : {"(XML.attr)b", "b"}) {
    EXPECT_EQ(query("SELECT COUNT(*) FROM " + p() + "M_ELEMENT WHERE PROJECT = 101 AND RTRIM(NAME) = '" + name + "'"),
              (Rows{{"1"}}))
        << name;
    EXPECT_EQ(query("SELECT COUNT(*) FROM " + p() + "M_LENGTH WHERE PROJECT = 101 AND RTRIM(NAME) = '" + name +
                    "_LEN'"),
              (Rows{{"1"}}))
        << name;
  }
  // d's members: the attribute element first, then the ordinary element.
  EXPECT_EQ(query("SELECT RTRIM(E.NAME), M.SEQUENCE_NUM FROM " + p() + "TYPE_MEMBER M JOIN " + p() +
                  "M_TYPE T ON T.PROJECT = M.PROJECT AND T.ID_VALUE = M.TYPE_ID JOIN " + p() +
                  "M_ELEMENT E ON E.PROJECT = M.PROJECT AND E.ID_VALUE = M.CHILD_ID WHERE M.PROJECT = 101 AND "
                  "RTRIM(T.NAME) = 'd_TYPE' ORDER BY M.SEQUENCE_NUM"),
            (Rows{{"(XML.attr)b", "1"}, {"b", "2"}}));
}

MR_E2E_BOTH_BACKENDS(AttributeReuseTest);

}  // namespace
}  // namespace e2e
