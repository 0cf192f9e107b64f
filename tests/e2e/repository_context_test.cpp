// The repository layer seen through a real import: the message set context,
// names stored with trailing blanks, the end of the transaction and the
// password, on both databases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace e2e {
namespace {

// Gives the root a type row r_TYPE whose only member is the simple element note; the queries below
// look for these names.
constexpr const char* kDtd = "<!ELEMENT r (note)>\n<!ELEMENT note (#PCDATA)>\n";

class RepositoryContextTest : public E2eTest {
 protected:
  // Writes both input files anew on every call. The args follow the parameters file name on the
  // command line; extra must consist of whole lines ending in a newline, since it is placed
  // directly before [FILELIST].
  RunResult import(const std::vector<std::string>& args = {}, const std::string& extra = "") {
    repo().writeFile("main.dtd", kDtd);
    repo().writeParams("run.parms", "ROOTELEMENT=r\n" + extra + "[FILELIST]\nmain.dtd\n");
    std::vector<std::string> all{"run.parms"};
    all.insert(all.end(), args.begin(), args.end());
    return run("dtdload", all);
  }
  std::string p() { return repo().prefix(); }
};

// Both cases end with 102 but stop at different fetches of getKELInfo: an unknown set at
// SQLFetch2, an empty REPOSITORY table at SQLFetch. Code 100 is ODBC's SQL_NO_DATA, and the
// SQLSTATE expected with it is looked up per backend.
TEST_P(RepositoryContextTest, UnreadableContextEndsWith102) {
  struct Case {
    const char* note;
    std::string setup;
    std::string extra;
    std::vector<std::string> lines;
  };
  // In this order: the second case leaves the repository unreadable.
  const Case cases[] = {
      {"unknown message set", "", "MESSAGESET=NOSUCH\n",
       {"*****Database error 100 during SQLFetch2 in routine getKELInfo SQLSTATE " + std::string(noDataState(backend())),
        "*****Error - Could not locate message set NOSUCH - rc=100",
        "Please make sure the message set has been defined"}},
      {"no REPOSITORY row", "DELETE FROM " + p() + "REPOSITORY", "",
       {"*****Database error 100 during SQLFetch in routine getKELInfo SQLSTATE " + std::string(noDataState(backend())),
        "No data available for fetch - rc=100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.note);
    if (!c.setup.empty()) {
      ASSERT_TRUE(exec(c.setup));
    }
    RunResult r = import({}, c.extra);
    EXPECT_EQ(r.status, 102) << r.out;
    for (const std::string& line : c.lines) EXPECT_TRUE(hasLine(r.out, line)) << line << "\n" << r.out;
    EXPECT_TRUE(hasLine(r.out, "Errors accessing KEL database - RC = 0"));
  }
  // Counted once after both runs, so an element left behind by either would show here.
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + p() + "M_ELEMENT"), (Rows{{"0"}}));
}

// The attribute counters start one above the highest id stored for the set: 41 gives 42 and 17
// gives 18. The first import uses -r so that the second still finds NEXT_ID at 1000 and no message
// r_MSG.
TEST_P(RepositoryContextTest, CountersContinueAfterTheSetsRows) {
  // No member attributes yet: MAX is NULL and the counter starts at 1.
  RunResult first = import({"-v", "-r"});
  ASSERT_EQ(first.status, 0) << first.out;
  EXPECT_TRUE(hasLine(first.out,
                      "KEL info gathered for MessageSet DEMO id 101 NextElementID 1000 nextAttrId 2 nextMbrAttr 1"))
      << first.out;

  ASSERT_TRUE(exec("INSERT INTO " + p() + "M_ATTRIBUTE (PROJECT, ATTR_ID) VALUES (101, 41)"));
  ASSERT_TRUE(exec("INSERT INTO " + p() + "M_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID) VALUES (101, 17)"));
  // A row of another project must not count: if it did, nextMbrAttr would be 100 instead of 18.
  ASSERT_TRUE(exec("INSERT INTO " + p() + "M_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID) VALUES (7, 99)"));
  RunResult r = import({"-v"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "KEL info gathered for MessageSet DEMO id 101 NextElementID 1000 nextAttrId 42 "
                             "nextMbrAttr 18"))
      << r.out;
  EXPECT_EQ(query("SELECT MIN(ATTR_ID) FROM " + p() + "M_ATTRIBUTE WHERE PROJECT = 101 AND ATTR_ID > 41"),
            (Rows{{"42"}}));
  EXPECT_EQ(query("SELECT ATTR_ID FROM " + p() + "M_MEMBER_ATTRIBUTE WHERE PROJECT = 101 ORDER BY 1"),
            (Rows{{"17"}, {"18"}}));
  // NEXT_ID must end up above every element id written, or a later import would hand out an id
  // already in use. The values are compared as numbers, because as text "999" would sort after
  // "1000".
  const Rows next = query("SELECT NEXT_ID FROM " + p() + "PROJECT");
  const Rows maxId = query("SELECT MAX(ID_VALUE) FROM " + p() + "M_ELEMENT");
  ASSERT_EQ(next.size(), 1u);
  ASSERT_EQ(maxId.size(), 1u);
  EXPECT_GT(std::stoi(next[0][0]), std::stoi(maxId[0][0]));
}

TEST_P(RepositoryContextTest, NamesStoredWithTrailingBlanksAreFound) {
  ASSERT_TRUE(exec("UPDATE " + p() + "PROJECT SET NAME = 'DEMO    '"));
  // Id 900 lies below the 1000 at which new ids start, so finding 900 as a member later proves
  // that this row was reused.
  ASSERT_TRUE(exec("INSERT INTO " + p() + "M_ELEMENT (PROJECT, ID_VALUE, TYPE_ID, MAX_LENGTH_ID, NAME) "
                   "VALUES (101, 900, 50105, 899, 'note    ')"));
  RunResult r = import({"-v"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_TRUE(hasLine(r.out, "1 elements reused from existing entries in MessageSet")) << r.out;
  // RTRIM matches the padded row as well as a newly written "note", so a failed lookup would give
  // 2 here.
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + p() + "M_ELEMENT WHERE RTRIM(NAME) = 'note'"), (Rows{{"1"}}));
  EXPECT_EQ(query("SELECT T.CHILD_ID FROM " + p() + "TYPE_MEMBER T JOIN " + p() +
                  "M_TYPE Y ON Y.ID_VALUE = T.TYPE_ID WHERE RTRIM(Y.NAME) = 'r_TYPE'"),
            (Rows{{"900"}}));

  // The padded message name must still be recognised as r_MSG, which makes the second import end
  // with -10 instead of adding the message twice.
  ASSERT_TRUE(exec("UPDATE " + p() + "M_MESSAGE SET NAME = 'r_MSG   '"));
  RunResult again = import();
  EXPECT_EQ(again.status, -10) << again.out;
  EXPECT_TRUE(hasLine(again.out, "***** Error - Message r_MSG already exists in Message Set DEMO"));
}

TEST_P(RepositoryContextTest, PasswordNeverPrintedWithTraceAndVerbose) {
  // User and password are passed as arguments after the parameters file, with trace and verbose
  // output both on, and the whole output is then searched for the password.
  RunResult r = import({repo().user(), repo().password(), "-t", "-v"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find(repo().password()), std::string::npos);
  EXPECT_TRUE(hasLine(r.out, "Connecting to database " + repo().dsn() + " using " + repo().user() + " pw ********"));
  EXPECT_TRUE(hasLine(r.out, "==> getKELInfo database name " + repo().dsn() + " user " + repo().user() +
                                 " password ********"));
}

MR_E2E_BOTH_BACKENDS(RepositoryContextTest);

TEST_F(SqliteTest, UnknownDataSourceGivesTheDriverManagerStateAndTheConnectCode) {
  repo().writeFile("main.dtd", kDtd);
  // Uses writeFile instead of writeParams so that the test sets KEL_DB itself. IM002 is the ODBC
  // driver manager's state for a data source name it cannot find.
  repo().writeFile("run.parms", "KEL_DB=no_such_dsn\nROOTELEMENT=r\n[FILELIST]\nmain.dtd\n");
  RunResult r = run("dtdload", {"run.parms"});
  EXPECT_EQ(r.status, -1) << r.out;
  EXPECT_TRUE(hasLine(r.out, "*****Database error -1 during SQLConnect in routine connectToKEL SQLSTATE IM002"))
      << r.out;
  EXPECT_TRUE(hasLine(r.out, "Database connection to no_such_dsn failed"));
}

TEST_F(PostgresTest, FailedCommitIsReportedAndTheRunStillEnds) {
  // A check that the server makes only at commit.
  const std::string s = repo().schema();
  ASSERT_TRUE(exec("CREATE FUNCTION " + s +
                   ".refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
  // INITIALLY DEFERRED lets the insert into M_MESSAGE succeed and runs refuse() only at commit, so
  // the error surfaces in SQLEndTran. P0001 is PostgreSQL's state for a plain RAISE EXCEPTION.
  ASSERT_TRUE(exec("CREATE CONSTRAINT TRIGGER refuse_message AFTER INSERT ON " + s +
                   ".M_MESSAGE DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION " + s + ".refuse()"));
  repo().writeFile("main.dtd", kDtd);
  repo().writeParams("run.parms", "ROOTELEMENT=r\n[FILELIST]\nmain.dtd\n");
  RunResult r = run("dtdload", {"run.parms"});
  EXPECT_EQ(r.status, 120) << r.out;
  EXPECT_TRUE(hasLine(r.out, "*****Database error -1 during SQLEndTran(Commit) in routine main SQLSTATE P0001"))
      << r.out;
  // The connection is still closed cleanly and the summary printed.
  EXPECT_EQ(r.out.find("during SQLDisconnect"), std::string::npos);
  // The summary still counts the message as added, although the failed commit keeps nothing, as
  // the empty M_ELEMENT shows.
  EXPECT_TRUE(hasLine(r.out, "1 messages added to KEL database " + repo().dsn()));
  EXPECT_EQ(query("SELECT COUNT(*) FROM " + repo().prefix() + "M_ELEMENT"), (Rows{{"0"}}));
}

}  // namespace
}  // namespace e2e
