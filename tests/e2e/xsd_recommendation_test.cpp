// xsdload on schemas written to the XML Schema 1.0 Recommendation: its
// built-in type names, id, version, default and foreign attributes, its
// derivation values, separate symbol spaces for elements and types, and an
// all as a complex type's content, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::hasLine;
using e2e::Rows;

// The path is built on MR_TEST_DATA, so it does not depend on the folder the test runs in.
std::string fixture(const std::string& name) { return std::string(MR_TEST_DATA) + "/xsdload/" + name; }

class XsdRecommendationTest : public e2e::E2eTest {
 protected:
  // The header has to end with a newline, because [FILELIST] is appended straight after it and
  // would otherwise run into the last setting. The schema is given as a path, not as text.
  // Switches come after the parameters file path on the command line.
  e2e::RunResult import(const std::string& header, const std::string& schema,
                        const std::vector<std::string>& switches = {}) {
    std::vector<std::string> args = {repo().writeParams("run.params", header + "[FILELIST]\n" + schema + "\n")};
    args.insert(args.end(), switches.begin(), switches.end());
    return run("xsdload", args);
  }
  std::string table(const std::string& name) { return repo().prefix() + name; }
  // The members of a type: element name, sequence, mandatory and repeat indicators.
  Rows members(const std::string& typeName) {
    // Rows are joined on PROJECT as well as on the id. The type name is the stored one, with its
    // suffix: an anonymous type of element event is asked for as event_ANON_TYPE, a named type
    // Body as Body_TYPE.
    return query("SELECT e.NAME, m.SEQUENCE_NUM, m.MANDATORY_IND, m.REPEAT_ITEM_IND FROM " + table("TYPE_MEMBER") +
                 " m JOIN " + table("M_ELEMENT") + " e ON e.PROJECT = m.PROJECT AND e.ID_VALUE = m.CHILD_ID JOIN " +
                 table("M_TYPE") + " t ON t.PROJECT = m.PROJECT AND t.ID_VALUE = m.TYPE_ID WHERE m.PROJECT = 101 AND "
                 "t.NAME = '" + typeName + "' ORDER BY m.SEQUENCE_NUM");
  }
  // Simple elements: name, type and the name and size of their length row.
  Rows simpleElements() {
    // The inner join to M_LENGTH is what keeps this to simple elements: a complex element has no
    // length row and drops out, which is why the root event is not among the rows the first test
    // expects.
    return query("SELECT e.NAME, e.TYPE_ID, l.NAME, l.MAX_LENGTH FROM " + table("M_ELEMENT") + " e JOIN " +
                 table("M_LENGTH") + " l ON l.PROJECT = e.PROJECT AND l.ID_VALUE = e.MAX_LENGTH_ID "
                 "WHERE e.PROJECT = 101 ORDER BY e.ID_VALUE");
  }
};

