// xsdload end to end: the built program against fresh SQLite and PostgreSQL
// repositories, checked through its output, exit status and rows.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using e2e::hasLine;
using e2e::Row;
using e2e::Rows;

// The area is a folder under the test data, either this program's own fixtures or the demo, which
// one test below imports as it stands.
std::string dataFile(const std::string& area, const std::string& name) {
  return std::string(MR_TEST_DATA) + "/" + area + "/" + name;
}
std::string fixture(const std::string& name) { return dataFile("xsdload", name); }

// Binary mode hands the bytes over unchanged. A file that cannot be opened gives an empty string
// and no error, so a wrong path shows up later, in the run that uses the text.
std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The number after "<label> - " in the summary, or -1.
int summaryCount(const std::string& out, const std::string& label) {
  // The first line that starts with the label and holds a dash decides. For the label "M_ELEMENT
  // " a line ending in "- 8" gives 8. Labels carry their padding blanks, which also keeps a short
  // label from matching a longer one that begins alike.
  for (const std::string& line : e2e::lines(out)) {
    if (line.rfind(label, 0) == 0) {
      // The search runs from the end of the line, so a dash inside the label or the text before
      // the number does no harm.
      const std::size_t dash = line.rfind("- ");
      if (dash != std::string::npos) return std::atoi(line.c_str() + dash + 2);
    }
  }
  // A missing line gives -1, which cannot be mistaken for a printed count of 0.
  return -1;
}

// Lines that report rows written or reused: the same in a report-only run.
std::vector<std::string> rowLines(const std::string& out) {
  std::vector<std::string> kept;
  for (const std::string& line : e2e::lines(out)) {
    // The first three texts must open the line, while the reuse text may stand anywhere in it,
    // because the kind and name of the item come before it.
    if (line.rfind("Created", 0) == 0 || line.rfind("Inserted", 0) == 0 || line.rfind("*****Warning", 0) == 0 ||
        line.find("found in database, reused") != std::string::npos) {
      // The order of the lines is kept, so comparing two runs also compares the order in which
      // they handled their rows.
      kept.push_back(e2e::normalized(line));
    }
  }
  return kept;
}

// The checks of every scenario, over either harness base.
template <class Base>
class XsdloadFixture : public Base {
 protected:
  // Writes run.params with the repository's settings, `header` and the files.
  std::string params(const std::string& header, const std::vector<std::string>& files) {
    // The header must end with a newline or be empty, since [FILELIST] has to begin a line of its
    // own. With an empty file list the section is still written, just without entries; the case
    // without schema files relies on that.
    std::string body = header + "[FILELIST]\n";
    for (const std::string& f : files) body += f + "\n";
    // The base class depends on a template parameter, so its members are found only through
    // this->. Without it the compiler would look the name up before Base is known and reject the
    // call.
    return this->repo().writeParams("run.params", body);
  }
  e2e::RunResult import(const std::string& header, const std::string& schema,
                        const std::vector<std::string>& switches = {}) {
    // The parameters file is written anew under the same name for every call, so a second import
    // in one test replaces the settings of the first.
    std::vector<std::string> args = {params(header, {schema})};
    args.insert(args.end(), switches.begin(), switches.end());
    return this->run("xsdload", args);
  }

  std::string table(const std::string& name) { return this->repo().prefix() + name; }
  int count(const std::string& name) {
    // Project 101 is the set the tests import into. The count is a total for the set, not for the
    // last run.
    Rows r = this->query("SELECT COUNT(*) FROM " + table(name) + " WHERE PROJECT = 101");
    // When no row comes back the result is -1, so a failed query does not pass for an empty table.
    return r.empty() ? -1 : std::atoi(r[0][0].c_str());
  }
  // Rows of the set in the tables an import writes, the Parser row aside.
  std::vector<int> setRowCounts() {
    // The order is fixed: tests pick entries by index, 1 for elements, 2 for lengths and 3 for
    // types, and the summary check lists its labels in the same order. One is taken off the last
    // entry for the Parser row, which is there before any import, so an untouched set gives seven
    // zeros.
    return {count("M_MESSAGE"), count("M_ELEMENT"), count("M_LENGTH"), count("M_TYPE"),
            count("TYPE_MEMBER"), count("M_MEMBER_ATTRIBUTE"), count("M_ATTRIBUTE") - 1};
  }
  std::string nextId() {
    // NEXT_ID is the number the next new row will get. It is 1000 in a fresh repository, and a run
    // that is rolled back or only reports must leave it alone.
    Rows r = this->query("SELECT NEXT_ID FROM " + table("PROJECT") + " WHERE PROJECT_KEY = 101");
    return r.empty() ? "" : r[0][0];
  }
  std::string parserValue() {
    // Attribute 1 is the set's Parser row. It reads NONE in a fresh repository and XML once an
    // import has been committed.
    Rows r = this->query("SELECT ATTR_VALUE FROM " + table("M_ATTRIBUTE") + " WHERE PROJECT = 101 AND ATTR_ID = 1");
    return r.empty() ? "" : r[0][0];
  }
  // Checks that the summary lines match the rows of the set.
  void expectSummaryMatchesRows(const std::string& out) {
    // The labels follow the order of setRowCounts, and two differ from their table names: MTYPE
    // and MEMBER_ATTRIBUTE. The summary counts one run while the rows are totals, so the two agree
    // only for the first import into an empty set.
    const std::vector<int> printed = {
        summaryCount(out, "M_MESSAGE        "), summaryCount(out, "M_ELEMENT        "),
        summaryCount(out, "M_LENGTH         "), summaryCount(out, "MTYPE            "),
        summaryCount(out, "TYPE_MEMBER      "), summaryCount(out, "MEMBER_ATTRIBUTE "),
        summaryCount(out, "M_ATTRIBUTE      ")};
    EXPECT_EQ(printed, setRowCounts());
  }
};

