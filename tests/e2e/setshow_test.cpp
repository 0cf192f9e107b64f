// setshow end to end: every message set by key with its messages by
// identifier, two statements active on one connection, and the statuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Seeds a repository through SQL, runs setshow as a separate program and compares its exit status
// and printed text with strings built here. Whole outputs are compared where possible, so a stray
// or missing line fails as well as a wrong one. The expected listings count on a set DEMO with key
// 101 and NEXT_ID 1000 that the tests themselves never insert. ImportThenToolsTest reuses the
// helpers to chain an importer, setshow and setpurge on one repository, and SchemaToolsTest
// repeats listing and purging in a second schema.
class SetshowTest : public E2eTest {
 protected:
  std::string prefix() { return repo().prefix(); }

  // The name goes between single quotes as it is, so it must not contain one. The helper returns
  // void because ASSERT_TRUE needs that; a failure leaves this helper only, not the calling test.
  void addSet(int key, int nextId, const std::string& name) {
    ASSERT_TRUE(exec("INSERT INTO " + prefix() + "PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (" +
                     std::to_string(key) + ", " + std::to_string(nextId) + ", '" + name + "')"));
  }
  void addMessage(int key, int id, const std::string& identifier) {
    ASSERT_TRUE(exec("INSERT INTO " + prefix() + "M_MESSAGE (PROJECT, ID_VALUE, IDENTIFIER) VALUES (" +
                     std::to_string(key) + ", " + std::to_string(id) + ", '" + identifier + "')"));
  }

  // Lines printed before any listing when a user and password are given. The password shows as
  // eight asterisks, never as its text.
  std::string head() {
    return "TAVU Message Set list utility V1.1\n"
           "Connecting to database " + repo().dsn() + " using " + repo().user() + " pw ********\n"
           "Connected to database " + repo().dsn() + "\n";
  }
  // Pads with zeros on the left: "42" gets four and becomes "000042", while seven digits or more
  // come back unchanged. The size test comes first because 6 - size() is unsigned and would wrap
  // to a huge count for longer numbers.
  static std::string sixDigits(const std::string& number) {
    return std::string(number.size() < 6 ? 6 - number.size() : 0, '0') + number;
  }
  static constexpr const char* kHeader = "\nId   NxtElem Name\n   Msg ID Message Name\n\n";
};

TEST_P(SetshowTest, ListsSetsByKeyEachWithItsMessagesByIdentifier) {
  // Rows go in out of order on purpose: 1234 before 7, and message 10 before 3. Expecting 3 first
  // also rules out sorting by name (TEN_MSG precedes THREE_MSG) and sorting the numbers as text
  // ("10" precedes "3").
  addSet(1234, 5, "BIG");
  addSet(7, 42, "SEVEN  ");  // stored blank-padded, shown as stored
  addMessage(1234, 10, "TEN_MSG");
  addMessage(1234, 3, "THREE_MSG");
  addMessage(7, 1, "ONE_MSG");
  addMessage(555, 2, "ORPHAN_MSG");  // no set 555: never listed

  const std::string expected = head() + kHeader +
                               "00007 000042 SEVEN  \n"
                               "   000001 ONE_MSG\n"
                               "00101 001000 DEMO\n"  // a set without messages
                               "01234 000005 BIG\n"
                               "   000003 THREE_MSG\n"
                               "   000010 TEN_MSG\n";
  // The schema name with or without its point.
  for (const std::string& schema : {repo().schema(), prefix()}) {
    SCOPED_TRACE(schema);
    RunResult res = run("setshow", {repo().dsn(), repo().user(), repo().password(), schema});
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, expected);
  }
}

TEST_P(SetshowTest, EmptyProjectTableIsStillAListing) {
  // Removes DEMO too, so the very first fetch finds no row.
  ASSERT_TRUE(exec("DELETE FROM " + prefix() + "PROJECT"));
  RunResult res = run("setshow", repo().toolArgs());
  EXPECT_EQ(res.status, 0);
  const std::string out = res.out;
  // rfind with position 0 is a starts-with test. It has to be an ASSERT, since the substr below
  // throws when the output is shorter than the head and heading.
  ASSERT_EQ(out.rfind(head() + kHeader, 0), 0u) << out;
  // The fetch's SQL_NO_DATA is reported; the driver gives no SQLSTATE for it
  // (MariaDB's gives "00000").
  const std::string noState = backend() == Backend::Mariadb ? "" : "***** Unable to retrieve SQLSTATE\n";
  // Only what follows the heading is compared. The line speaks of an error 100, yet the status
  // stays 0, because running out of rows is the normal end.
  EXPECT_EQ(out.substr(head().size() + std::string(kHeader).size()),
            noState + "*****Database error 100 during SQLFetch in routine main SQLSTATUS " + noDataState(backend()) +
                "\n");
}

