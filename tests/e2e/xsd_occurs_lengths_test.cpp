// xsdload keeping what a schema says: OCCURS=Y carries occurrences into the
// member indicators, LENGTHS=Y the facets into the length rows; every facet
// is read and a redefine is taken as an include with its components
// replaced. Each setting left off writes what it always wrote.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::hasLine;
using e2e::Row;
using e2e::Rows;

std::string fixture(const std::string& name) { return std::string(MR_TEST_DATA) + "/xsdload/" + name; }

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The whole output but the pair of lines that only a report-only run prints.
std::string comparable(const std::string& out) {
  std::string kept;
  for (const std::string& line : e2e::lines(e2e::normalized(out))) {
    if (line == "***** Report only switch was selected" || line == "***** Database has not been changed") continue;
    kept += line + "\n";
  }
  return kept;
}

class XsdOccursLengthsTest : public e2e::E2eTest {
 protected:
  // An import into `into` (by default the test's repository).
  e2e::RunResult import(const std::string& header, const std::string& schema,
                        const std::vector<std::string>& switches = {},
                        const std::vector<e2e::FileSpec>& files = {}, e2e::Repository* into = nullptr) {
    e2e::Repository& r = into != nullptr ? *into : repo();
    std::vector<std::string> args = {r.writeParams("run.params", header + "[FILELIST]\n" + schema + "\n")};
    args.insert(args.end(), switches.begin(), switches.end());
    return r.run("xsdload", args, files);
  }
  // A second repository, for a second import of the same schema.
  e2e::Repository& second() {
    if (!second_) second_ = std::make_unique<e2e::Repository>(backend(), "second");
    EXPECT_TRUE(second_->ok()) << second_->problem();
    return *second_;
  }
  static std::string sql(const e2e::Repository& r, std::string text) {
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
      text.replace(at, 1, r.prefix());
    }
    return text;
  }
  // Every member: type, child, sequence, mandatory and repeat indicators, in
  // the order the types were written.
  static Rows members(e2e::Repository& r) {
    return r.query(sql(r,
                       "SELECT t.NAME, e.NAME, m.SEQUENCE_NUM, m.MANDATORY_IND, m.REPEAT_ITEM_IND FROM %TYPE_MEMBER m "
                       "JOIN %M_ELEMENT e ON e.PROJECT = m.PROJECT AND e.ID_VALUE = m.CHILD_ID JOIN %M_TYPE t "
                       "ON t.PROJECT = m.PROJECT AND t.ID_VALUE = m.TYPE_ID WHERE m.PROJECT = 101 "
                       "ORDER BY t.ID_VALUE, m.SEQUENCE_NUM"));
  }
  Rows members() { return members(repo()); }
  // The members of one type: child, mandatory and repeat indicators.
  Rows membersOf(const std::string& typeName) {
    Rows rows;
    for (const Row& r : members()) {
      if (r[0] == typeName) rows.push_back({r[1], r[3], r[4]});
    }
    return rows;
  }
  // Every length row: the element's name and MAX_LENGTH, in element order.
  static Rows lengths(e2e::Repository& r) {
    return r.query(sql(r,
                       "SELECT e.NAME, l.MAX_LENGTH FROM %M_ELEMENT e JOIN %M_LENGTH l ON l.PROJECT = e.PROJECT "
                       "AND l.ID_VALUE = e.MAX_LENGTH_ID WHERE e.PROJECT = 101 ORDER BY e.ID_VALUE"));
  }
  Rows lengths() { return lengths(repo()); }
  // Everything an import writes but the message's own rows, for comparing two runs.
  static Rows everyRow(e2e::Repository& r) {
    Rows all;
    for (const char* text :
         {"SELECT ID_VALUE, NAME, MAX_LENGTH FROM %M_LENGTH WHERE PROJECT = 101 ORDER BY ID_VALUE",
          "SELECT ID_VALUE, NAME, TYPE_ID, MAX_LENGTH_ID FROM %M_ELEMENT WHERE PROJECT = 101 ORDER BY ID_VALUE",
          "SELECT ID_VALUE, NAME FROM %M_TYPE WHERE PROJECT = 101 ORDER BY ID_VALUE",
          "SELECT TYPE_ID, CHILD_ID, SEQUENCE_NUM, MANDATORY_IND, REPEAT_ITEM_IND FROM %TYPE_MEMBER "
          "WHERE PROJECT = 101 ORDER BY TYPE_ID, SEQUENCE_NUM"}) {
      for (Row& row : r.query(sql(r, text))) all.push_back(row);
    }
    return all;
  }
  void TearDown() override {
    second_.reset();
    E2eTest::TearDown();
  }

 private:
  std::unique_ptr<e2e::Repository> second_;
};

