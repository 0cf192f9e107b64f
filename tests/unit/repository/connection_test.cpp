// Opening the connection, judging return codes, ending the transaction and
// closing, against the SQLite driver and through the two scripted calls.
#include <gtest/gtest.h>

#include <string>

#include "test_repository.h"
#include "captured_console.h"
#include "xsd_rules.h"
#include "dtd_rules.h"

namespace {

using repotest::kSqlitePassword;
using repotest::RepositoryTest;

using ConnectionTest = repotest::BackendTest;
using SqliteConnectionTest = RepositoryTest;

// The whole output is compared, so a single character of the real password in place of the
// asterisks would fail the test on either backend.
TEST_P(ConnectionTest, ConnectsWithTheMaskedPassword) {
  EXPECT_EQ(repo::connectToKEL(ctx, dsn(), rs.parms.dbUser.c_str(), password().c_str()), 0);
  EXPECT_EQ(out(), "Connecting to database " + std::string(dsn()) + " using " + rs.parms.dbUser +
                       " pw ********\n"
                       "Connection successful " + dsn() + "\n");
  EXPECT_EQ(rs.errSw, 0);
  // SQL_AUTOCOMMIT_OFF is 0, so starting at 1 keeps a failed attribute read from passing as "off".
  // The rollback tests depend on this setting: with autocommit on, each insert would be permanent
  // at once.
  SQLUINTEGER autocommit = 1;
  SQLGetConnectAttr(ctx.connection.dbc.get(), SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr);
  EXPECT_EQ(autocommit, SQL_AUTOCOMMIT_OFF);
}

// The driver manager refuses the name before any driver is loaded, hence state IM002. The last
// ***** line is the importer's own hint for that state, and the raw return code -1 comes back to
// the caller.
TEST_F(SqliteConnectionTest, UnknownDataSourceGivesTheDriverManagerState) {
  EXPECT_EQ(repo::connectToKEL(ctx, "no_such_dsn", "tester", kSqlitePassword), -1);
  EXPECT_EQ(out(),
            "Connecting to database no_such_dsn using tester pw ********\n"
            "*****Database error -1 during SQLConnect in routine connectToKEL SQLSTATE IM002\n"
            "***** [unixODBC][Driver Manager]Data source name not found and no default driver specified\n"
            "***** Data source no_such_dsn was not found in the file ODBCINI names nor in the system's odbc.ini\n"
            "Database connection to no_such_dsn failed\n");
  EXPECT_EQ(rs.errSw, 1);
}

// Has the signature of SQLConnect so it can be put in the context's call table. It really connects
// and changes only SQL_SUCCESS into SQL_SUCCESS_WITH_INFO; a true failure keeps its own code.
SQLRETURN connectWithInfo(SQLHDBC dbc, SQLCHAR* dsn, SQLSMALLINT dsnLen, SQLCHAR* user, SQLSMALLINT userLen,
                          SQLCHAR* pw, SQLSMALLINT pwLen) {
  const SQLRETURN rc = SQLConnect(dbc, dsn, dsnLen, user, userLen, pw, pwLen);
  return rc == SQL_SUCCESS ? SQL_SUCCESS_WITH_INFO : rc;
}

// Takes the place of the diagnostic field call and writes none of its outputs, so the caller has
// no SQLSTATE to print.
SQLRETURN diagFails(SQLSMALLINT, SQLHANDLE, SQLSMALLINT, SQLSMALLINT, SQLPOINTER, SQLSMALLINT, SQLSMALLINT*) {
  return SQL_ERROR;
}

// The result 1 is SQL_SUCCESS_WITH_INFO passed through: connectToKEL accepts nothing but
// SQL_SUCCESS. The text after SQLSTATE is left open, because the real connect succeeded and what
// diagnostics it leaves depends on the driver.
TEST_P(ConnectionTest, ConnectWithInfoIsAFailure) {
  ctx.connection.api.connect = &connectWithInfo;
  EXPECT_EQ(repo::connectToKEL(ctx, dsn(), rs.parms.dbUser.c_str(), password().c_str()), 1);
  EXPECT_NE(out().find("*****Database error 1 during SQLConnect in routine connectToKEL SQLSTATE"),
            std::string::npos);
  EXPECT_NE(out().find("\nDatabase connection to " + std::string(dsn()) + " failed\n"), std::string::npos);
  EXPECT_EQ(rs.errSw, 1);
  // The connection that did open is closed by the context, silently.
  mark();
  ctx.release();
  EXPECT_EQ(out(), "");
}

// Only the field call is replaced. The -1 after diagrc is the SQL_ERROR from diagFails, and the
// error line still ends in "SQLSTATE " with nothing behind the blank.
TEST_F(SqliteConnectionTest, UnreadableStateStillPrintsTheErrorLine) {
  ctx.connection.api.getDiagField = &diagFails;
  EXPECT_EQ(repo::connectToKEL(ctx, "no_such_dsn", "u", "p"), -1);
  EXPECT_EQ(out(),
            "Connecting to database no_such_dsn using u pw ********\n"
            "***** Unable to retrieve SQLSTATE diagrc -1 for SQLConnect in routine connectToKEL\n"
            "*****Database error -1 during SQLConnect in routine connectToKEL SQLSTATE \n"
            // The messages are read on their own; without the SQLSTATE there is no hint.
            "***** [unixODBC][Driver Manager]Data source name not found and no default driver specified\n"
            "Database connection to no_such_dsn failed\n");
}

// A warning and an empty fetch count as errors just like a real failure. Because diagFails removes
// the state, the expected texts differ only in the code: 1, 100, -1 and -2.
TEST_F(SqliteConnectionTest, ReportIgnoresSuccessOnly) {
  ctx.connection.api.getDiagField = &diagFails;
  for (const SQLRETURN rc : {SQL_SUCCESS_WITH_INFO, SQL_NO_DATA, SQL_ERROR, SQL_INVALID_HANDLE}) {
    // Cleared on each pass, so every code has to set the switch itself and cannot lean on the pass
    // before.
    rs.errSw = 0;
    mark();
    repo::reportStmtError(ctx, rc, "SQLFetch3", "getKELInfo");
    EXPECT_EQ(out(), "***** Unable to retrieve SQLSTATE diagrc -1 for SQLFetch3 in routine getKELInfo\n"
                     "*****Database error " + std::to_string(rc) + " during SQLFetch3 in routine getKELInfo SQLSTATE \n");
    EXPECT_EQ(rs.errSw, 1);
  }
  rs.errSw = 0;
  mark();
  repo::reportStmtError(ctx, SQL_SUCCESS, "SQLFetch3", "getKELInfo");
  EXPECT_EQ(out(), "");
  EXPECT_EQ(rs.errSw, 0);
}

// Writes one type row inside the run's transaction.
void writeOneType(repo::RepositoryContext& ctx) { repo::createType(ctx, "T1"); }

TEST_P(ConnectionTest, CommitKeepsTheRows) {
  open();
  writeOneType(ctx);
  mark();
  repo::endTransaction(ctx);
  EXPECT_EQ(out(), "");
  EXPECT_EQ(rs.errSw, 0);
  EXPECT_EQ(committedRows("SELECT NAME FROM M_TYPE"), (repotest::Rows{{"T1_TYPE"}}));
  // endTransaction also closes: both handles are gone afterwards, so the context cannot run
  // another statement without a new connect.
  EXPECT_EQ(ctx.connection.dbc.get(), nullptr);
  EXPECT_EQ(ctx.connection.env.get(), nullptr);
}

// One way for a run to end without a commit: the rule set, the two switches that endTransaction
// judges, and the exact text it must print.
struct EndCase {
  const char* note;
  common::ImporterRules form;
  bool reportOnly;
  int errSw;
  const char* expected;
};

// The second case sets both switches and expects the error text, which fixes the order of the
// tests: errSw is judged before reportOnly.
TEST_P(ConnectionTest, RollbackLeavesNoRowAndSaysWhy) {
  const EndCase cases[] = {
      {"errors", xsd::importerRules(), false, 1,
       "***** Errors were detected updating the KEL database\n***** Database changes have been rolled back\n"},
      {"errors win over report only", xsd::importerRules(), true, 1,
       "***** Errors were detected updating the KEL database\n***** Database changes have been rolled back\n"},
      {"report only", dtd::importerRules(), true, 0,
       "***** Report only switch was selected\n***** Database has not been changed\n"},
  };
  for (const EndCase& k : cases) {
    SCOPED_TRACE(k.note);
    ASSERT_TRUE(repotest::createRepository(backend_));
    console::CapturedConsole c;
    common::RunState r(c.console(), k.form);
    r.parms = rs.parms;
    r.parms.reportOnly = k.reportOnly;
    {
      // Each case has its own run state and context, and the context is destroyed at the end of
      // the block, before the rows are counted.
      repo::RepositoryContext x(r);
      x.connection.timestamp = repotest::kStamp;
      ASSERT_EQ(repo::connectToKEL(x, dsn(), r.parms.dbUser.c_str(), password().c_str()), 0);
      ASSERT_EQ(repo::getKELInfo(x), 0);
      writeOneType(x);
      // Set by hand after a successful insert, so there is a row to undo and no earlier error text
      // gets mixed in. The output is measured from here on, which leaves only what endTransaction
      // prints.
      r.errSw = k.errSw;
      const std::size_t before = c.text().size();
      repo::endTransaction(x);
      EXPECT_EQ(c.text().substr(before), k.expected);
    }
    EXPECT_EQ(committedRows("SELECT COUNT(*) FROM M_TYPE"), (repotest::Rows{{"0"}}));
  }
}

// Kept to SQLite because the failure is provoked through its file locking.
TEST_F(SqliteConnectionTest, FailedCommitIsReportedAndTheConnectionStillCloses) {
  open();
  writeOneType(ctx);
  // A reader inside its own transaction holds a shared lock, so the commit
  // cannot take the exclusive lock it needs.
  repotest::SideConnection reader(backend_);
  // With autocommit on, the shared lock would end with the SELECT and the commit under test could
  // go through.
  SQLSetConnectAttr(reader.dbc(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                    SQL_IS_INTEGER);
  ASSERT_EQ(reader.query("SELECT NAME FROM PROJECT").size(), 1u);
  mark();
  repo::endTransaction(ctx);
  // Ends the reader's transaction before the checks, so its lock does not outlast the commit
  // attempt.
  SQLEndTran(SQL_HANDLE_DBC, reader.dbc(), SQL_ROLLBACK);
  EXPECT_NE(out().find("*****Database error -1 during SQLEndTran(Commit) in routine main SQLSTATE "),
            std::string::npos)
      << out();
  EXPECT_EQ(rs.errSw, 1);
  // A failed commit must not leave the connection open.
  EXPECT_EQ(ctx.connection.dbc.get(), nullptr);
}

// endTransaction is not called here, as when a run is left early. Destroying the context has to
// drop the uncommitted row without a message.
TEST_P(ConnectionTest, AbandonedRunIsNeitherCommittedNorReported) {
  {
    console::CapturedConsole c;
    common::RunState r(c.console(), xsd::importerRules());
    r.parms = rs.parms;
    std::size_t before = 0;
    {
      repo::RepositoryContext x(r);
      x.connection.timestamp = repotest::kStamp;
      ASSERT_EQ(repo::connectToKEL(x, dsn(), r.parms.dbUser.c_str(), password().c_str()), 0);
      ASSERT_EQ(repo::getKELInfo(x), 0);
      writeOneType(x);
      before = c.text().size();
    }
    // The console and run state outlive the context, so anything its destructor printed would show
    // up here.
    EXPECT_EQ(c.text().substr(before), "");
  }
  EXPECT_EQ(committedRows("SELECT COUNT(*) FROM M_TYPE"), (repotest::Rows{{"0"}}));
}

// The TEST_P bodies run only through this instantiation, once per backend; the TEST_F tests above
// need none.
MR_REPO_BOTH_BACKENDS(ConnectionTest);

}  // namespace
