// msgshow end to end: messages imported by xsdload and dtdload shown as a
// tree, written in every format and checked by a validator, and imported
// back into a second set with the same rows; hostile rows and the
// command line's statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgshow_round_trip.h"

namespace e2e {
namespace {

// Runs the msgshow program against a repository and compares its exit status, its error text and
// its output, mostly to the letter. Rows reach the repository either through an importer run on a
// schema file or through INSERT statements written by hand in the later fixtures. A typical import
// test compares the tree, has the other formats written and validated, then passes its settings to
// roundTrip. The order matters: show, writeAndValidate and roundTrip work on rows that the import
// or the inserts must already have put into DEMO.
class MsgshowTest : public MsgshowRoundTripTest {
 protected:
  // The lines msgshow prints on standard error up to the connection, with the password masked.
  // Tests append the one line they expect after it, so an extra or missing message fails the
  // comparison.
  std::string head() {
    return "TAVU Message show utility V1.0\n"
           "Connecting to database " + repo().dsn() + " using " + repo().user() + " pw ********\n"
           "Connected to database " + repo().dsn() + "\n";
  }
  // A file of the suite's data imported into DEMO.
  void importData(const char* importer, const std::string& file, const std::string& settings) {
    // The file is copied into the run's folder under its own name, because the importer is given
    // that bare name. The ASSERT below leaves only this helper, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE to keep a failed import from running on into the tree checks.
    repo().writeFile(file, readText(dataFile("msgshow", file)));
    RunResult imported = importInto(importer, "DEMO", settings, file);
    ASSERT_EQ(imported.status, 0) << imported.out;
  }
  // The status is asserted first so that a failed run reports its error text instead of a long
  // difference against an empty tree.
  void expectTree(const std::string& message, const std::string& expected) {
    RunResult tree = show({}, message);
    ASSERT_EQ(tree.status, 0) << tree.err;
    EXPECT_EQ(tree.out, expected);
  }
  // One file name serves the three formats in turn, so each document takes the place of the one
  // before. The tree is not in the list; expectTree compares it as text.
  void writeEveryFormat(const std::string& message, const std::string& file) {
    for (const char* format : {"xsd", "dtd", "json"}) writeAndValidate(message, format, file);
  }
};

TEST_P(MsgshowTest, DemoSchemaAsTreeInEveryFormatAndBackThroughXsd) {
  importDemo();
  RunResult tree = show({}, "PurchaseOrder");
  ASSERT_EQ(tree.status, 0) << tree.err;
  // The connection lines go to standard error and nothing follows them, which leaves standard
  // output holding the tree alone.
  EXPECT_EQ(tree.err, head());
  // Each level indents by two spaces, so partNum at eight spaces is at depth 4. AddressType_TYPE
  // is written out under shipTo and only referred to under billTo, and its five members count
  // once: the 20 member lines are the 20 members. Six of the 20 elements carry the (XML.attr)
  // prefix.
  EXPECT_EQ(tree.out,
            "Message PurchaseOrder_MSG of message set DEMO, type purchaseOrder_MSG_TYPE\n"
            "  (XML.attr)xmlns 0..1 simple(254)\n"
            "  (XML.attr)xmlns:po 0..1 simple(254)\n"
            "  purchaseOrder 0..1 PurchaseOrderType_TYPE\n"
            "    (XML.attr)orderDate 0..1 simple(254)\n"
            "    shipTo 0..1 AddressType_TYPE\n"
            "      (XML.attr)country 0..1 simple(254)\n"
            "      name 0..1 simple(254)\n"
            "      street 0..1 simple(254)\n"
            "      city 0..1 simple(254)\n"
            "      zip 0..1 simple(254)\n"
            "    billTo 0..1 (see AddressType_TYPE above)\n"
            "    comment 0..1 simple(254)\n"
            "    items 0..1 ItemsType_TYPE\n"
            "      item 0..1 ItemType_TYPE\n"
            "        (XML.attr)partNum 0..1 simple(254)\n"
            "        (XML.attr)currency 0..1 simple(254)\n"
            "        productName 0..1 simple(254)\n"
            "        quantity 0..1 simple(254)\n"
            "        USPrice 0..1 simple(254)\n"
            "        shipDate 0..1 simple(254)\n"
            "20 elements, 5 types, 20 members, 6 attribute elements, depth 4\n");
  // The stored name finds it too, and -f tree is the default.
  RunResult stored = show({"-ftree"}, "PurchaseOrder_MSG");
  EXPECT_EQ(stored.status, 0);
  EXPECT_EQ(stored.out, tree.out);
  writeEveryFormat("PurchaseOrder", "demo.out");
  roundTrip("xsdload", "xsd", "PurchaseOrder", demoSettings());
}

TEST_P(MsgshowTest, SharedAnonymousTypesAndAttributesBackThroughXsd) {
  const std::string settings = "ROOTELEMENT=order\nINSERTATTRS=Y\n";
  ASSERT_NO_FATAL_FAILURE(importData("xsdload", "shapes.xsd", settings));
  // The attribute id appears under order and under Party_TYPE but is one shared element. That is
  // why nine member lines give 9 members but only 8 elements, and why three attribute lines give 2
  // attribute elements.
  ASSERT_NO_FATAL_FAILURE(expectTree("order",
                                     "Message order_MSG of message set DEMO, type order_MSG_TYPE\n"
                                     "  order 0..1 order_ANON_TYPE\n"
                                     "    (XML.attr)id 0..1 simple(254)\n"
                                     "    buyer 0..1 Party_TYPE\n"
                                     "      (XML.attr)id 0..1 simple(254)\n"
                                     "      name 0..1 simple(254)\n"
                                     "    seller 0..1 (see Party_TYPE above)\n"
                                     "    line 0..1 line_ANON_TYPE\n"
                                     "      (XML.attr)no 0..1 simple(254)\n"
                                     "      sku 0..1 simple(254)\n"
                                     "8 elements, 4 types, 9 members, 2 attribute elements, depth 3\n"));
  writeEveryFormat("order", "shapes.out");
  roundTrip("xsdload", "xsd", "order", settings);
}

// Only the referenced global element is named with the prefix. The schema
// written back has a made-up target namespace, which the second import maps
// to the same prefix: that line is the one difference in the settings.
TEST_P(MsgshowTest, PrefixedNamesBackThroughXsdWithTheMadeUpNamespace) {
  // The text ends with the section heading just opened, so each import can append its own mapping
  // line. Anything added after the heading here would be read as part of that section.
  const std::string settings = "ROOTELEMENT=order\nINSERTATTRS=Y\nUSEPREFIXES=Y\n[NAMESPACEPREFIX]\n";
  ASSERT_NO_FATAL_FAILURE(importData("xsdload", "prefixed.xsd", settings + "urn:example:orders o\n"));
  // o:note is one element used by two types, so the six member lines stand for 5 elements. The
  // references carry the prefix while order, id and party stay plain.
  ASSERT_NO_FATAL_FAILURE(expectTree("order",
                                     "Message order_MSG of message set DEMO, type order_MSG_TYPE\n"
                                     "  (XML.attr)xmlns:o 0..1 simple(254)\n"
                                     "  order 0..1 order_ANON_TYPE\n"
                                     "    o:note 0..1 simple(254)\n"
                                     "    id 0..1 simple(254)\n"
                                     "    party 0..1 Party_TYPE\n"
                                     "      o:note 0..1 simple(254)\n"
                                     "5 elements, 3 types, 6 members, 1 attribute elements, depth 3\n"));
  writeAndValidate("order", "xsd", "prefixed.out");
  // Checked before the round trip because the second settings map exactly this namespace. If the
  // writer chose another name, the failure would show here and not only as different rows after
  // the second import.
  EXPECT_NE(readText(repo().dir() + "/prefixed.out").find("targetNamespace=\"urn:msgshow:o\""), std::string::npos);
  roundTrip("xsdload", "xsd", "order", settings + "urn:example:orders o\n", settings + "urn:msgshow:o o\n");
}

TEST_P(MsgshowTest, DtdWithEveryIndicatorAndRecursionBackThroughDtd) {
  const std::string settings = "ROOTELEMENT=doc\nRECURSIVE=Y\nINSERTATTRS=Y\n";
  ASSERT_NO_FATAL_FAILURE(importData("dtdload", "indicators.dtd", settings));
  // The content holds each of the four occurrences: head 1, note 0..1, sect 0..n and tail 1..n.
  // The inner sect is marked recursive because its type is still being written out above it,
  // unlike a finished type, which gets a "see above" line. title and sect each appear twice, so 11
  // members come from 9 elements.
  ASSERT_NO_FATAL_FAILURE(expectTree("doc",
                                     "Message doc_MSG of message set DEMO, type doc_MSG_TYPE\n"
                                     "  doc 1 doc_TYPE\n"
                                     "    (XML.attr)id 0..1 simple(254)\n"
                                     "    (XML.attr)lang 0..1 simple(254)\n"
                                     "    head 1 simple(254)\n"
                                     "    sect 0..n sect_TYPE\n"
                                     "      title 1 simple(254)\n"
                                     "      sect 0..n (recursive: sect_TYPE)\n"
                                     "    note 0..1 note_TYPE\n"
                                     "      (XML.attr)kind 0..1 simple(254)\n"
                                     "    tail 1..n tail_TYPE\n"
                                     "      title 0..n simple(254)\n"
                                     "9 elements, 5 types, 11 members, 3 attribute elements, depth 3\n"));
  writeEveryFormat("doc", "doc.out");
  roundTrip("dtdload", "dtd", "doc", settings);
}

TEST_P(MsgshowTest, CommandLineAndLookupStatuses) {
  const std::string usage =
      "\nmsgshow V1.00\n\nCommand usage is:\n\n"
      "  msgshow [-f tree|xsd|dtd|json] [-o FILE] MessageSetName MessageName KEL_Database_Name "
      "{DB_Userid {DB_Password {Schema_name}}}\n\n";
  const std::string banner = "TAVU Message show utility V1.0\n";
  // err is the whole of standard error, not a part of it, and note only labels a failing case.
  struct Case {
    const char* note;
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // None of these runs gets as far as connecting: the expected text has no "Connecting" line, so
  // DSN can be a made-up name. --help gives 0 only when the rest of the line is valid; followed by
  // -x it gives 1, as does "?". --version prints the banner without the usage.
  const Case cases[] = {
      {"no arguments", {}, 1, banner + usage},
      {"no data source", {"DEMO", "X"}, 1, banner + usage},
      {"asked for", {"?"}, 1, banner + usage},
      {"--help", {"--help", "DEMO", "X", "DSN"}, 0, banner + usage},
      {"--version", {"--version"}, 0, banner},
      {"unknown letter", {"-x", "DEMO", "X", "DSN"}, 1, banner + usage},
      {"unknown long switch", {"--fast", "DEMO", "X", "DSN"}, 1, banner + usage},
      {"unknown switch after --help", {"--help", "-x", "DEMO", "X", "DSN"}, 1, banner + usage},
      {"unknown format", {"-f", "xml", "DEMO", "X", "DSN"}, 1, banner + usage},
      {"-o without a file", {"DEMO", "X", "DSN", "-o"}, 1, banner + usage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    RunResult r = run("msgshow", c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.err);
    // Usage and banner go to standard error even when asked for, so a caller reading standard
    // output gets no help text in place of a document.
    EXPECT_EQ(r.out, "");
  }

  // The set is looked up before the message, and each step has its own status. DEMO is there
  // without any import, so the second run passes the set lookup and ends with 3 at the message,
  // not with 2.
  RunResult noSet = show({}, "X", "NOSUCH");
  EXPECT_EQ(noSet.status, 2);
  EXPECT_EQ(noSet.err, head() + "***** Message set NOSUCH not found in database " + repo().dsn() + "\n");
  RunResult noMessage = show({}, "X");
  EXPECT_EQ(noMessage.status, 3);
  EXPECT_EQ(noMessage.err, head() + "***** Message X not found in message set DEMO\n");
  EXPECT_EQ(noMessage.out, "");
}

TEST_P(MsgshowTest, OutputFileIsWrittenWholeOrNotAtAll) {
  importDemo();
  // The message cannot be written as a DTD into a missing folder: nothing is.
  RunResult missing = show({"-o", "nowhere/x.dtd", "-f", "dtd"}, "PurchaseOrder");
  EXPECT_EQ(missing.status, 6);
  EXPECT_EQ(missing.err, head() + "***** Unable to write output file nowhere/x.dtd\n");
  EXPECT_EQ(missing.out, "");

  // The old content shows whether a failed run touches the file. The lookup of NOSUCH must fail
  // before the output file is emptied, or "old" would be lost.
  repo().writeFile("keep.json", "old");
  RunResult bad = show({"-o", "keep.json", "-f", "json"}, "NOSUCH");
  EXPECT_EQ(bad.status, 3);
  EXPECT_EQ(readText(repo().dir() + "/keep.json"), "old");
  RunResult good = show({"-o", "keep.json", "-f", "json"}, "PurchaseOrder");
  EXPECT_EQ(good.status, 0);
  // With -o the confirmation follows the connection lines on standard error.
  EXPECT_EQ(good.err, head() + "Message PurchaseOrder_MSG written to keep.json\n");
  RunResult toStdout = show({"-f", "json"}, "PurchaseOrder");
  // The file must hold the same bytes as standard output gets, so the two ways of writing cannot
  // drift apart.
  EXPECT_EQ(readText(repo().dir() + "/keep.json"), toStdout.out);
}

TEST_P(MsgshowTest, DatabaseErrorHasItsStatus) {
  // The last argument names a schema that does not exist. The connection works and the lookup of
  // the message set is the first routine to fail, hence 4 and not the 2 of a set that is merely
  // absent.
  RunResult r = run("msgshow", {"DEMO", "X", repo().dsn(), repo().user(), repo().password(), "NOSCHEMA"});
  EXPECT_EQ(r.status, 4);
  // PostgreSQL reports it at the execution, the others at the prepare.
  EXPECT_NE(r.err.find(" in routine findMessageSet SQLSTATUS "), std::string::npos) << r.err;
  EXPECT_TRUE(hasLine(r.err, "***** Unable to read message X from database " + repo().dsn())) << r.err;
}

// Rows written by hand: a message whose type T holds a simple element a, a
// complex element b of type U and an attribute element k; U holds c of type
// T, which leads back.
class MsgshowHostileTest : public MsgshowTest {
 protected:
  // IDENTIFIER and NAME get the same text. A complex element passes the id of an M_TYPE row and
  // length 0; a simple one passes 50105, which the tree shows as simple, and the id of an M_LENGTH
  // row. The name goes into the SQL text as it is, so it must not contain an apostrophe.
  void element(int id, const std::string& name, int type, int length) {
    ASSERT_TRUE(exec("INSERT INTO " + p() + "M_ELEMENT (PROJECT, ID_VALUE, IDENTIFIER, NAME, TYPE_ID, MAX_LENGTH_ID) "
                     "VALUES (101, " + std::to_string(id) + ", '" + name + "', '" + name + "', " +
                     std::to_string(type) + ", " + std::to_string(length) + ")"));
  }
  void type(int id, const std::string& name) {
    ASSERT_TRUE(exec("INSERT INTO " + p() + "M_TYPE (PROJECT, ID_VALUE, IDENTIFIER, NAME) VALUES (101, " +
                     std::to_string(id) + ", '" + name + "', '" + name + "')"));
  }
  // The two indicators together give the occurrence in the tree: mandatory 1 and repeat 0, the
  // defaults, show as 1; 0 and 0 as 0..1; 1 and 1 as 1..n; 0 and 1 as 0..n.
  void member(int type, int child, int seq, int mandatory = 1, int repeat = 0) {
    ASSERT_TRUE(exec("INSERT INTO " + p() + "TYPE_MEMBER (PROJECT, TYPE_ID, CHILD_ID, SEQUENCE_NUM, MANDATORY_IND, "
                     "REPEAT_ITEM_IND) VALUES (101, " + std::to_string(type) + ", " + std::to_string(child) + ", " +
                     std::to_string(seq) + ", " + std::to_string(mandatory) + ", " + std::to_string(repeat) + ")"));
  }
  // ID_VALUE is fixed at 1, so the helper serves for one message per test unless the table is
  // cleared in between.
  void message(const std::string& name, int type) {
    ASSERT_TRUE(exec("INSERT INTO " + p() + "M_MESSAGE (PROJECT, ID_VALUE, IDENTIFIER, NAME, TYPE_ID) VALUES (101, "
                     "1, '" + name + "', '" + name + "', " + std::to_string(type) + ")"));
  }
  // The loop runs from type 11 through element 32 to type 12, and through element 33 back to type
  // 11. The caller chooses the name of element 31 to try names that some formats cannot carry. The
  // ids are fixed, so calling it again needs emptied tables.
  void cycle(const std::string& simpleName) {
    type(10, "M_MSG_TYPE");
    type(11, "T_TYPE");
    type(12, "U_TYPE");
    // 20 is the id of the length row and 12 its value, so the elements that name length 20 show as
    // simple(12).
    ASSERT_TRUE(exec("INSERT INTO " + p() + "M_LENGTH (PROJECT, ID_VALUE, MAX_LENGTH) VALUES (101, 20, 12)"));
    element(30, "top", 11, 0);
    element(31, simpleName, 50105, 20);
    element(32, "b", 12, 0);
    element(33, "c", 11, 0);
    element(34, "(XML.attr)k", 50105, 20);
    member(10, 30, 1);
    member(11, 31, 1, 0, 1);
    member(11, 32, 2, 1, 1);
    member(12, 33, 1, 0, 0);
    // Twice in one type: one attribute declaration only, or the XSD is invalid.
    member(11, 34, 3);
    member(11, 34, 4);
    message("M_MSG", 10);
  }
};

TEST_P(MsgshowHostileTest, TypeCycleEndsAndEveryDocumentIsWellFormed) {
  cycle("a");
  // The walk stops at c because T_TYPE is already open above it. k is printed twice and counts as
  // two of the 6 members, yet as one element and one attribute element. The message is asked for
  // as M and found as M_MSG.
  ASSERT_NO_FATAL_FAILURE(expectTree("M",
                                     "Message M_MSG of message set DEMO, type M_MSG_TYPE\n"
                                     "  top 1 T_TYPE\n"
                                     "    a 0..n simple(12)\n"
                                     "    b 1..n U_TYPE\n"
                                     "      c 0..1 (recursive: T_TYPE)\n"
                                     "    (XML.attr)k 1 simple(12)\n"
                                     "    (XML.attr)k 1 simple(12)\n"
                                     "5 elements, 3 types, 6 members, 1 attribute elements, depth 3\n"));
  writeEveryFormat("M", "cycle.out");
}

TEST_P(MsgshowHostileTest, NamesNoXmlNameCarriesAreRefusedInXmlAndEscapedInJson) {
  // The name mixes a double quote, XML markup characters and the two UTF-8 bytes of one non-ASCII
  // letter.
  cycle("a\"b&c<d>\xC3\xA9");
  RunResult tree = show({}, "M");
  EXPECT_EQ(tree.status, 0);
  EXPECT_TRUE(hasLine(tree.out, "    a\"b&c<d>\xC3\xA9 0..n simple(12)")) << tree.out;
  writeAndValidate("M", "json", "names.json");
  // Only the double quote gets a backslash; the markup characters and the UTF-8 bytes pass through
  // unchanged.
  EXPECT_NE(readText(repo().dir() + "/names.json").find("\"a\\\"b&c<d>\xC3\xA9\""), std::string::npos);
  RunResult xsd = show({"-f", "xsd"}, "M");
  EXPECT_EQ(xsd.status, 7);
  // Empty output shows that the name is refused before any of the document is written, so no half
  // document is left for a reader.
  EXPECT_EQ(xsd.out, "");
  EXPECT_TRUE(hasLine(xsd.err, "***** Element a\"b&c<d>\xC3\xA9 cannot be written in an XSD document: not an XML "
                               "name of ASCII characters"))
      << xsd.err;
  RunResult dtd = show({"-f", "dtd"}, "M");
  EXPECT_EQ(dtd.status, 7);
  EXPECT_EQ(dtd.out, "");
  EXPECT_TRUE(hasLine(dtd.err, "***** Name a\"b&c<d>\xC3\xA9 cannot be written in a DTD: not an XML name of ASCII "
                               "characters"))
      << dtd.err;
}

TEST_P(MsgshowHostileTest, RowsThatDoNotMakeAMessage) {
  struct Case {
    const char* note;
    const char* sql;  // applied to the cycle's rows
    std::string err;
  };
  // Each statement removes one row that another row still names by id. Member 2 is b, whose
  // SEQUENCE_NUM is 2. Length 20 is used by both a and k, and the one line expected names a, the
  // earlier member.
  const Case cases[] = {
      {"member names a missing element", "DELETE FROM %sM_ELEMENT WHERE ID_VALUE = 32",
       "***** Member 2 of type T_TYPE names element 32, which the message set does not hold"},
      {"complex element's type missing", "DELETE FROM %sM_TYPE WHERE ID_VALUE = 12",
       "***** Element b has type 12, which the message set does not hold"},
      {"simple element's length missing", "DELETE FROM %sM_LENGTH WHERE ID_VALUE = 20",
       "***** Element a has length 20, which the message set does not hold"},
      {"message type missing", "DELETE FROM %sM_TYPE WHERE ID_VALUE = 10",
       "***** Message M_MSG has type 10, which the message set does not hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    // The cycle uses the same ids in every case, so the previous rows have to go first. PROJECT is
    // not in the list, because DEMO itself must stay for the lookup to reach these rows.
    for (const char* table : {"M_ELEMENT", "M_TYPE", "M_LENGTH", "TYPE_MEMBER", "M_MESSAGE"}) {
      ASSERT_TRUE(exec("DELETE FROM " + p() + table));
    }
    cycle("a");
    std::string sql = c.sql;
    // Each statement has one %s, which takes the backend's table prefix. A statement without it
    // would make replace throw, since find then returns npos.
    sql.replace(sql.find("%s"), 2, p());
    ASSERT_TRUE(exec(sql));
    // Both formats must give the same status and text: the rows are found broken whatever document
    // was asked for.
    for (const char* format : {"tree", "xsd"}) {
      RunResult r = show({"-f", format}, "M");
      EXPECT_EQ(r.status, 5);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, head() + c.err + "\n");
    }
  }
}

// A TEST_P suite runs only for the parameters it is instantiated with, and a derived fixture does
// not inherit its base's instantiation, so each fixture needs its own line.
MR_E2E_ALL_BACKENDS(MsgshowTest);
MR_E2E_ALL_BACKENDS(MsgshowHostileTest);

class MsgshowSqliteTest : public SqliteTest {};

// A key no 16-bit value holds, written past the table's checks: narrowed,
// it would name DEMO's rows.
TEST_F(MsgshowSqliteTest, SetKeyOutside16BitsIsRefused) {
  ASSERT_TRUE(exec("PRAGMA ignore_check_constraints = ON"));
  // 65637 is 65536 + 101, so its low 16 bits are 101, the PROJECT value of DEMO's rows.
  ASSERT_TRUE(exec("INSERT INTO main.PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (65637, 1, 'WRAP')"));
  RunResult r = run("msgshow", {"WRAP", "X", repo().dsn(), repo().user(), repo().password(), "main"});
  EXPECT_EQ(r.status, 5);
  EXPECT_TRUE(hasLine(r.err, "***** Message set WRAP has key 65637, outside 16 bits: its rows are not read"))
      << r.err;
}

// 20,000 members are read with one query per table.
TEST_F(MsgshowSqliteTest, TwentyThousandMembersWellUnderASecond) {
  // These inserts give IDENTIFIER but no NAME, so finding BIG and printing e20000 both rest on
  // IDENTIFIER.
  ASSERT_TRUE(exec("INSERT INTO main.M_TYPE (PROJECT, ID_VALUE, IDENTIFIER) VALUES (101, 1, 'BIG_MSG_TYPE')"));
  ASSERT_TRUE(exec("INSERT INTO main.M_MESSAGE (PROJECT, ID_VALUE, IDENTIFIER, TYPE_ID) VALUES (101, 2, 'BIG_MSG', 1)"));
  // A common table expression counting from 1 to 20000, put in front of each INSERT. For i = 5 the
  // statements make length row 100005 with the value 5, element 200005 named e5, and member 5
  // joining it to type 1. The offsets keep the id ranges apart.
  const std::string numbers = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) ";
  ASSERT_TRUE(exec(numbers + "INSERT INTO main.M_LENGTH (PROJECT, ID_VALUE, MAX_LENGTH) SELECT 101, 100000 + i, i "
                             "FROM n"));
  ASSERT_TRUE(exec(numbers + "INSERT INTO main.M_ELEMENT (PROJECT, ID_VALUE, IDENTIFIER, TYPE_ID, MAX_LENGTH_ID) "
                             "SELECT 101, 200000 + i, 'e' || i, 50105, 100000 + i FROM n"));
  ASSERT_TRUE(exec(numbers + "INSERT INTO main.TYPE_MEMBER (PROJECT, TYPE_ID, CHILD_ID, SEQUENCE_NUM, "
                             "MANDATORY_IND, REPEAT_ITEM_IND) SELECT 101, 1, 200000 + i, i, 1, 0 FROM n"));
  for (const char* format : {"tree", "xsd", "dtd", "json"}) {
    SCOPED_TRACE(format);
    RunResult r = run("msgshow", {"-f", format, "DEMO", "BIG", repo().dsn(), repo().user(), repo().password()});
    ASSERT_EQ(r.status, 0) << r.err;
    // The limit applies to each format by itself, so one slow writer cannot hide behind the
    // others.
    EXPECT_LT(r.seconds, 1.0);
  }
  RunResult tree = run("msgshow", {"DEMO", "BIG", repo().dsn(), repo().user(), repo().password()});
  // The last member must be there with its own length, which shows that the list is complete and
  // that lengths are matched by id.
  EXPECT_TRUE(hasLine(tree.out, "  e20000 1 simple(20000)"));
  EXPECT_TRUE(hasLine(tree.out, "20000 elements, 1 types, 20000 members, 0 attribute elements, depth 1"));
}

// The published DTDs as the import test reads them, out as DTDs and back.
class MsgshowPublishedTest : public MsgshowTest {
 protected:
  // Imports the DTD, has it written and validated as a DTD, then leaves the import back and the
  // comparison of rows to roundTrip. The same settings serve both imports, or the rows could
  // differ for reasons unrelated to msgshow.
  void publishedRoundTrip(const std::string& path, const std::string& root) {
    const std::string settings = "ROOTELEMENT=" + root + "\nREADPUBLIC=Y\nRECURSIVE=Y\nINSERTATTRS=Y\n";
    RunResult first = importInto("dtdload", "DEMO", settings, path);
    // On failure only the last 4000 characters are shown: of 10000, those from 6000 on. Shorter
    // output is shown whole.
    ASSERT_EQ(first.status, 0) << first.out.substr(first.out.size() > 4000 ? first.out.size() - 4000 : 0);
    writeAndValidate(root, "dtd", "published.dtd");
    roundTrip("dtdload", "dtd", root, settings);
  }
};

// The folder comes from a build-time macro that must be a string literal, since it is joined to
// the file name by literal concatenation. Without it the test is reported as skipped, not passed.
TEST_P(MsgshowPublishedTest, Docbook45BackThroughDtd) {
#ifndef MR_DOCBOOK_DIR
  GTEST_SKIP() << "docbook-xml is not installed";
#else
  publishedRoundTrip(MR_DOCBOOK_DIR "/docbookx.dtd", "book");
#endif
}

TEST_P(MsgshowPublishedTest, Xhtml11BackThroughDtd) {
#ifndef MR_XHTML11_DIR
  GTEST_SKIP() << "w3c-sgml-lib is not installed";
#else
  publishedRoundTrip(MR_XHTML11_DIR "/xhtml11.dtd", "html");
#endif
}

// The published DTDs run on SQLite only, unlike the two fixtures above.
INSTANTIATE_TEST_SUITE_P(Sqlite, MsgshowPublishedTest, ::testing::Values(Backend::Sqlite), BackendParamName());

}  // namespace
}  // namespace e2e
