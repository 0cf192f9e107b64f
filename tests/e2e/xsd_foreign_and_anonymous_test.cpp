// xsdload on attributes of other vocabularies that carry a schema
// attribute's local name, and on restrictions whose base is the anonymous
// simple type they hold, on every engine.
#include <gtest/gtest.h>

#include <string>

#include "harness.h"

namespace {

using e2e::Rows;

class XsdForeignAndAnonymousTest : public e2e::E2eTest {
 protected:
  e2e::RunResult import(const std::string& root, const std::string& schema) {
    const std::string file = repo().writeFile("schema.xsd", schema);
    const std::string header = "ROOTELEMENT=" + root + "\nINSERTATTRS=Y\n";
    return run("xsdload", {repo().writeParams("run.params", header + "[FILELIST]\n" + file + "\n")});
  }
  std::string table(const std::string& name) { return repo().prefix() + name; }
  // The members of a type in order, with the type and length of each.
  Rows members(const std::string& typeName) {
    return query("SELECT RTRIM(e.NAME), e.TYPE_ID, COALESCE(RTRIM(l.NAME), '-') FROM " + table("TYPE_MEMBER") +
                 " m JOIN " + table("M_ELEMENT") + " e ON e.PROJECT = m.PROJECT AND e.ID_VALUE = m.CHILD_ID JOIN " +
                 table("M_TYPE") + " t ON t.PROJECT = m.PROJECT AND t.ID_VALUE = m.TYPE_ID LEFT JOIN " +
                 table("M_LENGTH") + " l ON l.PROJECT = e.PROJECT AND l.ID_VALUE = e.MAX_LENGTH_ID "
                 "WHERE m.PROJECT = 101 AND RTRIM(t.NAME) = '" + typeName + "' ORDER BY m.SEQUENCE_NUM");
  }
  int messages() {
    Rows r = query("SELECT COUNT(*) FROM " + table("M_MESSAGE") + " WHERE PROJECT = 101");
    return r.empty() ? -1 : std::stoi(r[0][0]);
  }
};

// Attributes of another namespace named like schema attributes: the
// element keeps its own name and no form value is checked. The prefix of
// one is declared after the attribute, on the same tag.
const char* const kForeignSchema =
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:ecore=\"http://www.example.org/ecore\">\n"
    "  <xs:element name=\"order\" ecore:name=\"Purchase\">\n"
    "    <xs:complexType>\n"
    "      <xs:sequence>\n"
    "        <xs:element name=\"item\" type=\"xs:string\" ext:form=\"weird\" ecore:type=\"Missing\"\n"
    "                    xmlns:ext=\"urn:example:ext\"/>\n"
    "        <xs:element xs:name=\"note\" type=\"xs:string\" ecore:ref=\"Missing\"/>\n"
    "      </xs:sequence>\n"
    "      <xs:attribute name=\"id\" type=\"xs:string\" ecore:use=\"sometimes\"/>\n"
    "    </xs:complexType>\n"
    "  </xs:element>\n"
    "</xs:schema>\n";

TEST_P(XsdForeignAndAnonymousTest, ForeignAttributesAreIgnoredWhateverTheirLocalName) {
  e2e::RunResult r = import("order", kForeignSchema);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  EXPECT_EQ(members("order_ANON_TYPE"), (Rows{{"(XML.attr)id", "50105", "(XML.attr)id_LEN"},
                                             {"item", "50105", "item_LEN"},
                                             {"note", "50105", "note_LEN"}}));
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + table("M_ELEMENT") + " WHERE PROJECT = 101 AND RTRIM(NAME) = 'Purchase'"),
            (Rows{{"0"}}));

  // With the prefix bound to the schema namespace, the same attribute is
  // the schema's own and its bad value ends the run as before.
  std::string schema = kForeignSchema;
  auto replace = [&schema](const std::string& from, const std::string& to) {
    schema.replace(schema.find(from), from.size(), to);
  };
  replace("urn:example:ext", "http://www.w3.org/2001/XMLSchema");
  replace("\"order\"", "\"order2\"");
  r = import("order2", schema);
  EXPECT_EQ(r.status, 110) << r.out;
  EXPECT_TRUE(e2e::hasLine(r.out, "invalid value for attribute form value weird")) << r.out;
  EXPECT_EQ(messages(), 1);
}

TEST_P(XsdForeignAndAnonymousTest, RestrictionWithoutBaseTakesItsInnerSimpleType) {
  e2e::RunResult r = import(
      "batch",
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
      "  <xs:simpleType name=\"IntList\"><xs:restriction><xs:simpleType><xs:list itemType=\"xs:int\"/>"
      "</xs:simpleType><xs:maxLength value=\"3\"/></xs:restriction></xs:simpleType>\n"
      "  <xs:simpleType name=\"Code\"><xs:restriction><xs:simpleType><xs:restriction base=\"xs:int\"/>"
      "</xs:simpleType><xs:maxInclusive value=\"99\"/></xs:restriction></xs:simpleType>\n"
      "  <xs:element name=\"batch\"><xs:complexType><xs:sequence>\n"
      "    <xs:element name=\"counts\" type=\"IntList\"/>\n"
      "    <xs:element name=\"code\" type=\"Code\"/>\n"
      "    <xs:element name=\"size\"><xs:simpleType><xs:restriction><xs:simpleType><xs:union memberTypes=\"xs:int\"/>"
      "</xs:simpleType></xs:restriction></xs:simpleType></xs:element>\n"
      "  </xs:sequence></xs:complexType></xs:element>\n"
      "</xs:schema>\n");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  EXPECT_EQ(members("batch_ANON_TYPE"), (Rows{{"counts", "50105", "counts_LEN"},
                                             {"code", "50105", "code_LEN"},
                                             {"size", "50105", "size_LEN"}}));

  // Neither a base nor a simple type: still an error.
  r = import("bare",
             "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
             "  <xs:simpleType name=\"Bare\"><xs:restriction><xs:maxLength value=\"3\"/></xs:restriction>"
             "</xs:simpleType>\n"
             "  <xs:element name=\"bare\"><xs:complexType><xs:sequence>\n"
             "    <xs:element name=\"value\" type=\"Bare\"/>\n"
             "  </xs:sequence></xs:complexType></xs:element>\n"
             "</xs:schema>\n");
  EXPECT_EQ(r.status, 111) << r.out;
  EXPECT_NE(r.out.find("*****Error - Invalid base type  for simpleType 2\n"), std::string::npos) << r.out;
  EXPECT_EQ(messages(), 1);
}

MR_E2E_ALL_BACKENDS(XsdForeignAndAnonymousTest);

}  // namespace