// Element name and MAX_LENGTH, with LENGTHS=Y, of tests/data/xsdload/facets.xsd.
const Rows kFacetLengths = {
    {"length", "3"},          // length
    {"minLength", "254"},     // a lower bound bounds nothing
    {"maxLength", "20"},      // maxLength 40 restricted to 20: the nearest wins
    {"inherited", "40"},      // a restriction that says nothing keeps its base's
    {"pattern", "254"},
    {"enumeration", "4"},     // the longest value
    {"narrowed", "2"},        // enumeration under maxLength 40: the tighter
    {"whiteSpace", "254"},
    {"maxInclusive", "254"},  // value bounds are not lengths
    {"maxExclusive", "254"},
    {"minInclusive", "254"},
    {"minExclusive", "254"},
    {"totalDigits", "11"},    // 9 digits, a sign and a decimal point
    {"whole", "6"},           // fractionDigits 0: no decimal point
    {"count", "5"},           // integer: digits and a sign
    {"unsigned", "4"},        // unsignedInt: no sign
    {"fractionDigits", "254"},
    {"none", "254"},
    {"long", "254"},          // maxLength 1000: above what a row holds
    {"items", "254"},         // maxLength of a list counts items
    {"tag", "6"},             // an attribute's own simple type
};

TEST_P(XsdOccursLengthsTest, EveryFacetIsReadAndLengthsFollowThemOnlyWhenAsked) {
  e2e::RunResult r = import("ROOTELEMENT=facets\n", fixture("facets.xsd"));
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  Rows unbounded = kFacetLengths;
  for (Row& row : unbounded) row[1] = "254";
  EXPECT_EQ(lengths(), unbounded);

  r = import("ROOTELEMENT=facets\nLENGTHS=Y\n", fixture("facets.xsd"), {}, {}, &second());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(lengths(second()), kFacetLengths);
}

TEST_P(XsdOccursLengthsTest, RedefinedTypesAndGroupsReplaceTheirOriginals) {
  const std::vector<e2e::FileSpec> files = {{"redefine_base.xsd", readText(fixture("redefine_base.xsd"))},
                                            {"redefine.xsd", readText(fixture("redefine.xsd"))}};
  e2e::RunResult r = import("ROOTELEMENT=party\nLENGTHS=Y\n", "redefine.xsd", {}, files);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n*****"), std::string::npos) << r.out;
  // home, declared in the redefined file, has the redefined Address; the
  // groups and the simple type are their redefinitions, built on the originals.
  EXPECT_EQ(membersOf("party_ANON_TYPE"), (Rows{{"created", "0", "0"}, {"by", "0", "0"}, {"home", "0", "0"},
                                                {"phone", "0", "0"}, {"email", "0", "0"}, {"code", "0", "0"}}));
  EXPECT_EQ(membersOf("Address_TYPE"), (Rows{{"street", "0", "0"}, {"city", "0", "0"}, {"country", "0", "0"}}));
  EXPECT_EQ(query(sql(repo(), "SELECT NAME FROM %M_TYPE WHERE PROJECT = 101 ORDER BY ID_VALUE")),
            (Rows{{"party_MSG_TYPE"}, {"party_ANON_TYPE"}, {"Address_TYPE"}}));
  EXPECT_EQ(lengths(), (Rows{{"street", "254"}, {"city", "254"}, {"country", "254"}, {"phone", "254"},
                             {"email", "254"}, {"code", "4"}, {"created", "254"}, {"by", "254"}}));

  // A redefinition of what the file does not declare.
  const std::string bad =
      "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
      "<xs:redefine schemaLocation=\"redefine_base.xsd\">\n"
      "<xs:group name=\"Missing\"><xs:sequence><xs:element name=\"m\"/></xs:sequence></xs:group>\n"
      "</xs:redefine>\n<xs:element name=\"party2\" type=\"xs:string\"/>\n</xs:schema>\n";
  r = import("ROOTELEMENT=party2\n", "bad.xsd", {}, {{"bad.xsd", bad}});
  EXPECT_EQ(r.status, 110) << r.out;
  EXPECT_TRUE(hasLine(r.out, "*****Error - redefined group Missing not found in redefine_base.xsd")) << r.out;
}

