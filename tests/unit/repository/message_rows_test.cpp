// The message row and its attributes, the language names of an element, and
// the two updates that close a build.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "test_repository.h"
#include "xsd_rules.h"
#include "dtd_rules.h"

namespace {

using repotest::kStamp;
using repotest::Rows;

using MessageRowsTest = repotest::BackendTest;

// Checks the rows and console lines produced by createMessage, insertLanguageNames,
// updateNextElementId and updateParserType. The three functions below stand in for the UUID source
// through ctx.connection.makeUuid, each returning a status and a text, so both outcomes can be
// tested with known values. Expected identifiers follow from the seed: element numbers start at
// 1000, and attribute 1 is the Parser row, so the first new attribute is 2. Whole rows are
// compared in column order, which ties the expectations to the table layouts.
repo::UuidResult failingUuid() { return {5, "not-used"}; }
repo::UuidResult localUuid() { return {1824, "0123abcd-0000-1111-2222-333344445555"}; }
repo::UuidResult fixedUuid() { return {0, "00112233-4455-6677-8899-aabbccddeeff"}; }

// M_ATTRIBUTE rows after the seed's Parser row, as they are stored.
Rows attributeRow(const char* id, const char* component, const char* cls, const char* name, const char* group,
                  const char* min, const char* max, const char* plugin, const char* pluginAttr, const std::string& value) {
  // Every value is text because Rows holds strings, numbers included. The literals are the columns
  // that are the same in all the attribute rows tested here; their order must follow the table,
  // since the queries use SELECT *.
  return Rows{{"101", id, component, cls, name, "string", group, "0", min, max, plugin, pluginAttr, value, "-", kStamp,
               kStamp, "101", "101", "0"}};
}

TEST_P(MessageRowsTest, MessageRowAndItsThreeAttributes) {
  ctx.connection.makeUuid = &fixedUuid;
  open();
  EXPECT_EQ(repo::createMessage(ctx, "INVOICE_MSG", 777), 1000);
  EXPECT_EQ(rs.errSw, 0) << out();
  // A message takes its identifier from the same counter as elements: it gets 1000 and leaves
  // 1001.
  EXPECT_EQ(ctx.attempt.nextElementId, 1001);
  // The uuid, the copy book name and the COBOL name take attributes 2, 3 and 4, which leaves 5 as
  // the next.
  EXPECT_EQ(ctx.attempt.nextAttrId, 5);
  EXPECT_EQ(ctx.attempt.counters.messages, 1);
  EXPECT_EQ(ctx.attempt.counters.attributes, 3);
  EXPECT_EQ(out(), "Created message INVOICE_MSG \n");
  EXPECT_EQ(rows("SELECT * FROM M_MESSAGE"),
            (Rows{{"101", "1000", "INVOICE_MSG", "777", "0", "INVOICE_MSG", kStamp, kStamp, "101", "101", "0", "0"}}));
  const char* byId = "SELECT * FROM M_ATTRIBUTE WHERE ATTR_ID = ";
  EXPECT_EQ(rows(std::string(byId) + "2"), attributeRow("2", "1000", "102", "uuid", "WebDav", "1", "254", "5", "10",
                                                         "00112233-4455-6677-8899-aabbccddeeff"));
  // The copy book name drops the underscore, keeps the first eight letters or digits in upper case
  // and adds .CPY, so INVOICE_MSG gives INVOICEM.CPY, exactly the 12 characters given as the row's
  // maximum.
  EXPECT_EQ(rows(std::string(byId) + "3"), attributeRow("3", "1000", "102", "Message Copy Book Name", "COBOL Language",
                                                         "0", "12", "2", "5", "INVOICEM.CPY"));
  // A message's COBOL name ends in 00, where an element's ends in its identifier.
  EXPECT_EQ(rows(std::string(byId) + "4"), attributeRow("4", "1000", "102", "COBOL Language Name", "COBOL Language",
                                                         "1", "30", "2", "9", "INVOICE-MSG00"));
}

TEST_P(MessageRowsTest, VerboseLinesAndARealUuid) {
  rs.parms.verbose = true;
  open();
  repo::createMessage(ctx, "A_MSG", 9);
  // The default UUID source is in use here, so the value differs on each run; it is read back,
  // checked for its form and then built into the expected console text.
  const Rows uuid = rows("SELECT ATTR_VALUE FROM M_ATTRIBUTE WHERE ATTR_NAME = 'uuid'");
  ASSERT_EQ(uuid.size(), 1u);
  EXPECT_TRUE(std::regex_match(uuid[0][0], std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")))
      << uuid[0][0];
  EXPECT_EQ(out(),
            "Created M_MESSAGE entry for message A_MSG messageId 1000 typeId 9\n"
            "Created m_attribute entry for uuid " + uuid[0][0] + " attrId 2 message id 1000 name A_MSG\n"
            "Created m_attribute entry for message copy book name AMSG.CPY attrId 3 message id 1000 name A_MSG\n"
            "Created m_attribute entry for COBOL Language Name A-MSG00 attrId 4 message id 1000 name A_MSG\n");
  // Each message gets a new one.
  repo::createMessage(ctx, "B_MSG", 9);
  EXPECT_EQ(rows("SELECT COUNT(DISTINCT ATTR_VALUE) FROM M_ATTRIBUTE WHERE ATTR_NAME = 'uuid'"), (Rows{{"2"}}));
}

// One UUID outcome under one importer's rules: message is the console text expected after the
// "Created message" line, and stored is the value expected in the uuid row.
struct UuidCase {
  const char* note;
  common::ImporterRules form;
  repo::UuidResult (*make)();
  const char* message;
  const char* stored;
};

// The same status 1824 is refused under the xsd rules and accepted under the dtd rules. A refusal
// still writes the uuid row, with an empty value, and leaves errSw at 0, so the import can go on
// to commit.
TEST_P(MessageRowsTest, UuidFailureLeavesTheValueEmptyWithoutError) {
  const UuidCase cases[] = {
      {"xsdload refuses any status", xsd::importerRules(), &localUuid,
       "*****Error creating UUID for message status 1824\n", ""},
      {"dtdload accepts a local-only UUID", dtd::importerRules(), &localUuid, "",
       "0123abcd-0000-1111-2222-333344445555"},
      {"dtdload refuses other statuses", dtd::importerRules(), &failingUuid,
       "***** Error creating UUID for message - status 5\n", ""},
  };
  open();
  int n = 0;
  for (const UuidCase& k : cases) {
    SCOPED_TRACE(k.note);
    // Rules and UUID source are swapped on an open run, which works because createMessage consults
    // them at each call.
    rs.rules = k.form;
    ctx.connection.makeUuid = k.make;
    mark();
    const std::string rowName = "M" + std::to_string(++n) + "_MSG";
    const int id = repo::createMessage(ctx, rowName.c_str(), 1);
    EXPECT_EQ(out(), "Created message " + rowName + " \n" + k.message);
    EXPECT_EQ(rows("SELECT ATTR_VALUE FROM M_ATTRIBUTE WHERE ATTR_NAME = 'uuid' AND COMPONENT_ID = " +
                   std::to_string(id)),
              (Rows{{k.stored}}));
    EXPECT_EQ(rs.errSw, 0);
  }
}

TEST_P(MessageRowsTest, LanguageNamesOfAnElement) {
  rs.parms.verbose = true;
  rs.parms.trace = true;
  open();
  // Set by hand because insertLanguageNames prints the current element count as "element # 4" in
  // its verbose lines.
  ctx.attempt.counters.elements = 4;
  // In both names the dot becomes P and the identifier 742 is appended. COBOL also turns the
  // underscore into a hyphen and raises the case, giving SHIP-TOPADDR742; the C name keeps both,
  // giving ship_toPaddr742.
  repo::insertLanguageNames(ctx, 742, "ship_to.addr");
  EXPECT_EQ(rs.errSw, 0);
  EXPECT_EQ(ctx.attempt.nextAttrId, 4);
  EXPECT_EQ(ctx.attempt.counters.attributes, 2);
  EXPECT_EQ(out(),
            "==> insertLanguageNames elementId 742 ship_to.addr\n"
            "Created m_attribute entry for COBOL Language Name SHIP-TOPADDR742 attrId 2 elementId 742 element # 4\n"
            "Created m_attribute entry for C Language Name ship_toPaddr742 attrId 3 elementId 742 element # 4\n"
            "<== insertLanguageNames\n");
  // Attributes of an element carry component class 103, those of a message 102.
  EXPECT_EQ(rows("SELECT * FROM M_ATTRIBUTE WHERE ATTR_ID = 2"),
            attributeRow("2", "742", "103", "COBOL Language Name", "COBOL Language", "1", "30", "2", "7",
                         "SHIP-TOPADDR742"));
  EXPECT_EQ(rows("SELECT * FROM M_ATTRIBUTE WHERE ATTR_ID = 3"),
            attributeRow("3", "742", "103", "C Language Name", "C Language", "1", "254", "1", "8", "ship_toPaddr742"));
}

TEST_P(MessageRowsTest, AttributeIdentifiersAreRegistered) {
  open();
  // The next attribute number is 2, so the COBOL name takes 2 and the C name then meets the 3
  // registered here; the duplicate is caught by the register, as the table has no such row.
  ctx.attempt.attrKeys.add("3");
  repo::insertLanguageNames(ctx, 10, "e");
  EXPECT_EQ(out(), "Duplicate attribute key value detected (3)\n");
  EXPECT_EQ(rs.errSw, 1);
}

TEST_P(MessageRowsTest, OverlongCNameIsRefused) {
  open();
  // With the four digits of 1234 appended the C name reaches 256 characters, over the limit of
  // 254. The COBOL name is cut to 24 characters before its digits are added, so its row is still
  // written.
  const std::string name(252, 'n');
  repo::insertLanguageNames(ctx, 1234, name.c_str());
  EXPECT_EQ(out(), "***** Error - value longer than 254 characters not sent to the database (" + name +
                       "1234) in routine insertLanguageNames\n");
  EXPECT_EQ(rs.errSw, 1);
  EXPECT_EQ(rows("SELECT ATTR_NAME FROM M_ATTRIBUTE WHERE COMPONENT_ID = 1234"), (Rows{{"COBOL Language Name"}}));
}

TEST_P(MessageRowsTest, ClosingUpdates) {
  open();
  // Stands for the identifiers a build would have used up; the value is stored as it is, being the
  // next free one already.
  ctx.attempt.nextElementId = 1234;
  repo::updateNextElementId(ctx);
  repo::updateParserType(ctx);
  EXPECT_EQ(out(),
            "updated NEXT_ID entry in PROJECT table to 1234\n"
            "updated parser type to XML in M_ATTRIBUTE table\n");
  EXPECT_EQ(rs.errSw, 0);
  EXPECT_EQ(rows("SELECT NEXT_ID FROM PROJECT WHERE PROJECT_KEY = 101"), (Rows{{"1234"}}));
  EXPECT_EQ(rows("SELECT ATTR_VALUE FROM M_ATTRIBUTE WHERE ATTR_ID = 1"), (Rows{{"XML"}}));
}

TEST_P(MessageRowsTest, ReportOnlyUpdatesNothingButSaysSo) {
  rs.parms.reportOnly = true;
  open();
  ctx.attempt.nextElementId = 1234;
  repo::updateNextElementId(ctx);
  repo::updateParserType(ctx);
  repo::createMessage(ctx, "R_MSG", 1);
  EXPECT_EQ(out().rfind("updated NEXT_ID entry in PROJECT table to 1234\n", 0), 0u);
  EXPECT_EQ(rs.errSw, 0);
  EXPECT_EQ(rows("SELECT NEXT_ID FROM PROJECT"), (Rows{{"1000"}}));
  // The single NONE proves two things: the parser type was not changed, and createMessage added no
  // attribute rows.
  EXPECT_EQ(rows("SELECT ATTR_VALUE FROM M_ATTRIBUTE"), (Rows{{"NONE"}}));
  EXPECT_EQ(rows("SELECT COUNT(*) FROM M_MESSAGE"), (Rows{{"0"}}));
}

TEST_P(MessageRowsTest, MissingParserRowIsAnError) {
  // Moving the seed's row to another group is enough to keep updateParserType from matching it.
  seed("UPDATE M_ATTRIBUTE SET ATTR_GROUP = 'Other' WHERE ATTR_ID = 1");
  open();
  repo::updateParserType(ctx);
  // An update that touches no row returns 100, SQL_NO_DATA, and is treated as an error. It leaves
  // no diagnostic record, hence the first line and the blank SQLSTATE in the second. The closing
  // "updated" line is printed regardless.
  EXPECT_EQ(out(),
            "***** Unable to retrieve SQLSTATE diagrc 100 for SQLExecute in routine updateParserType\n"
            "*****Database error 100 during SQLExecute in routine updateParserType SQLSTATE \n"
            "updated parser type to XML in M_ATTRIBUTE table\n");
  EXPECT_EQ(rs.errSw, 1);
}

// Sending no UPDATE, a report-only run still finds that the row is missing,
// with the writing run's lines; the set's own row is there.
TEST_P(MessageRowsTest, ReportOnlyFindsTheMissingParserRowAsTheWritingRunDoes) {
  seed("UPDATE M_ATTRIBUTE SET ATTR_GROUP = 'Other' WHERE ATTR_ID = 1");
  rs.parms.reportOnly = true;
  open();
  repo::updateNextElementId(ctx);
  // Checked between the two calls so that the error found below can come only from
  // updateParserType.
  EXPECT_EQ(rs.errSw, 0) << out();
  repo::updateParserType(ctx);
  EXPECT_EQ(out(),
            "updated NEXT_ID entry in PROJECT table to 1000\n"
            "***** Unable to retrieve SQLSTATE diagrc 100 for SQLExecute in routine updateParserType\n"
            "*****Database error 100 during SQLExecute in routine updateParserType SQLSTATE \n"
            "updated parser type to XML in M_ATTRIBUTE table\n");
  EXPECT_EQ(rs.errSw, 1);
  EXPECT_EQ(rows("SELECT ATTR_VALUE FROM M_ATTRIBUTE"), (Rows{{"NONE"}}));
}

TEST_P(MessageRowsTest, DtdLeavesTheParserRowAloneAfterAnError) {
  rs.rules = dtd::importerRules();
  open();
  // Under the dtd rules an error already raised makes updateParserType skip the update while still
  // printing its line. The switch stays at 1 for the second call, where the xsd rules write XML
  // all the same.
  rs.errSw = 1;
  repo::updateParserType(ctx);
  EXPECT_EQ(out(), "updated parser type to XML in M_ATTRIBUTE table\n");
  EXPECT_EQ(rows("SELECT ATTR_VALUE FROM M_ATTRIBUTE WHERE ATTR_ID = 1"), (Rows{{"NONE"}}));
  rs.rules = xsd::importerRules();
  repo::updateParserType(ctx);
  EXPECT_EQ(rows("SELECT ATTR_VALUE FROM M_ATTRIBUTE WHERE ATTR_ID = 1"), (Rows{{"XML"}}));
}

MR_REPO_BOTH_BACKENDS(MessageRowsTest);

}  // namespace