using XsdloadTest = XsdloadFixture<e2e::E2eTest>;
using XsdloadSqliteTest = XsdloadFixture<e2e::SqliteTest>;

// Runs that end before the repository is written.
TEST_P(XsdloadTest, EarlyEndsCarryTheirStatusAndMessage) {
  // The arguments are assembled from header and args together. With a header, the path of the
  // written parameters file comes first and args follow it; without one, args are the whole
  // command line.
  struct Case {
    const char* note;
    std::vector<std::string> args;  // after the parameters file path; "" = no path at all
    const char* header;             // nullptr: no parameters file is written
    const char* schema;             // fixture name; "" for none
    int status;
    const char* line;
  };
  // All cases use one repository, which works because none of them may write to it. The root
  // element case names OrderType, which order.xsd has as a complex type and not as an element, so
  // the schema itself is sound and just the lookup fails.
  const Case cases[] = {
      {"no argument: usage", {""}, nullptr, "", 1, "Command usage is:"},
      {"question mark: usage", {"?"}, nullptr, "", 1, "Command usage is:"},
      {"missing parameters file", {"absent.params"}, nullptr, "", 201, "Unable to open parameters file absent.params"},
      {"missing closing quote", {}, "ROOTELEMENT='order\n", "order.xsd", 200, "utility is ending"},
      {"no schema file", {}, "ROOTELEMENT=order\n", "", 101, "No schema file names found in parameters file"},
      {"command-line user too long", {std::string(64, 'u')}, "ROOTELEMENT=order\n", "order.xsd", 200,
       "utility is ending"},
      {"first tag not a schema", {}, "ROOTELEMENT=order\n", "not_a_schema.xsd", 113,
       "Schema element missing from top of first file"},
      {"scan error", {}, "ROOTELEMENT=order\n", "unclosed_tag.xsd", 110, "Errors found parsing XML schema file"},
      {"root element missing", {}, "ROOTELEMENT=OrderType\n", "order.xsd", -1,
       "***** Error - unable to locate root element (OrderType) *****"},
      {"model error", {}, "ROOTELEMENT=order\n", "unresolved_type.xsd", 111, "Errors detected processing message"},
  };
  for (const Case& c : cases) {
    // The note is added to any failure below, which otherwise would not tell which row of the
    // table it belongs to.
    SCOPED_TRACE(c.note);
    std::vector<std::string> args;
    // A null header means no parameters file. An empty schema name still writes one, but with
    // nothing under [FILELIST].
    if (c.header != nullptr) {
      args.push_back(params(c.header, c.schema[0] ? std::vector<std::string>{fixture(c.schema)}
                                                  : std::vector<std::string>{}));
    }
    for (const std::string& a : c.args) {
      // Empty strings are dropped, not passed on, so the first case starts the program with no
      // argument at all.
      if (!a.empty()) args.push_back(a);
    }
    e2e::RunResult r = run("xsdload", args);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_TRUE(hasLine(r.out, c.line)) << r.out;
    // Seven zeros mean that not even a partial import was left behind, and that the Parser row is
    // still there.
    EXPECT_EQ(setRowCounts(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
  }
}

TEST_P(XsdloadTest, RepositoryRefusalsCarryTheirStatus) {
  // An unknown message set: getKELInfo reports it but returns 0.
  e2e::RunResult r = run("xsdload", {repo().writeParams("run.params", "MESSAGESET=NOSUCHSET\nROOTELEMENT=order\n"
                                                                      "[FILELIST]\n" + fixture("order.xsd") + "\n")});
  // The refusal has a status of its own, 102, although the message reports a return code of 0.
  // Both are checked because neither tells the whole story.
  EXPECT_EQ(r.status, 102) << r.out;
  EXPECT_TRUE(hasLine(r.out, "Errors accessing KEL database - RC = 0")) << r.out;

  // A message of that name exists already.
  r = import("ROOTELEMENT=order\n", fixture("order.xsd"));
  // This import has to succeed, since the refusal below depends on the message it writes. It also
  // shows that the refused run before it left the set usable.
  ASSERT_EQ(r.status, 0) << r.out;
  const std::vector<int> before = setRowCounts();
  r = import("ROOTELEMENT=order\n", fixture("order.xsd"));
  EXPECT_EQ(r.status, -10) << r.out;
  EXPECT_TRUE(hasLine(r.out, "Duplicate message name found in message set")) << r.out;
  // The first import's rows are still there, so the comparison is with the counts taken after it
  // and not with zeros.
  EXPECT_EQ(setRowCounts(), before);
}

TEST_P(XsdloadTest, ImportWritesEveryRowKind) {
  // INSERTATTRS=Y is what puts the (XML.attr) mark in front of attribute names, as the expected
  // element rows show.
  e2e::RunResult r = import("ROOTELEMENT=order\nINSERTATTRS=Y\n", fixture("order.xsd"), {"-v"});
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string p = " WHERE PROJECT = 101";

  // Ids come from one counter that starts at 1000. Types are numbered first, 1000 to 1002, then
  // elements and lengths, 1003 to 1016, and last the message, 1017. That is 3 types, 8 elements, 6
  // lengths and 1 message, 18 ids in all. The first type is the one made for the message itself.
  EXPECT_EQ(query("SELECT ID_VALUE, NAME, IDENTIFIER FROM " + table("M_TYPE") + p + " ORDER BY ID_VALUE"),
            (Rows{{"1000", "order_MSG_TYPE", "order_MSG_TYPE"},
                  {"1001", "OrderType_TYPE", "OrderType_TYPE"},
                  {"1002", "CustomerType_TYPE", "CustomerType_TYPE"}}));
  // Simple elements and attributes: type 50105 and a length of their own;
  // complex elements: their type and no length.
  EXPECT_EQ(query("SELECT ID_VALUE, NAME, TYPE_ID, MAX_LENGTH_ID FROM " + table("M_ELEMENT") + p +
                  " ORDER BY ID_VALUE"),
            (Rows{{"1003", "order", "1001", "0"},
                  {"1005", "id", "50105", "1004"},
                  {"1007", "note", "50105", "1006"},
                  {"1008", "customer", "1002", "0"},
                  {"1010", "name", "50105", "1009"},
                  {"1012", "placed", "50105", "1011"},
                  {"1014", "(XML.attr)code", "50105", "1013"},
                  {"1016", "(XML.attr)currency", "50105", "1015"}}));
  // A length takes its id just before the element it belongs to: id_LEN is 1004 and the element id
  // is 1005. The complex elements order and customer have none, which leaves six lengths for eight
  // elements.
  EXPECT_EQ(query("SELECT ID_VALUE, NAME, MAX_LENGTH FROM " + table("M_LENGTH") + p + " ORDER BY ID_VALUE"),
            (Rows{{"1004", "id_LEN", "254"},
                  {"1006", "note_LEN", "254"},
                  {"1009", "name_LEN", "254"},
                  {"1011", "placed_LEN", "254"},
                  {"1013", "(XML.attr)code_LEN", "254"},
                  {"1015", "(XML.attr)currency_LEN", "254"}}));
  // Attributes first; the second "note" of OrderType leaves a gap at 6.
  EXPECT_EQ(query("SELECT TYPE_ID, CHILD_ID, SEQUENCE_NUM, MANDATORY_IND, REPEAT_ITEM_IND, CONTEXT_TAG_HINT FROM " +
                  table("TYPE_MEMBER") + p + " ORDER BY TYPE_ID, SEQUENCE_NUM"),
            (Rows{{"1000", "1003", "1", "0", "0", "orderCxTg"},
                  {"1001", "1014", "1", "0", "0", "codeCxTg"},
                  {"1001", "1016", "2", "0", "0", "currencyCxTg"},
                  {"1001", "1005", "3", "0", "0", "idCxTg"},
                  {"1001", "1007", "4", "0", "0", "noteCxTg"},
                  {"1001", "1008", "5", "0", "0", "customerCxTg"},
                  {"1001", "1012", "7", "0", "0", "placedCxTg"},
                  {"1002", "1014", "1", "0", "0", "codeCxTg"},
                  {"1002", "1010", "2", "0", "0", "nameCxTg"},
                  {"1002", "1007", "3", "0", "0", "noteCxTg"}}));
  // The repeated element does not stop the import: the run warns, keeps the first occurrence and
  // still ends with status 0.
  EXPECT_TRUE(hasLine(r.out, "*****Warning - element name appears more than once in type")) << r.out;
  EXPECT_TRUE(hasLine(r.out, " Later occurences of note will be ignored")) << r.out;
  // Only simple members carry a member attribute.
  EXPECT_EQ(query("SELECT ATTR_ID, PARENT_ID, CHILD_ID FROM " + table("M_MEMBER_ATTRIBUTE") + p +
                  " ORDER BY ATTR_ID"),
            (Rows{{"1", "1001", "1014"},
                  {"2", "1001", "1016"},
                  {"3", "1001", "1005"},
                  {"4", "1001", "1007"},
                  {"5", "1001", "1012"},
                  {"6", "1002", "1014"},
                  {"7", "1002", "1010"},
                  {"8", "1002", "1007"}}));
  // Language names of an attribute element use the name without the mark.
  EXPECT_EQ(query("SELECT ATTR_ID, ATTR_NAME, ATTR_VALUE FROM " + table("M_ATTRIBUTE") + p +
                  " AND COMPONENT_ID = 1014 ORDER BY ATTR_ID"),
            (Rows{{"14", "COBOL Language Name", "CODE1014"}, {"15", "C Language Name", "code1014"}}));
  // Class 103 marks attributes of elements. Each of the eight elements, complex ones included, has
  // two language names, hence 16. They are numbered after the Parser row in element order: order
  // gets 2 and 3, and the seventh element, 1014, gets 14 and 15 as checked above.
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + table("M_ATTRIBUTE") + p + " AND COMPONENT_CLASS = 103"),
            (Rows{{"16"}}));

  // The message takes its id after everything it refers to has been numbered, and its type is the
  // wrapper type 1000, whose single member is the root element.
  EXPECT_EQ(query("SELECT ID_VALUE, NAME, TYPE_ID FROM " + table("M_MESSAGE") + p),
            (Rows{{"1017", "order_MSG", "1000"}}));
  Rows attrs = query("SELECT ATTR_NAME, ATTR_GROUP, ATTR_VALUE FROM " + table("M_ATTRIBUTE") + p +
                     " AND COMPONENT_ID = 1017 ORDER BY ATTR_ID");
  // An ASSERT ends the test here if a row is missing, because the lines below index the three rows
  // directly.
  ASSERT_EQ(attrs.size(), 3u);
  EXPECT_EQ(attrs[0][0], "uuid");
  // The uuid differs from one import to the next, so only its form can be checked.
  EXPECT_TRUE(e2e::matches(attrs[0][2], e2e::kUuidPattern)) << attrs[0][2];
  // Both names are derived from order_MSG in upper case. The copy book name drops the underscore
  // and gains .CPY; the COBOL name turns the underscore into a hyphen and ends in 00.
  EXPECT_EQ(attrs[1], (Row{"Message Copy Book Name", "COBOL Language", "ORDERMSG.CPY"}));
  EXPECT_EQ(attrs[2], (Row{"COBOL Language Name", "COBOL Language", "ORDER-MSG00"}));

  // The stored counter must be one past the message id 1017. Were it lower, the next import would
  // hand out ids already in use.
  EXPECT_EQ(nextId(), "1018");
  EXPECT_EQ(parserValue(), "XML");
  expectSummaryMatchesRows(r.out);
  // A fixed number backs up the comparison before it, which would also hold if both sides were
  // wrong in the same way, for example both -1.
  EXPECT_EQ(summaryCount(r.out, "M_ELEMENT        "), 8);
}