TEST_P(SetshowTest, UsageAndRefusedArgumentsDoNotConnect) {
  const std::string usage =
      "\nsetshow V1.00\n\nCommand usage is:\n\n"
      "  setshow KEL_Database_Name {DB_Userid {DB_Password {Schema_name}}}\n\n";
  const auto& r = repo();
  struct Case {
    const char* note;
    std::vector<std::string> args;
    std::string message;
  };
  // Two kinds of refusal: a missing data source or "/?" prints the usage, even when "/?" is
  // followed by a full set of connection arguments, while a bad value gets one line naming the
  // argument. The 600 characters exceed the limit of 511.
  const Case cases[] = {
      {"no data source", {}, usage},
      {"asked for", {"/?", r.dsn(), r.user(), r.password()}, usage},
      {"statement text as schema", {r.dsn(), r.user(), r.password(), "PROJECT;--"},
       "***** Schema_name PROJECT;-- is not a plain SQL identifier\n"},
      {"argument too long", {std::string(600, 'd'), r.user(), r.password()},
       "***** KEL_Database_Name is longer than 511 characters\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    RunResult res = run("setshow", c.args);
    EXPECT_EQ(res.status, 1);
    // Equality with the banner plus the message also shows that no "Connecting to database" line
    // was printed.
    EXPECT_EQ(res.out, "TAVU Message Set list utility V1.1\n" + c.message);
  }
}

// As setcreate and the importers: a missing user or password is tried with
// the data source, not refused with the usage text.
TEST_P(SetshowTest, MissingUserAndPasswordAreTriedNotRefused) {
  // The first element spells out its type so that the outer braces have one to deduce; two bare
  // inner lists would not compile.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{repo().dsn()}, {repo().dsn(), repo().user()}}) {
    SCOPED_TRACE(args.size());
    RunResult res = run("setshow", args);
    EXPECT_EQ(res.out.find("Command usage is:"), std::string::npos) << res.out;
    // No empty name where the user would stand.
    const std::string connecting = args.size() == 1 ? "Connecting to database " + repo().dsn() + " with no user"
                                                    : "Connecting to database " + repo().dsn() + " using " +
                                                          repo().user() + " pw ********";
    EXPECT_TRUE(hasLine(res.out, connecting)) << res.out;
    // SQLite lists the set without credentials. On a server the outcome depends on how it
    // authenticates, so only the usage status 1 is ruled out there.
    if (backend() == Backend::Sqlite) {
      EXPECT_EQ(res.status, 0) << res.out;
      EXPECT_TRUE(hasLine(res.out, "00101 001000 DEMO")) << res.out;
    } else {
      EXPECT_NE(res.status, 1) << res.out;
      EXPECT_NE(res.out.find("onnect"), std::string::npos) << res.out;
    }
  }
}

TEST_P(SetshowTest, UnreadableProjectTableEndsWithStatus2) {
  RunResult res = run("setshow", {repo().dsn(), repo().user(), repo().password(), "no_such_schema"});
  EXPECT_EQ(res.status, 2);
  EXPECT_TRUE(hasLine(res.out, "Unable to access PROJECT table in database " + repo().dsn())) << res.out;
  // NxtElem stands in the column heading, so its absence shows that the table failed before any
  // heading was printed.
  EXPECT_EQ(res.out.find("NxtElem"), std::string::npos);
}