TEST_P(XsdRecommendationTest, RecommendationTypeNamesAreBuiltIn) {
  e2e::RunResult r = import("ROOTELEMENT=event\nINSERTATTRS=Y\n", fixture("builtin_names.xsd"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****Error"), std::string::npos) << r.out;
  // The order is that of the ids, so the attribute stamp comes last here: its element is numbered
  // after the five child elements. In the member list below it is first, because a type's
  // attributes take the lowest sequence numbers.
  EXPECT_EQ(simpleElements(), (Rows{{"when", "50105", "when_LEN", "254"},
                                    {"span", "50105", "span_LEN", "254"},
                                    {"code", "50105", "code_LEN", "254"},
                                    {"label", "50105", "label_LEN", "254"},
                                    {"format", "50105", "format_LEN", "254"},
                                    {"(XML.attr)stamp", "50105", "(XML.attr)stamp_LEN", "254"}}));
  EXPECT_EQ(members("event_ANON_TYPE"), (Rows{{"(XML.attr)stamp", "1", "0", "0"},
                                        {"when", "2", "0", "0"},
                                        {"span", "3", "0", "0"},
                                        {"code", "4", "0", "0"},
                                        {"label", "5", "0", "0"},
                                        {"format", "6", "0", "0"}}));
}

TEST_P(XsdRecommendationTest, IdVersionDefaultForeignAttributesAndDerivationValuesPassQuietly) {
  e2e::RunResult r = import("ROOTELEMENT=invoice\nINSERTATTRS=Y\n", fixture("recommendation_attributes.xsd"));
  ASSERT_EQ(r.status, 0) << r.out;
  // The search text stops at the asterisks, so a warning fails this check as well as an error. The
  // test before this one looks for "*****Error" and lets warnings through.
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  EXPECT_EQ(members("invoice_ANON_TYPE"), (Rows{{"(XML.attr)currency", "1", "0", "0"},
                                               {"number", "2", "0", "0"},
                                               {"total", "3", "0", "0"}}));

  // An unknown attribute without a prefix is still an error.
  const std::string bad = repo().writeFile(
      "unknown_attribute.xsd",
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
      "<xs:element name=\"invoice2\" type=\"xs:string\" colour=\"red\"/>\n</xs:schema>\n");
  // The root is invoice2 rather than invoice, so the name cannot collide with the message that the
  // first import of this test has left in the set.
  r = import("ROOTELEMENT=invoice2\n", bad);
  EXPECT_EQ(r.status, 110) << r.out;
  EXPECT_TRUE(hasLine(r.out, "*****Error - unrecognized attribute colour found in schema")) << r.out;
}

TEST_P(XsdRecommendationTest, ElementAndComplexTypeMayShareAName) {
  e2e::RunResult r = import("ROOTELEMENT=Envelope\n", fixture("shared_name.xsd"));
  ASSERT_EQ(r.status, 0) << r.out;
  // Simple elements such as token and payload have a built-in type id with no M_TYPE row in the
  // project, so the join leaves just the three complex elements. Each must point to the type that
  // shares its name, stored with the _TYPE suffix.
  EXPECT_EQ(query("SELECT e.NAME, t.NAME FROM " + table("M_ELEMENT") + " e JOIN " + table("M_TYPE") +
                  " t ON t.PROJECT = e.PROJECT AND t.ID_VALUE = e.TYPE_ID WHERE e.PROJECT = 101 ORDER BY e.ID_VALUE"),
            (Rows{{"Envelope", "Envelope_TYPE"}, {"Header", "Header_TYPE"}, {"Body", "Body_TYPE"}}));
  EXPECT_EQ(members("Envelope_TYPE"), (Rows{{"Header", "1", "0", "0"}, {"Body", "2", "0", "0"}}));
  EXPECT_EQ(members("Header_TYPE"), (Rows{{"token", "1", "0", "0"}}));
  EXPECT_EQ(members("Body_TYPE"), (Rows{{"payload", "1", "0", "0"}}));
}

TEST_P(XsdRecommendationTest, AnAllGivesItsElementsAsMembers) {
  // The -d switch is needed for the table that the two pattern checks at the end read; the member
  // rows do not depend on it.
  e2e::RunResult r = import("ROOTELEMENT=person\nINSERTATTRS=Y\n", fixture("all_content.xsd"), {"-d"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****Warning"), std::string::npos) << r.out;
  EXPECT_EQ(members("person_ANON_TYPE"), (Rows{{"name", "1", "0", "0"}, {"home", "2", "0", "0"}}));
  EXPECT_EQ(members("PostalAddress_TYPE"), (Rows{{"(XML.attr)country", "1", "0", "0"},
                                                {"street", "2", "0", "0"},
                                                {"city", "3", "0", "0"},
                                                {"zip", "4", "0", "0"}}));
  // Each element keeps its own occurrences (the Elements Table of -d).
  EXPECT_TRUE(e2e::matches(r.out, R"([\s\S]*\n\d{4} 001 0000 \d{6} \d{6} \d{6} 00000 00001 0x00 zip\n[\s\S]*)"))
      << r.out;
  // The pattern is wrapped in [\s\S]* because a dot does not match a newline, and the row may
  // stand anywhere in the output. Unlike the zip row, this one has 000 in its second column and
  // leaves the third open to any four digits.
  EXPECT_TRUE(e2e::matches(r.out, R"([\s\S]*\n\d{4} 000 \d{4} \d{6} \d{6} \d{6} 00000 00001 0x00 home\n[\s\S]*)"))
      << r.out;
}

// A TEST_P suite runs nothing until it is instantiated, so this line is what puts the tests above
// on both databases.
MR_E2E_BOTH_BACKENDS(XsdRecommendationTest);

}  // namespace