TEST_P(XsdloadTest, AttributeWithoutTheMarkReusesTheElementOfItsName) {
  // With INSERTATTRS=N an attribute's element has the bare name, so the attribute code and the
  // element code ask for one and the same M_ELEMENT row.
  e2e::RunResult r = import("ROOTELEMENT=item\nINSERTATTRS=N\n", fixture("attr_named_like_element.xsd"), {"-v"});
  ASSERT_EQ(r.status, 0) << r.out;
  // The attribute "code" finds the element that the same run has just written.
  EXPECT_EQ(query("SELECT NAME, TYPE_ID FROM " + table("M_ELEMENT") + " WHERE PROJECT = 101 ORDER BY ID_VALUE"),
            (Rows{{"item", "1001"}, {"code", "50105"}, {"unit", "50105"}}));
  // The id follows from the numbering: types 1000 and 1001, element item 1002, the length of code
  // 1003 and code itself 1004. The attribute must find that row although its transaction is not
  // yet committed.
  EXPECT_TRUE(hasLine(r.out, "Attribute code id 1004 found in database, reused")) << r.out;
  // Attribute member first, then the element member: the same element twice.
  EXPECT_TRUE(hasLine(r.out, " Later occurences of code will be ignored")) << r.out;
  // A reused element must not be counted as written, or the printed count would exceed the rows in
  // the table.
  expectSummaryMatchesRows(r.out);
}

