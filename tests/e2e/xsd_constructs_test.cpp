// xsdload on three valid constructs: list and union simple types,
// complex types derived from anyType, and attributes of the xml namespace
// used without importing a schema for it, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::Rows;

// Builds the path by string concatenation only, so a misspelt name shows up later, when the import
// runs.
std::string fixture(const std::string& name) { return std::string(MR_TEST_DATA) + "/xsdload/" + name; }

// Each test runs an import and then reads the stored rows back through members(), so the
// expectations rest on what reached the repository as well as on the program's output.
class XsdConstructsTest : public e2e::E2eTest {
 protected:
  // The header is pasted directly before [FILELIST], so it must end with a newline; without one
  // its last setting and the section name would share a line.
  e2e::RunResult import(const std::string& header, const std::string& schema) {
    return run("xsdload", {repo().writeParams("run.params", header + "[FILELIST]\n" + schema + "\n")});
  }
  std::string table(const std::string& name) { return repo().prefix() + name; }
  // The members of a type in order, with the type and length of each.
  Rows members(const std::string& typeName) {
    // The inner joins drop a member with no matching M_ELEMENT row, so a lost element shows as a
    // missing row. The left join keeps an element that has no length and gives it '-'. The type
    // name goes into the SQL unescaped, so it must hold no single quote.
    return query("SELECT e.NAME, e.TYPE_ID, COALESCE(l.NAME, '-') FROM " + table("TYPE_MEMBER") + " m JOIN " +
                 table("M_ELEMENT") + " e ON e.PROJECT = m.PROJECT AND e.ID_VALUE = m.CHILD_ID JOIN " +
                 table("M_TYPE") + " t ON t.PROJECT = m.PROJECT AND t.ID_VALUE = m.TYPE_ID LEFT JOIN " +
                 table("M_LENGTH") + " l ON l.PROJECT = e.PROJECT AND l.ID_VALUE = e.MAX_LENGTH_ID "
                 "WHERE m.PROJECT = 101 AND t.NAME = '" + typeName + "' ORDER BY m.SEQUENCE_NUM");
  }
};

TEST_P(XsdConstructsTest, ListAndUnionTypesAreStrings) {
  e2e::RunResult r = import("ROOTELEMENT=shelf\nINSERTATTRS=Y\n", fixture("list_union.xsd"));
  ASSERT_EQ(r.status, 0) << r.out;
  // Looks for a line starting with five asterisks, apart from the exit status. The leading newline
  // in the pattern means the very first line of output would not match.
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  // Rows compare in SEQUENCE_NUM order, so the attribute must be stored ahead of the three
  // elements.
  EXPECT_EQ(members("shelf_ANON_TYPE"), (Rows{{"(XML.attr)unit", "50105", "(XML.attr)unit_LEN"},
                                             {"sizes", "50105", "sizes_LEN"},
                                             {"limit", "50105", "limit_LEN"},
                                             {"codes", "50105", "codes_LEN"}}));
}

TEST_P(XsdConstructsTest, DerivationFromAnyTypeIsThePlainComplexType) {
  e2e::RunResult r = import("ROOTELEMENT=deal\nINSERTATTRS=Y\n", fixture("anytype_derivation.xsd"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  // buyer has a complex type, hence a type id of its own and no length. The next query ties that
  // 1002 to Party_TYPE, so a change in how identifiers are handed out breaks both checks.
  EXPECT_EQ(members("deal_ANON_TYPE"), (Rows{{"(XML.attr)dealRef", "50105", "(XML.attr)dealRef_LEN"},
                                            {"buyer", "1002", "-"},
                                            {"price", "50105", "price_LEN"}}));
  EXPECT_EQ(query("SELECT NAME FROM " + table("M_TYPE") + " WHERE PROJECT = 101 AND ID_VALUE = 1002"),
            (Rows{{"Party_TYPE"}}));
  EXPECT_EQ(members("Party_TYPE"), (Rows{{"(XML.attr)role", "50105", "(XML.attr)role_LEN"},
                                        {"partyName", "50105", "partyName_LEN"},
                                        {"partyId", "50105", "partyId_LEN"}}));
}

TEST_P(XsdConstructsTest, XmlNamespaceAttributesNeedNoImport) {
  const Rows expected{{"(XML.attr)lang", "50105", "(XML.attr)lang_LEN"},
                      {"(XML.attr)space", "50105", "(XML.attr)space_LEN"},
                      {"text", "50105", "text_LEN"}};
  e2e::RunResult r = import("ROOTELEMENT=note\nINSERTATTRS=Y\n", fixture("xml_lang.xsd"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  EXPECT_EQ(members("note_ANON_TYPE"), expected);

  // With a schema for the namespace imported, its declarations are used:
  // the same rows.
  repo().writeFile("xml.xsd",
                   "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                   "targetNamespace=\"http://www.w3.org/XML/1998/namespace\">\n"
                   "<xs:attribute name=\"lang\" type=\"xs:language\"/>\n"
                   "<xs:attribute name=\"space\"><xs:simpleType><xs:restriction base=\"xs:NCName\">"
                   "<xs:enumeration value=\"default\"/><xs:enumeration value=\"preserve\"/>"
                   "</xs:restriction></xs:simpleType></xs:attribute>\n</xs:schema>\n");
  // The relative schemaLocation relies on both files being written to the same folder. The xml
  // prefix needs no declaration, as XML binds it itself. The root is note2 because the first
  // import's note_ANON_TYPE is still in the repository, and reusing that name could let the old
  // rows satisfy the check.
  const std::string importing = repo().writeFile(
      "note2.xsd",
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
      "<xs:import namespace=\"http://www.w3.org/XML/1998/namespace\" schemaLocation=\"xml.xsd\"/>\n"
      "<xs:element name=\"note2\"><xs:complexType><xs:sequence><xs:element name=\"text\" type=\"xs:string\"/>"
      "</xs:sequence><xs:attribute ref=\"xml:lang\"/><xs:attribute ref=\"xml:space\"/></xs:complexType>"
      "</xs:element>\n</xs:schema>\n");
  r = import("ROOTELEMENT=note2\nINSERTATTRS=Y\n", importing);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  EXPECT_EQ(members("note2_ANON_TYPE"), expected);
}

// TEST_P bodies run only once the suite is instantiated, so this line must stay.
MR_E2E_BOTH_BACKENDS(XsdConstructsTest);

}  // namespace
