// Reading the message set's context and the duplicate message check.
#include <gtest/gtest.h>

#include <string>

#include "test_repository.h"
#include "dtd_rules.h"

namespace {

using repotest::Rows;

// Adds the step these tests share. Settings in rs.parms and seeded rows must be in place before it
// is called, since getKELInfo works from them.
class ContextTest : public repotest::BackendTest {
 protected:
  // A failed connect is recorded but does not stop the test; the result returned is that of
  // getKELInfo alone. That result is 0 even when the reading failed, so tests must look at
  // rs.errSw as well.
  int connectAndRead() {
    EXPECT_EQ(repo::connectToKEL(ctx, dsn(), rs.parms.dbUser.c_str(), password().c_str()), 0);
    // Drops the connect lines, so out() starts with the first line of getKELInfo.
    mark();
    return repo::getKELInfo(ctx);
  }
};

// The lines appear in the order of the reads: REPOSITORY, PROJECT, then the two attribute tables.
// The trace line has to mask the password too.
TEST_P(ContextTest, ReadsTheSetAndItsCountersWithTraceAndVerbose) {
  rs.parms.trace = true;
  rs.parms.verbose = true;
  EXPECT_EQ(connectAndRead(), 0);
  EXPECT_EQ(out(),
            "==> getKELInfo database name " + std::string(dsn()) + " user " + rs.parms.dbUser +
                " password ********\n"
            "Gathering information about KEL data repository from REPOSITORY table\n"
            "Searching for MessageSet DEMO in PROJECT table in KEL\n"
            "Getting next attribute id from M_ATTRIBUTE table in KEL\n"
            "Getting next attribute id from M_MEMBER_ATTRIBUTE table in KEL\n"
            "KEL info gathered for MessageSet DEMO id 101 NextElementID 1000 nextAttrId 2 nextMbrAttr 1\n"
            "<== getKELInfo returned 0 errSw 0\n");
  EXPECT_EQ(rs.errSw, 0);
  EXPECT_EQ(ctx.attempt.projectKey, 101);
  EXPECT_EQ(ctx.attempt.nextElementId, 1000);
  EXPECT_EQ(ctx.attempt.nextAttrId, 2);   // the seed's Parser row has ATTR_ID 1
  EXPECT_EQ(ctx.attempt.nextMbrAttr, 1);  // no member attributes: MAX is NULL
}

// The next identifier is the highest one of set 101 plus one, whatever the insert order: 41 and 7
// give 42, and 63 beside the seed's 1 gives 64. The larger values 900 and 800 belong to set 55 and
// must not count.
TEST_P(ContextTest, CountersStartAfterTheSetsOwnRowsOnly) {
  seed("INSERT INTO M_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID) VALUES (101, 41)");
  seed("INSERT INTO M_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID) VALUES (101, 7)");
  seed("INSERT INTO M_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID) VALUES (55, 900)");
  seed("INSERT INTO M_ATTRIBUTE (PROJECT, ATTR_ID) VALUES (101, 63)");
  seed("INSERT INTO M_ATTRIBUTE (PROJECT, ATTR_ID) VALUES (55, 800)");
  EXPECT_EQ(connectAndRead(), 0);
  EXPECT_EQ(ctx.attempt.nextAttrId, 64);
  EXPECT_EQ(ctx.attempt.nextMbrAttr, 42);
}

// The other rule set prints "next attribute id" for this table as well. The newline at the front
// of the searched text ties the match to the start of a line.
TEST_P(ContextTest, DtdFormHasItsOwnVerboseLine) {
  rs.rules = dtd::importerRules();
  rs.parms.verbose = true;
  EXPECT_EQ(connectAndRead(), 0);
  EXPECT_NE(out().find("\nGetting next member attribute id from M_MEMBER_ATTRIBUTE table in KEL\n"),
            std::string::npos);
}

// A fixed-width column can return a name padded with blanks. Checking the key shows that the row
// was really found for the plain name DEMO.
TEST_P(ContextTest, SetNameStoredWithTrailingBlanksIsFound) {
  seed("UPDATE PROJECT SET NAME = 'DEMO     ' WHERE PROJECT_KEY = 101");
  EXPECT_EQ(connectAndRead(), 0);
  EXPECT_EQ(ctx.attempt.projectKey, 101);
  EXPECT_EQ(rs.errSw, 0);
}

// The result stays 0 although the set is missing; only errSw tells the caller. The 100 in the
// texts is SQL_NO_DATA, and SQLFetch2 names the fetch from PROJECT.
TEST_P(ContextTest, MissingSetIsReportedWithResultZero) {
  rs.parms.messageSet = "NOSUCH";
  EXPECT_EQ(connectAndRead(), 0);
  EXPECT_EQ(out(),
            "Searching for MessageSet NOSUCH in PROJECT table in KEL\n"
            // A fetch without a row leaves no diagnostic record to read.
            "***** Unable to retrieve SQLSTATE diagrc 100 for SQLFetch2 in routine getKELInfo\n"
            "*****Database error 100 during SQLFetch2 in routine getKELInfo SQLSTATE \n"
            "\n*****Error - Could not locate message set NOSUCH - rc=100\n"
            "Please make sure the message set has been defined\n");
  EXPECT_EQ(rs.errSw, 1);
}

// No "Searching" line follows, so PROJECT is not queried once the REPOSITORY row is missing.
TEST_P(ContextTest, MissingRepositoryRowStopsTheReading) {
  seed("DELETE FROM REPOSITORY");
  EXPECT_EQ(connectAndRead(), 0);
  EXPECT_EQ(out(),
            "***** Unable to retrieve SQLSTATE diagrc 100 for SQLFetch in routine getKELInfo\n"
            "*****Database error 100 during SQLFetch in routine getKELInfo SQLSTATE \n"
            "No data available for fetch - rc=100\n");
  EXPECT_EQ(rs.errSw, 1);
}

// State and wording depend on the driver, so only the fixed parts of the output are looked for.
TEST_P(ContextTest, MissingTableFailsTheFirstSelect) {
  seed("DROP TABLE REPOSITORY");
  EXPECT_EQ(connectAndRead(), 0);
  EXPECT_NE(out().find("*****Database error -1 during SQLExecDirect in routine getKELInfo SQLSTATE "),
            std::string::npos);
  EXPECT_NE(out().find("\nUnable to execute SELECT statement - rc=-1\n"), std::string::npos);
  EXPECT_EQ(out().find("Searching"), std::string::npos);
  EXPECT_EQ(rs.errSw, 1);
}

// The prefix is put in front of table names as it is, so it must bring its own dot. "main." is
// SQLite's name for the main database.
TEST_P(ContextTest, SchemaPrefixNamesEveryTable) {
  rs.parms.tableSchema = onSqlite() ? "main." : repotest::pgSchema() + ".";
  EXPECT_EQ(connectAndRead(), 0);
  EXPECT_NE(out().find("Searching for MessageSet DEMO in " + rs.parms.tableSchema + "PROJECT table in KEL\n"),
            std::string::npos);
  EXPECT_EQ(rs.errSw, 0);
  // The prefix can change after connecting and applies to the next statement. The unknown schema
  // makes the query fail, and the check then answers 1, as it does for a duplicate.
  rs.parms.tableSchema = "nosuch.";
  EXPECT_EQ(repo::checkDupMessageName(ctx, "X"), 1);
  EXPECT_EQ(rs.errSw, 1);
}

// The check adds "_MSG" before it looks. INVOICE therefore meets the stored INVOICE_MSG despite
// its trailing blanks, while ORDER is looked up as ORDER_MSG and does not meet the stored ORDER.
TEST_P(ContextTest, DuplicateMessageCheck) {
  seed("INSERT INTO M_MESSAGE (PROJECT, ID_VALUE, NAME) VALUES (101, 5, 'INVOICE_MSG   ')");
  seed("INSERT INTO M_MESSAGE (PROJECT, ID_VALUE, NAME) VALUES (101, 6, 'ORDER')");
  seed("INSERT INTO M_MESSAGE (PROJECT, ID_VALUE, NAME) VALUES (55, 6, 'OTHER_MSG')");
  EXPECT_EQ(connectAndRead(), 0);
  mark();
  EXPECT_EQ(repo::checkDupMessageName(ctx, "INVOICE"), 1);
  EXPECT_EQ(out(),
            "Checking for duplicate message INVOICE_MSG in MessageSet DEMO\n"
            "***** Error - Message INVOICE_MSG already exists in Message Set DEMO\n");
  mark();
  EXPECT_EQ(repo::checkDupMessageName(ctx, "ORDER"), 0);
  EXPECT_EQ(repo::checkDupMessageName(ctx, "OTHER"), 0);  // another set's message
  EXPECT_EQ(out(),
            "Checking for duplicate message ORDER_MSG in MessageSet DEMO\n"
            "Checking for duplicate message OTHER_MSG in MessageSet DEMO\n");
  // A duplicate is told by the result alone; it does not mark the run as failed.
  EXPECT_EQ(rs.errSw, 0);
}

// Pasted into the statement, the quote would end the literal and the rest would be read as SQL. As
// a parameter the whole text is just a name that no row has.
TEST_P(ContextTest, NamesTravelAsParameters) {
  EXPECT_EQ(connectAndRead(), 0);
  EXPECT_EQ(repo::checkDupMessageName(ctx, "x' OR '1'='1"), 0);
  EXPECT_EQ(rs.errSw, 0);
  EXPECT_EQ(rows("SELECT COUNT(*) FROM M_MESSAGE"), (Rows{{"0"}}));
}

// A check that cannot be made answers 1, so the message is not created on a guess. Unlike a real
// duplicate it also sets errSw.
TEST_P(ContextTest, FailedDuplicateCheckRefusesTheMessage) {
  EXPECT_EQ(connectAndRead(), 0);
  // Dropped only after getKELInfo has succeeded, so the failure belongs to the duplicate check
  // alone.
  ASSERT_EQ(rows("DROP TABLE M_MESSAGE"), Rows{});
  mark();
  EXPECT_EQ(repo::checkDupMessageName(ctx, "INVOICE"), 1);
  EXPECT_NE(out().find("***** Error - SQL error checking for duplicate message\n"
                       "*****Database error -1 during SQLExecDirect in routine checkDupMessageName SQLSTATE "),
            std::string::npos)
      << out();
  EXPECT_EQ(rs.errSw, 1);
}

MR_REPO_BOTH_BACKENDS(ContextTest);

}  // namespace