TEST_P(XsdloadTest, SecondImportReusesTypesAndElements) {
  const e2e::RunResult firstRun = import("ROOTELEMENT=order\nINSERTATTRS=Y\n", fixture("order.xsd"));
  ASSERT_EQ(firstRun.status, 0) << firstRun.out;
  const std::vector<int> first = setRowCounts();

  // MESSAGENAME changes the message name alone. Without it the run would be refused as a
  // duplicate; with it the root is still order, so the types and elements match those of the first
  // import.
  e2e::RunResult r = import("ROOTELEMENT=order\nMESSAGENAME=order2\nINSERTATTRS=Y\n", fixture("order.xsd"), {"-v"});
  ASSERT_EQ(r.status, 0) << r.out;
  // The program prints types by their name without the _TYPE suffix: order_MSG here is the row
  // stored as order_MSG_TYPE. The ids must be those of the first import.
  for (const char* line : {"Type order_MSG kelId 1000 found in database, reused",
                           "Type OrderType kelId 1001 found in database, reused",
                           "Type CustomerType kelId 1002 found in database, reused",
                           "Element order id 1003 found in database, reused",
                           "Element id id 1005 found in database, reused",
                           "Element customer id 1008 found in database, reused",
                           "Attribute code id 1014 found in database, reused"}) {
    EXPECT_TRUE(hasLine(r.out, line)) << line << "\n" << r.out;
  }
  // The elements found with a length count as elements reused, those found
  // with a type as types reused.
  EXPECT_EQ(summaryCount(r.out, "elements reused from existing entries in MessageSet"), 6);
  // The split adds up to the eight elements of the schema: six simple ones with a length, and
  // order and customer with a type.
  EXPECT_EQ(summaryCount(r.out, "types reused from existing entries in MessageSet"), 2);
  const std::vector<int> second = setRowCounts();
  // Entries are read by their place in setRowCounts: 0 messages, 1 elements, 2 lengths, 3 types.
  EXPECT_EQ(second[1], first[1]) << "no element is written again";
  EXPECT_EQ(second[2], first[2]) << "no length is written again";
  EXPECT_EQ(second[3], first[3]) << "no type is written again";
  EXPECT_EQ(second[0], 2);
  // Both messages share the wrapper type 1000, so a later change to that type concerns both of
  // them.
  EXPECT_EQ(query("SELECT NAME, TYPE_ID FROM " + table("M_MESSAGE") + " WHERE PROJECT = 101 ORDER BY ID_VALUE"),
            (Rows{{"order_MSG", "1000"}, {"order2_MSG", "1000"}}));
  // The message is the only new row that takes an id: it gets 1018, which leaves 1019.
  EXPECT_EQ(nextId(), "1019");
  // A complex element found in the set keeps no type of its own in the model,
  // so its members carry a member attribute like a simple element's.
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + table("M_MEMBER_ATTRIBUTE") + " WHERE PROJECT = 101 AND CHILD_ID = 1008"),
            (Rows{{"1"}}));
}

TEST_P(XsdloadTest, SimpleAgainstComplexElementRollsBack) {
  // This import stores customer as a complex element. The schema used below has a simple element
  // of the same name, and that conflict is what the test is about.
  const e2e::RunResult setUp = import("ROOTELEMENT=order\n", fixture("order.xsd"));
  ASSERT_EQ(setUp.status, 0) << setUp.out;
  const std::vector<int> before = setRowCounts();
  // The counter is kept as well as the row counts, because a rolled-back run must not use up ids
  // either.
  const std::string next = nextId();

  // With -r as well, the error pair of lines wins over the report-only pair.
  for (const std::vector<std::string>& switches : {std::vector<std::string>{"-r"}, std::vector<std::string>{}}) {
    // Both passes start from the same state, which holds only as long as the first one really
    // leaves the repository unchanged.
    SCOPED_TRACE(switches.empty() ? "writing run" : "report-only run");
    e2e::RunResult r = import("ROOTELEMENT=invoice\n", fixture("customer_simple.xsd"), switches);
    EXPECT_EQ(r.status, 120) << r.out;
    EXPECT_TRUE(hasLine(r.out, "***** Error - Element customer already exists in message set and is a different type"))
        << r.out;
    EXPECT_TRUE(hasLine(r.out, "***** Errors were detected updating the KEL database")) << r.out;
    EXPECT_TRUE(hasLine(r.out, "***** Database changes have been rolled back")) << r.out;
    // The two closing messages exclude each other: once an error is found, the run speaks of a
    // rollback even though -r would have discarded the rows anyway.
    EXPECT_FALSE(hasLine(r.out, "***** Report only switch was selected")) << r.out;
    // The summary is still printed after a failure, so its presence says nothing about success.
    EXPECT_TRUE(hasLine(r.out, "items added to tables in repository database mr_repo")) << r.out;
    EXPECT_EQ(setRowCounts(), before);
    EXPECT_EQ(nextId(), next);
  }
}