TEST_P(SetshowTest, DatabaseErrorStopsTheListingWithStatus2) {
  // Key 7 sorts before DEMO's 101, so this set is listed first and its message query is the first
  // to fail.
  addSet(7, 42, "SEVEN");
  ASSERT_TRUE(exec("DROP TABLE " + prefix() + "M_MESSAGE"));
  RunResult res = run("setshow", repo().toolArgs());
  EXPECT_EQ(res.status, 2);
  std::vector<std::string> out = lines(res.out);
  ASSERT_GE(out.size(), 8u) << res.out;
  // Index 7 is the first set row: three lines from head(), then four from kHeader, counting its
  // leading and trailing empty lines.
  EXPECT_EQ(out[7], "00007 000042 SEVEN");
  // The first failing call on the message statement ends both loops.
  const std::string state = backend() == Backend::Postgres  ? "42P01"
                            : backend() == Backend::Mariadb ? "42S02"
                                                            : "HY000";
  // Drivers may notice the missing table at either prepare or execute, so both names are accepted;
  // the SQLSTATE is fixed for each backend.
  EXPECT_TRUE(matches(out[8], "\\*\\*\\*\\*\\*Database error -1 during SQL(Prepare|Execute) in routine "
                              "getAllMessages SQLSTATUS " + state))
      << res.out;
  // DEMO would have come next, so its absence shows that the loop over sets stopped as well.
  EXPECT_EQ(res.out.find("00101"), std::string::npos) << res.out;
}

// What an importer writes, the tools see and remove: the new message is
// listed under its set, and purging the set leaves none of its rows.
class ImportThenToolsTest : public SetshowTest {
 protected:
  void importListAndPurge(const std::string& program, const std::string& file, const std::string& text) {
    // A bystander set that must come through both the import and the purge unchanged.
    addSet(150, 1, "OTHER");
    addMessage(150, 1, "KEPT_MSG");
    repo().writeFile(file, text);
    repo().writeParams("run.params", "ROOTELEMENT=note\nMESSAGENAME=Note\n[FILELIST]\n" + file + "\n");
    RunResult res = run(program, {"run.params"});
    ASSERT_EQ(res.status, 0) << res.out;
    // The numbers are read back rather than fixed, so the check holds whatever identifiers the
    // importer handed out. The size checks below guard the [0][0] accesses.
    const Rows nextId = query("SELECT NEXT_ID FROM " + prefix() + "PROJECT WHERE PROJECT_KEY = 101");
    const Rows messageId = query("SELECT ID_VALUE FROM " + prefix() + "M_MESSAGE WHERE PROJECT = 101");
    ASSERT_EQ(nextId.size(), 1u);
    ASSERT_EQ(messageId.size(), 1u);

    res = run("setshow", repo().toolArgs());
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.out, head() + kHeader + "00101 " + sixDigits(nextId[0][0]) + " DEMO\n   " +
                           sixDigits(messageId[0][0]) + " Note_MSG\n00150 000001 OTHER\n   000001 KEPT_MSG\n");

    std::vector<std::string> purgeArgs = repo().toolArgs();
    // setpurge takes the set first, ahead of the connection arguments that setshow takes alone.
    purgeArgs.insert(purgeArgs.begin(), "DEMO");
    res = run("setpurge", purgeArgs);
    EXPECT_EQ(res.status, 0) << res.out;
    const char* tables[] = {"M_MESSAGE", "M_ELEMENT", "M_TYPE", "M_LENGTH", "TYPE_MEMBER", "M_ATTRIBUTE",
                            "M_MEMBER_ATTRIBUTE"};
    for (const char* t : tables) {
      EXPECT_EQ(query("SELECT COUNT(*) FROM " + prefix() + t + " WHERE PROJECT = 101"), (Rows{{"0"}})) << t;
    }
    // PROJECT is keyed by PROJECT_KEY and so is not in the loop above; this listing without DEMO
    // shows that its row went too.
    res = run("setshow", repo().toolArgs());
    EXPECT_EQ(res.out, head() + kHeader + "00150 000001 OTHER\n   000001 KEPT_MSG\n");
  }
};

TEST_P(ImportThenToolsTest, SchemaImport) {
  importListAndPurge("xsdload", "note.xsd",
                     "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
                     "  <xs:element name=\"note\"><xs:complexType><xs:sequence>\n"
                     "    <xs:element name=\"to\" type=\"xs:string\"/>\n"
                     "    <xs:element name=\"body\" type=\"xs:string\"/>\n"
                     "  </xs:sequence></xs:complexType></xs:element>\n"
                     "</xs:schema>\n");
}

// Same note, to and body structure as the schema import, plus an optional attribute on the root.
TEST_P(ImportThenToolsTest, DtdImport) {
  importListAndPurge("dtdload", "note.dtd",
                     "<!ELEMENT note (to, body)>\n<!ELEMENT to (#PCDATA)>\n<!ELEMENT body (#PCDATA)>\n"
                     "<!ATTLIST note lang CDATA #IMPLIED>\n");
}