TEST_P(XsdOccursLengthsTest, ParticlesGiveTheIndicatorsOfTheirUse) {
  e2e::RunResult r = import("ROOTELEMENT=particles\nOCCURS=Y\n", fixture("particles.xsd"));
  ASSERT_EQ(r.status, 0) << r.out;
  // The second use of plain in one type is dropped, as dtdload drops it.
  EXPECT_TRUE(hasLine(r.out, " Later occurences of plain will be ignored")) << r.out;
  EXPECT_EQ(membersOf("particles_ANON_TYPE"), (Rows{
                                                  {"version", "1", "0"},      // use="required"
                                                  {"remark", "0", "0"},       // use="optional"
                                                  {"plain", "1", "0"},        // the first use wins
                                                  {"optional", "0", "0"},
                                                  {"many", "1", "1"},
                                                  {"upToFive", "0", "1"},
                                                  {"once", "1", "0"},
                                                  {"note", "0", "0"},         // the reference's minOccurs
                                                  {"either", "0", "0"},       // a choice of two
                                                  {"or", "0", "0"},
                                                  {"onlyBranch", "1", "0"},   // a choice of one
                                                  {"inOptional", "0", "0"},   // sequence minOccurs 0
                                                  {"deep", "0", "1"},         // and a repeated one inside
                                                  {"inRepeated", "0", "1"},   // sequence maxOccurs 3
                                                  {"g1", "0", "1"},           // group ref 0..2
                                                  {"g2", "0", "1"},
                                                  {"derived", "1", "0"},
                                                  {"unordered", "1", "0"},
                                                  {"optionalAll", "1", "0"},
                                                  {"wrapper", "0", "1"},
                                                  {"other", "1", "0"},
                                              }));
  EXPECT_EQ(membersOf("Derived_TYPE"), (Rows{{"id", "1", "0"},  // the base's attribute
                                             {"lang", "0", "0"},
                                             {"b1", "1", "0"},  // the base's elements keep their own
                                             {"b2", "0", "0"},
                                             {"d1", "1", "1"}}));
  EXPECT_EQ(membersOf("Unordered_TYPE"), (Rows{{"u1", "1", "0"}, {"u2", "0", "0"}}));
  EXPECT_EQ(membersOf("OptionalAll_TYPE"), (Rows{{"o1", "0", "0"}}));
  // A type's members owe nothing to the groups around the element using it.
  EXPECT_EQ(membersOf("wrapper_ANON_TYPE"), (Rows{{"inner", "1", "0"}}));
  // Another type's use of the same element has its own indicators.
  EXPECT_EQ(membersOf("other_ANON_TYPE"), (Rows{{"plain", "0", "1"}}));
}