TEST_P(XsdloadTest, ReportOnlyPrintsTheSameRowsAndWritesNothing) {
  // The report-only run has to come first. It leaves the repository fresh, so the real run starts
  // with the same next id and its lines can be compared with these.
  e2e::RunResult dry = import("ROOTELEMENT=order\nINSERTATTRS=Y\n", fixture("order.xsd"), {"-r", "-v"});
  ASSERT_EQ(dry.status, 0) << dry.out;
  EXPECT_TRUE(hasLine(dry.out, "***** Report only switch was selected")) << dry.out;
  EXPECT_TRUE(hasLine(dry.out, "***** Database has not been changed")) << dry.out;
  // The run reports the counter it would have stored, 1018, while the stored value checked below
  // is still 1000.
  EXPECT_TRUE(hasLine(dry.out, "updated NEXT_ID entry in PROJECT table to 1018")) << dry.out;
  EXPECT_EQ(setRowCounts(), (std::vector<int>{0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(nextId(), "1000");
  // The Parser value is updated near the end of an import, so it also has to be undone.
  EXPECT_EQ(parserValue(), "NONE");

  e2e::RunResult real = import("ROOTELEMENT=order\nINSERTATTRS=Y\n", fixture("order.xsd"), {"-v"});
  ASSERT_EQ(real.status, 0) << real.out;
  // The lists hold created, inserted, reused and warning lines in their order, so a row missing or
  // out of place in either run shows up here.
  EXPECT_EQ(rowLines(dry.out), rowLines(real.out));
  for (const char* label : {"M_MESSAGE        ", "M_ELEMENT        ", "M_LENGTH         ", "MTYPE            ",
                            "TYPE_MEMBER      ", "MEMBER_ATTRIBUTE ", "M_ATTRIBUTE      "}) {
    // The counts are compared one label at a time, so that a failure names the table.
    EXPECT_EQ(summaryCount(dry.out, label), summaryCount(real.out, label)) << label;
  }
}

TEST_P(XsdloadTest, RepositoryErrorsRollTheWholeImportBack) {
  // The length of 300 is well over the 254 characters that the expected error line gives as the
  // limit. The error line prints the name in full, so the same string serves to build both schema
  // and message.
  const std::string longName(300, 'n');
  // The returned path is not used; the case below names the file by its bare name, which the run
  // resolves in its working folder.
  repo().writeFile("long_name.xsd",
                   "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n<xsd:element name=\"top\">\n"
                   "<xsd:complexType><xsd:sequence>\n<xsd:element name=\"first\" type=\"xsd:string\"/>\n"
                   "<xsd:element name=\"" + longName + "\" type=\"xsd:string\"/>\n"
                   "<xsd:element name=\"last\" type=\"xsd:string\"/>\n"
                   "</xsd:sequence></xsd:complexType>\n</xsd:element>\n</xsd:schema>\n");
  // The schema and the error line are strings, not pointers, because they are built at run time: a
  // pointer into a temporary such as the result of fixture() would dangle once the table is set
  // up.
  struct Case {
    const char* note;
    const char* root;
    std::string schema;
    bool dropParser;
    std::string errorLine;   // beginning of the error line
    const char* notWritten;  // a line the run must not reach, "" for none
  };
  // The first case fails at the very end, when all rows have been written, and the second part way
  // through. The 100 in the first error line is ODBC's SQL_NO_DATA, the result of an update that
  // touches no row.
  const Case cases[] = {
      // The set's last update matches no row once its Parser attribute is gone.
      {"error after every row was written", "order", fixture("order.xsd"), true,
       "*****Database error 100 during SQLExecute in routine updateParserType SQLSTATE ", ""},
      // A name too long for its parameter stops the element pass there.
      {"error in the middle of the elements", "top", "long_name.xsd", false,
       "***** Error - value longer than 254 characters not sent to the database (" + longName + ")",
       "Created Element last"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    if (c.dropParser) {
      // In a fresh set the Parser row is the only attribute row, so this removes just that one. It
      // stays away for the second case too, whose error must therefore come from the long name,
      // before the Parser update is reached.
      ASSERT_TRUE(exec("DELETE FROM " + table("M_ATTRIBUTE") + " WHERE PROJECT = 101"));
    }
    // The plain table count is used instead of setRowCounts, which takes one off for a Parser row
    // that is gone by now and would give -1.
    const int attributesBefore = count("M_ATTRIBUTE");
    e2e::RunResult r = import(std::string("ROOTELEMENT=") + c.root + "\n", c.schema);
    EXPECT_EQ(r.status, 120) << r.out;
    bool found = false;
    // Only the beginning of the line is compared, because the text after SQLSTATE depends on the
    // database driver.
    for (const std::string& line : e2e::lines(r.out)) found = found || line.rfind(c.errorLine, 0) == 0;
    EXPECT_TRUE(found) << r.out;
    if (c.notWritten[0] != '\0') {
      // The element last follows the long name in the schema, so finding it created would mean
      // that the pass went on after the error.
      EXPECT_FALSE(hasLine(r.out, c.notWritten)) << r.out;
    }
    EXPECT_TRUE(hasLine(r.out, "***** Database changes have been rolled back")) << r.out;
    EXPECT_GT(summaryCount(r.out, "M_ELEMENT        "), 0) << "the summary still counts the attempted rows";
    // The count before the run is the reference rather than a fixed number, since it depends on
    // whether the Parser row was deleted.
    EXPECT_EQ(count("M_ATTRIBUTE"), attributesBefore);
    for (const char* t : {"M_MESSAGE", "M_ELEMENT", "M_LENGTH", "M_TYPE", "TYPE_MEMBER", "M_MEMBER_ATTRIBUTE"}) {
      EXPECT_EQ(count(t), 0) << t;
    }
    // The second case runs in the same repository, so ids taken by the first must have been given
    // back as well.
    EXPECT_EQ(nextId(), "1000");
  }
}

TEST_P(XsdloadTest, MemberPairsThatRunTogetherAreBothWritten) {
  // Existing rows with the ids that make (1, 23) and (12, 3) read alike.
  const std::string cols = " (PROJECT, ID_VALUE, IDENTIFIER, NAME, STATUS, DESCOPED_IND";
  // Written one after the other without a separator, type 1 with child 23 and type 12 with child 3
  // both read 123. The ids are far below 1000, where the import starts numbering, so they do not
  // clash with new rows.
  ASSERT_TRUE(exec("INSERT INTO " + table("M_TYPE") + cols + ") VALUES (101, 1, 'A_TYPE', 'A_TYPE', 0, 0)"));
  ASSERT_TRUE(exec("INSERT INTO " + table("M_TYPE") + cols + ") VALUES (101, 12, 'AB_TYPE', 'AB_TYPE', 0, 0)"));
  // Type 50105 and a length id make this a simple element to the import, so it is reused and keeps
  // its id 23. The column list in cols is left open so that these two columns can be added.
  ASSERT_TRUE(exec("INSERT INTO " + table("M_ELEMENT") + cols +
                   ", TYPE_ID, MAX_LENGTH_ID) VALUES (101, 23, 'x', 'x', 0, 0, 50105, 500)"));
  ASSERT_TRUE(exec("INSERT INTO " + table("M_ELEMENT") + cols +
                   ", TYPE_ID, MAX_LENGTH_ID) VALUES (101, 3, 'y', 'y', 0, 0, 50105, 501)"));

  e2e::RunResult r = import("ROOTELEMENT=r\n", fixture("paired_members.xsd"));
  ASSERT_EQ(r.status, 0) << r.out;
  // A lookup that ran the two ids together would take the second pair for a repeat of the first
  // and warn about a duplicate.
  EXPECT_FALSE(hasLine(r.out, "*****Warning - element name appears more than once in type")) << r.out;
  // Both rows must be present, and each must be number 1, as each is the first member of its own
  // type.
  EXPECT_EQ(query("SELECT TYPE_ID, CHILD_ID, SEQUENCE_NUM FROM " + table("TYPE_MEMBER") +
                  " WHERE PROJECT = 101 AND TYPE_ID IN (1, 12) ORDER BY TYPE_ID"),
            (Rows{{"1", "23", "1"}, {"12", "3", "1"}}));
}

TEST_P(XsdloadTest, DemoSchemaWithIncludeImportAndDerivation) {
  std::vector<e2e::FileSpec> files;
  for (const char* f : {"order.xsd", "order-items.xsd", "common.xsd"}) {
    // The three files are handed over under their bare names, so that references from one schema
    // to another and the names in the demo's parameters file find them side by side.
    files.push_back({f, readText(dataFile("demo", f))});
  }
  // The demo's own settings, with this repository's connection in front.
  std::string demo = readText(dataFile("demo", "demo.params"));
  std::string body;
  for (const std::string& line : e2e::lines(demo)) {
    // The settings that name the database and the message set are left out, so the run uses the
    // ones writeParams supplies. All other lines, [FILELIST] included, pass through unchanged and
    // in order.
    if (line.rfind("KEL_DB=", 0) != 0 && line.rfind("MESSAGESET=", 0) != 0) body += line + "\n";
  }
  repo().writeParams("demo.params", body);
  e2e::RunResult r = run("xsdload", {"demo.params", "-t", "-v"}, files);
  // The switches make the output long, so a failure prints only its first 4000 characters.
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
  // This run has the -t and -v switches on, which gives the password more places to slip into the
  // output than a plain run has.
  EXPECT_EQ(r.out.find(repo().password()), std::string::npos) << "the password is never printed";
  // Included, imported and inherited members all arrive.
  EXPECT_EQ(query("SELECT e.NAME FROM " + table("TYPE_MEMBER") + " m JOIN " + table("M_ELEMENT") +
                  " e ON e.PROJECT = m.PROJECT AND e.ID_VALUE = m.CHILD_ID JOIN " + table("M_TYPE") +
                  " t ON t.PROJECT = m.PROJECT AND t.ID_VALUE = m.TYPE_ID"
                  " WHERE m.PROJECT = 101 AND t.NAME = 'ItemType_TYPE' ORDER BY m.SEQUENCE_NUM"),
            (Rows{{"(XML.attr)partNum"},
                  {"(XML.attr)currency"},
                  {"productName"},
                  {"quantity"},
                  {"USPrice"},
                  {"shipDate"}}));
  // The namespace declarations of the schema are stored like attributes, with the mark and ahead
  // of the root element, and they belong to the message's wrapper type and not to the root's own
  // type.
  EXPECT_EQ(query("SELECT e.NAME FROM " + table("TYPE_MEMBER") + " m JOIN " + table("M_ELEMENT") +
                  " e ON e.PROJECT = m.PROJECT AND e.ID_VALUE = m.CHILD_ID JOIN " + table("M_TYPE") +
                  " t ON t.PROJECT = m.PROJECT AND t.ID_VALUE = m.TYPE_ID"
                  " WHERE m.PROJECT = 101 AND t.NAME = 'purchaseOrder_MSG_TYPE' ORDER BY m.SEQUENCE_NUM"),
            (Rows{{"(XML.attr)xmlns"}, {"(XML.attr)xmlns:po"}, {"purchaseOrder"}}));
  // The message and its type differ in the case of their first letter: the type is named after the
  // root element purchaseOrder, while the message has a name of its own.
  EXPECT_EQ(query("SELECT NAME FROM " + table("M_MESSAGE") + " WHERE PROJECT = 101"), (Rows{{"PurchaseOrder_MSG"}}));
  expectSummaryMatchesRows(r.out);
}

// A schema whose root type has `n` simple elements named <prefix>1 ... <prefix>n.
std::string wideSchema(const std::string& root, const std::string& prefix, int n) {
  // With root "wide", prefix "w" and n = 2 the result is one element wide whose anonymous type
  // holds w1 and w2. All names are distinct, so none of them can be reused or dropped as a repeat.
  std::string s = "<xsd:schema xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n<xsd:element name=\"" + root +
                  "\">\n<xsd:complexType>\n<xsd:sequence>\n";
  for (int i = 1; i <= n; ++i) {
    s += "<xsd:element name=\"" + prefix + std::to_string(i) + "\" type=\"xsd:string\"/>\n";
  }
  return s + "</xsd:sequence>\n</xsd:complexType>\n</xsd:element>\n</xsd:schema>\n";
}

// Inserts the rows of an import of `n` simple elements through one prepared
// statement per table, in one transaction that is rolled back: the cost of
// the rows alone, to compare an import with.
class PreparedInsertLoop {
 public:
  // Only a reference is kept, so the repository must outlive this object.
  explicit PreparedInsertLoop(e2e::Repository& repo) : repo_(repo) {}

  // Seconds taken, or a negative value after a failure (reported).
  double run(int n) {
    // Handles start as null so that the frees at the end are given a defined value even if an
    // allocation fails.
    SQLHANDLE env = SQL_NULL_HANDLE, dbc = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    // ODBC requires the version to be set on the environment before a connection handle can be
    // allocated from it.
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    // The value stays negative unless the connection and every insert succeed, and the caller
    // relies on that to tell a failure from a time.
    double seconds = -1;
    std::string in = connectionString();
    SQLCHAR out[2048];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnect(dbc, nullptr, sqlText(in), SQL_NTS, out, sizeof out, &outLen,
                                    SQL_DRIVER_NOPROMPT);
    if (SQL_SUCCEEDED(rc)) {
      // With autocommit on, each insert would be its own transaction: the loop would mostly
      // measure commits, and the rollback below could not remove the rows.
      SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
      // The clock starts after the connection is made, so connecting is not part of the measured
      // time.
      const auto start = std::chrono::steady_clock::now();
      if (insertAll(dbc, n)) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
      // The transaction is ended after a failed loop as well, because ODBC refuses to disconnect
      // while one is open.
      SQLEndTran(SQL_HANDLE_DBC, dbc, SQL_ROLLBACK);
      SQLDisconnect(dbc);
    } else {
      ADD_FAILURE() << "baseline connect failed: " << rc;
    }
    // Handles are freed from the inside out: the environment cannot go while a connection still
    // belongs to it.
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return seconds;
  }

 private:
  // The data source's settings from the harness's odbc.ini (beside the
  // working folder) as a connection string. NOTE: connecting by DSN makes the
  // SQLite driver load and unload libodbcinst, whose cache LeakSanitizer
  // then reports; naming the driver directly does not.
  std::string connectionString() {
    // If the file cannot be opened, the loop below adds nothing and the string holds just the user
    // and password, so the connection attempt fails and is reported there.
    std::ifstream ini(std::filesystem::path(repo_.dir()).parent_path() / "odbc.ini");
    std::string line;
    std::string conn;
    while (std::getline(ini, line)) {
      const std::size_t eq = line.find('=');
      // Lines without an equals sign, such as the section header, are not settings. A line like
      // "Key=value" becomes "Key=value;" in the connection string.
      if (eq == std::string::npos || line.rfind("Description", 0) == 0) continue;
      conn += line + ";";
    }
    return conn + "UID=" + repo_.user() + ";PWD=" + repo_.password() + ";";
  }

  // ODBC takes its text through non-const pointers, hence the non-const reference. The pointer is
  // valid only while the string is alive and unchanged; data() ends in a null character, which is
  // what SQL_NTS relies on.
  SQLCHAR* sqlText(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

  // One table: `rows` executions of `sql`, whose markers are an integer
  // followed by `texts` character values.
  bool loop(SQLHANDLE dbc, const std::string& sql, int rows, int texts) {
    SQLHANDLE stmt = SQL_NULL_HANDLE;
    SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt);
    // A copy is needed because the statement text arrives as a const string and sqlText wants one
    // it may point into as writable.
    std::string text = sql;
    bool good = SQL_SUCCEEDED(SQLPrepare(stmt, sqlText(text), SQL_NTS));
    // Parameters are bound by address, so each execution reads whatever id, name and nts hold at
    // that moment. All three must stay in scope until the last execution, and changing id is
    // enough to write a new row.
    SQLINTEGER id = 0;
    char name[255] = "element_name_of_some_length";
    SQLLEN nts = SQL_NTS;
    good = good && SQL_SUCCEEDED(SQLBindParameter(stmt, 1, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &id, 4,
                                                  nullptr));
    for (int t = 0; t < texts; ++t) {
      // Marker 1 is the integer, so the texts begin at 2: with two texts, t = 0 and 1 bind markers
      // 2 and 3. They all share one buffer, since their content does not matter for the time
      // taken.
      good = good && SQL_SUCCEEDED(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(t + 2), SQL_PARAM_INPUT,
                                                    SQL_C_CHAR, SQL_CHAR, 254, 0, name, 0, &nts));
    }
    for (int i = 0; good && i < rows; ++i) {
      // Ids start at 100000, far above those of the import measured here, whose numbers stay below
      // 22000. The loop writes to the same tables and project, so overlapping ids could collide.
      id = 100000 + i;
      good = SQL_SUCCEEDED(SQLExecute(stmt));
    }
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    // The failure is reported with the statement text, which names the table; the caller only sees
    // false.
    EXPECT_TRUE(good) << sql;
    return good;
  }

  bool insertAll(SQLHANDLE dbc, int n) {
    const std::string p = repo_.prefix();
    // This fills the columns from CREATE_DATE to STATUS. Tables that also have DESCOPED_IND get
    // the extra ", 0" after it.
    const std::string stamp = "'2026-01-01-00.00.00', '2026-01-01-00.00.00', 101, 101, 0";
    // The last two arguments are the rows and the number of text markers after the integer, and
    // the second must match the statement: M_LENGTH has three markers, so 2. Attributes are
    // written twice per element, as an import does, so n elements make 6n rows, 60,000 for 10,000.
    // The element ids are raised by 200000 to keep them apart from the length ids. A failed table
    // stops the chain.
    return loop(dbc, "INSERT INTO " + p + "M_LENGTH (PROJECT, ID_VALUE, IDENTIFIER, MAX_LENGTH, NAME, CREATE_DATE, "
                "LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND) VALUES (101, ?, ?, 254, ?, " +
                stamp + ", 0)", n, 2) &&
           loop(dbc, "INSERT INTO " + p + "M_ELEMENT (PROJECT, ID_VALUE, IDENTIFIER, TYPE_ID, MAX_LENGTH_ID, "
                "CTXT_TAG_HINT_DFLT, NAME, CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, "
                "DESCOPED_IND) VALUES (101, ? + 200000, ?, 50105, 1, '-', ?, " + stamp + ", 0)", n, 2) &&
           loop(dbc, "INSERT INTO " + p + "M_ATTRIBUTE (PROJECT, ATTR_ID, COMPONENT_ID, COMPONENT_CLASS, ATTR_NAME, "
                "ATTR_TYPE, ATTR_GROUP, ATTR_FLAGS, MIN_LENGTH, MAX_LENGTH, PLUGIN_KEY, PLUGIN_ATTR_KEY, ATTR_VALUE, "
                "ATTR_LVALUE, CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS) VALUES (101, ?, "
                "1, 103, ?, ?, ?, 0, 1, 30, 2, 7, ?, '-', " + stamp + ")", 2 * n, 4) &&
           loop(dbc, "INSERT INTO " + p + "TYPE_MEMBER (PROJECT, TYPE_ID, CHILD_ID, CHILD_CLASS, SEQUENCE_NUM, "
                "MANDATORY_IND, REPEAT_ITEM_IND, CONTEXT_TAG_HINT, CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, "
                "LAST_MOD_PROJECT, STATUS, DESCOPED_IND) VALUES (101, 1, ?, 103, 1, 0, 0, ?, " + stamp + ", 0)", n,
                1) &&
           loop(dbc, "INSERT INTO " + p + "M_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID, PARENT_ID, PARENT_CLASS, CHILD_ID, "
                "CHILD_CLASS, ATTR_NAME, ATTR_TYPE, ATTR_GROUP, ATTR_FLAGS, MIN_LENGTH, MAX_LENGTH, PLUGIN_KEY, "
                "PLUGIN_ATTR_KEY, ATTR_VALUE, ATTR_LVALUE, CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, "
                "LAST_MOD_PROJECT, STATUS) VALUES (101, ?, 1, 104, 1, 103, ?, ?, ?, 1073741824, 0, 8, 4, 7, ?, ?, " +
                stamp + ")", n, 5);
  }

  // Supplies the folder of odbc.ini, the login and the table prefix; it is not owned here.
  e2e::Repository& repo_;
};

// Not a strict timing test: a wide schema must import in time proportional
// to its size, which the cost of writing the same rows through one prepared
// statement per table bounds. The figures go to the test's output.
// SQLite only: on a server every statement is a round trip, whose latency
// on a busy machine swamps the program's own work.
TEST_F(XsdloadSqliteTest, TenThousandElementsImportInLinearTime) {
  constexpr int kElements = 10000;
  const std::string schema = repo().writeFile("wide.xsd", wideSchema("wide", "w", kElements));
  // The parameters file is written before the clock starts, so that only the program's run is
  // timed.
  const std::string args = params("ROOTELEMENT=wide\n", {schema});
  const auto start = std::chrono::steady_clock::now();
  // The repository's run is called directly because it takes the 500 seconds as a further
  // argument, which the import helper does not pass on.
  e2e::RunResult r = repo().run("xsdload", {args}, {}, std::chrono::seconds(500));
  const double importSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(r.status, 0) << r.out.substr(0, 4000);
  // The extra element is the root, wide, which is complex and has a row of its own.
  EXPECT_EQ(summaryCount(r.out, "M_ELEMENT        "), kElements + 1);
  expectSummaryMatchesRows(r.out);

  // The baseline runs after the import, against tables that already hold the imported rows, and
  // rolls its own rows back.
  const double loopSeconds = PreparedInsertLoop(repo()).run(kElements);
  // This stops the test on the negative value of a failed loop and keeps the division below from
  // meeting a zero.
  ASSERT_GT(loopSeconds, 0);
  std::printf("xsdload on SQLite: 10,000 elements imported in %.2f s; prepared insert loop of the same rows %.2f s; "
              "ratio %.2f\n",
              importSeconds, loopSeconds, importSeconds / loopSeconds);
  // A scan per element over what came before would make this ratio grow
  // with the schema; linear work keeps it a small constant.
  EXPECT_LT(importSeconds / loopSeconds, 10.0);
}

// This covers the TEST_P cases only. The timing test is a TEST_F on the SQLite fixture and runs
// without being instantiated.
MR_E2E_BOTH_BACKENDS(XsdloadTest);

}  // namespace