// TEST_P bodies run only for fixtures that are instantiated, and a derived fixture does not
// inherit its base's tests, so each needs its own line.
MR_E2E_BOTH_BACKENDS(SetshowTest);
MR_E2E_BOTH_BACKENDS(ImportThenToolsTest);

// Statements carry the schema name: a second schema (a database on
// MariaDB) with tables of the same names is listed and purged on its own.
class SchemaToolsTest : public E2eTest {};

TEST_P(SchemaToolsTest, ToolsWorkInTheSchemaTheyAreGiven) {
  const std::string other = repo().schema() + "_b";
  ASSERT_TRUE(exec("CREATE SCHEMA " + other));
  // Drops the second schema on every way out, including an early return from a failed ASSERT.
  // PostgreSQL refuses to drop a schema that still holds tables unless told CASCADE.
  struct DropOther {
    Repository& r;
    std::string s;
    ~DropOther() { r.exec("DROP SCHEMA " + s + (r.backend() == Backend::Postgres ? " CASCADE" : "")); }
  } dropOther{repo(), other};
  const char* tables[] = {"PROJECT",       "M_MESSAGE",     "M_ELEMENT",          "M_TYPE",
                          "M_LENGTH",      "TYPE_MEMBER",   "M_ATTRIBUTE",        "M_MEMBER_ATTRIBUTE",
                          "M_CATEGORY",    "M_CONTEXT_TAG", "M_VALID_VALUE",      "M_CONST_DEF",
                          "M_TRANSACTION", "VALID_VALUE_MEMBER", "CATEGORY_MEMBER", "MSG_CONTEXTTAG_MBR",
                          "TRANSACTION_MEMBER", "PROJECT_DEP_MEMBER", "USER_MEMBER", "REG_PLUGIN_MEMBER"};
  for (const char* t : tables) {
    // LIKE copies the column definitions but no rows, so the new tables start empty.
    ASSERT_TRUE(exec(std::string("CREATE TABLE ") + other + "." + t + " (LIKE " + repo().prefix() + t + ")"));
  }
  // Key 101 is DEMO's key as well, so only the schema name tells the two sets apart.
  ASSERT_TRUE(exec("INSERT INTO " + other + ".PROJECT (PROJECT_KEY, NEXT_ID, NAME) VALUES (101, 7, 'DEMO_B')"));
  ASSERT_TRUE(exec("INSERT INTO " + other + ".M_MESSAGE (PROJECT, ID_VALUE, IDENTIFIER) VALUES (101, 6, 'B_MSG')"));

  const std::vector<std::string> onOther = {repo().dsn(), repo().user(), repo().password(), other};
  RunResult res = run("setshow", onOther);
  EXPECT_EQ(res.status, 0);
  EXPECT_TRUE(hasLine(res.out, "00101 000007 DEMO_B")) << res.out;
  EXPECT_TRUE(hasLine(res.out, "   000006 B_MSG")) << res.out;
  EXPECT_FALSE(hasLine(res.out, "00101 001000 DEMO")) << res.out;

  std::vector<std::string> purgeArgs = onOther;
  // Purges by key here, where importListAndPurge goes by name.
  purgeArgs.insert(purgeArgs.begin(), "101");
  res = run("setpurge", purgeArgs);
  EXPECT_EQ(res.status, 0);
  EXPECT_TRUE(hasLine(res.out, "Message set DEMO_B found in PROJECT table Project key 101 nextElementId 7"))
      << res.out;
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + other + ".PROJECT"), (Rows{{"0"}}));
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + other + ".M_MESSAGE"), (Rows{{"0"}}));
  // The test's own schema keeps its set.
  EXPECT_EQ(query("SELECT NAME FROM " + repo().prefix() + "PROJECT"), (Rows{{"DEMO"}}));
  // This row would be gone if the purge of 101 had reached the test's own schema.
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + repo().prefix() + "M_ATTRIBUTE"), (Rows{{"1"}}));
}

// SQLite has no CREATE SCHEMA, which this test depends on.
MR_E2E_SERVER_BACKENDS(SchemaToolsTest);

}  // namespace
}  // namespace e2e