TEST_P(XsdOccursLengthsTest, DemoSchemaWithBothSettingsOnAndOff) {
  std::vector<e2e::FileSpec> files;
  for (const char* f : {"order.xsd", "order-items.xsd", "common.xsd"}) {
    files.push_back({f, readText(std::string(MR_TEST_DATA) + "/demo/" + f)});
  }
  std::string demo;
  for (const std::string& line : e2e::lines(readText(std::string(MR_TEST_DATA) + "/demo/demo.params"))) {
    if (line.rfind("KEL_DB=", 0) != 0 && line.rfind("MESSAGESET=", 0) != 0) demo += line + "\n";
  }
  // Member (type, child, mandatory, repeat) as OCCURS=Y writes them.
  const Rows occurs = {
      {"purchaseOrder_MSG_TYPE", "(XML.attr)xmlns", "0", "0"},
      {"purchaseOrder_MSG_TYPE", "(XML.attr)xmlns:po", "0", "0"},
      {"purchaseOrder_MSG_TYPE", "purchaseOrder", "1", "0"},
      {"PurchaseOrderType_TYPE", "(XML.attr)orderDate", "0", "0"},
      {"PurchaseOrderType_TYPE", "shipTo", "1", "0"},
      {"PurchaseOrderType_TYPE", "billTo", "1", "0"},
      {"PurchaseOrderType_TYPE", "comment", "0", "0"},
      {"PurchaseOrderType_TYPE", "items", "1", "0"},
      {"AddressType_TYPE", "(XML.attr)country", "0", "0"},
      {"AddressType_TYPE", "name", "1", "0"},
      {"AddressType_TYPE", "street", "1", "0"},
      {"AddressType_TYPE", "city", "1", "0"},
      {"AddressType_TYPE", "zip", "1", "0"},
      {"ItemsType_TYPE", "item", "1", "1"},
      {"ItemType_TYPE", "(XML.attr)partNum", "0", "0"},
      {"ItemType_TYPE", "(XML.attr)currency", "0", "0"},
      {"ItemType_TYPE", "productName", "1", "0"},
      {"ItemType_TYPE", "quantity", "1", "0"},
      {"ItemType_TYPE", "USPrice", "1", "0"},
      {"ItemType_TYPE", "shipDate", "0", "0"},
  };
  auto indicators = [](e2e::Repository& r) {
    Rows rows;
    for (const Row& m : members(r)) rows.push_back({m[0], m[1], m[3], m[4]});
    return rows;
  };
  Rows off = occurs;
  for (Row& row : off) row[2] = row[3] = "0";

  // Off: what the demo always wrote.
  repo().writeParams("demo.params", demo);
  e2e::RunResult r = run("xsdload", {"demo.params"}, files);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(indicators(repo()), off);
  for (const Row& l : lengths()) EXPECT_EQ(l[1], "254") << l[0];

  // On: the indicators. The demo has no facets, so its lengths stay 254.
  e2e::Repository& on = second();
  on.writeParams("demo.params", "OCCURS=Y\nLENGTHS=yes\n" + demo);
  // A report-only run says what the writing run then writes.
  e2e::RunResult report = on.run("xsdload", {"demo.params", "-v", "-r"}, files);
  ASSERT_EQ(report.status, 0) << report.out;
  r = on.run("xsdload", {"demo.params", "-v"}, files);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(comparable(report.out), comparable(r.out));
  EXPECT_EQ(indicators(on), occurs);
  // Only the indicators differ from the run with both off.
  Rows onRows = everyRow(on);
  for (Row& row : onRows) {
    if (row.size() == 5) row[3] = row[4] = "0";
  }
  EXPECT_EQ(onRows, everyRow(repo()));
}

TEST_P(XsdOccursLengthsTest, BadSwitchValuesAreReportedAsTheOtherSwitchesAre) {
  e2e::RunResult r = import("ROOTELEMENT=particles\nOCCURS=maybe\nLENGTHS=0\n", fixture("particles.xsd"));
  EXPECT_TRUE(hasLine(r.out, "Unrecognized value for Occurs parameter - maybe")) << r.out;
  EXPECT_TRUE(hasLine(r.out, "Unrecognized value for Lengths parameter - 0")) << r.out;
  ASSERT_EQ(r.status, 0) << r.out;
  for (const Row& m : members()) EXPECT_EQ((Row{m[3], m[4]}), (Row{"0", "0"})) << m[1];
}

MR_E2E_ALL_BACKENDS(XsdOccursLengthsTest);

}  // namespace
