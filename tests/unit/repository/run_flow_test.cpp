// One import's worth of repository work, start to end, as the run drivers
// call the layer.
#include <gtest/gtest.h>

#include <string>

#include "test_repository.h"
#include "captured_console.h"
#include "xsd_rules.h"
#include "dtd_rules.h"

namespace {

using repotest::Rows;

// Runs a whole import through the repository layer in the order a driver would: connect, read the
// set, check for a duplicate message, write the rows, close with the two updates and end the
// transaction. The order matters, because later rows need the identifiers returned by earlier
// calls and all of them draw on one counter. rs.errSw carries any failure to the end, where
// endTransaction commits or rolls back. The tests then look at the result through a separate
// connection, which sees committed data only, or start a second run on the same set.
class RunFlowTest : public repotest::BackendTest {
 protected:
  // A message with one type, one simple element with its length and one member.
  void importOneMessage() {
    // A failed ASSERT leaves this helper but not the test that called it, so the test's own
    // expectations still run.
    ASSERT_EQ(repo::connectToKEL(ctx, dsn(), rs.parms.dbUser.c_str(), password().c_str()), 0);
    ASSERT_EQ(repo::getKELInfo(ctx), 0);
    ASSERT_EQ(repo::checkDupMessageName(ctx, "ORDER"), 0);
    const int type = repo::createType(ctx, "ORDER_MSG");
    // Created before the element, whose row stores this length's identifier.
    const int length = repo::createLength(ctx, "item");
    const int element = repo::createElement(ctx, "item", repo::kStringTypeId, length);
    repo::insertLanguageNames(ctx, element, "item");
    repo::createTypeMember(ctx, type, element, 1, 1, 0, "ORDER_MSG", "item");
    repo::createMemberAttr(ctx, ctx.attempt.nextMbrAttr, type, element);
    repo::createMessage(ctx, "ORDER_MSG", type);
    // The closing updates are skipped after an error, but endTransaction below must run in either
    // case, since it is what undoes the rows already written.
    if (rs.errSw == 0) repo::updateNextElementId(ctx);
    if (rs.errSw == 0) repo::updateParserType(ctx);
    repo::endTransaction(ctx);
  }
};

TEST_P(RunFlowTest, CommittedImportWithConsecutiveIdentifiers) {
  importOneMessage();
  EXPECT_EQ(rs.errSw, 0) << out();
  const std::string ids =
      "SELECT 'T', ID_VALUE FROM M_TYPE UNION ALL SELECT 'L', ID_VALUE FROM M_LENGTH UNION ALL "
      "SELECT 'E', ID_VALUE FROM M_ELEMENT UNION ALL SELECT 'M', ID_VALUE FROM M_MESSAGE ORDER BY 2";
  // The order of the calls shows in the numbers: type 1000, length 1001, element 1002, message
  // 1003, which leaves 1004 as NEXT_ID.
  EXPECT_EQ(committedRows(ids), (Rows{{"T", "1000"}, {"L", "1001"}, {"E", "1002"}, {"M", "1003"}}));
  EXPECT_EQ(committedRows("SELECT NEXT_ID FROM PROJECT"), (Rows{{"1004"}}));
  // Attribute 1 is the seed's Parser row, 2 and 3 are the element's language names, and 4 to 6
  // belong to the message.
  EXPECT_EQ(committedRows("SELECT ATTR_ID FROM M_ATTRIBUTE ORDER BY 1"), (Rows{{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}}));
  // All rows of a run share one timestamp; the seed's row has its own and is left out.
  EXPECT_EQ(committedRows("SELECT COUNT(DISTINCT CREATE_DATE || LAST_MOD_DATE) FROM M_ATTRIBUTE WHERE ATTR_ID > 1"),
            (Rows{{"1"}}));

  // A second import into the same set starts after the first.
  console::CapturedConsole c2;
  common::RunState rs2(c2.console(), xsd::importerRules());
  rs2.parms = rs.parms;
  repo::RepositoryContext ctx2(rs2);
  ASSERT_EQ(repo::connectToKEL(ctx2, dsn(), rs.parms.dbUser.c_str(), password().c_str()), 0);
  ASSERT_EQ(repo::getKELInfo(ctx2), 0);
  EXPECT_EQ(ctx2.attempt.nextElementId, 1004);
  EXPECT_EQ(ctx2.attempt.nextAttrId, 7);
  EXPECT_EQ(ctx2.attempt.nextMbrAttr, 2);
  // The message was stored as ORDER_MSG, yet "ORDER" is reported as a duplicate: the check works
  // on the name without its suffix.
  EXPECT_EQ(repo::checkDupMessageName(ctx2, "ORDER"), 1);
  int typeId = 0;
  repo::findTypeByName(ctx2, "ORDER_MSG", &typeId);
  EXPECT_EQ(typeId, 1000);
}

TEST_P(RunFlowTest, PasswordNeverAppearsWithTraceAndVerbose) {
  rs.parms.trace = true;
  rs.parms.verbose = true;
  importOneMessage();
  const std::string all = cap.text();
  EXPECT_EQ(all.find(password()), std::string::npos);
  // The masked lines must be present, which proves that the trace reached the places where the
  // password would be printed; its absence alone could mean that nothing was traced.
  EXPECT_NE(all.find("pw ********\n"), std::string::npos);
  EXPECT_NE(all.find("password ********\n"), std::string::npos);
  // Nor on the failure paths.
  console::CapturedConsole c2;
  common::RunState rs2(c2.console(), dtd::importerRules());
  rs2.parms = rs.parms;
  repo::RepositoryContext ctx2(rs2);
  // An unknown data source makes the connection fail, so the error text is searched for the
  // password too.
  EXPECT_NE(repo::connectToKEL(ctx2, "no_such_dsn", "tester", password().c_str()), 0);
  EXPECT_EQ(c2.text().find(password()), std::string::npos);
}

TEST_P(RunFlowTest, ErrorRollsEverythingBack) {
  rs.rules = dtd::importerRules();
  // Without the Parser row the last update, updateParserType, finds nothing to change and raises
  // the error. By then every other row and the new NEXT_ID have been written, so the rollback has
  // the whole import to undo.
  seed("DELETE FROM M_ATTRIBUTE");
  importOneMessage();
  EXPECT_EQ(rs.errSw, 1);
  EXPECT_NE(out().find("***** Database changes have been rolled back\n"), std::string::npos);
  for (const char* table : {"M_TYPE", "M_LENGTH", "M_ELEMENT", "TYPE_MEMBER", "M_MEMBER_ATTRIBUTE", "M_MESSAGE",
                            "M_ATTRIBUTE"}) {
    SCOPED_TRACE(table);
    EXPECT_EQ(committedRows(std::string("SELECT COUNT(*) FROM ") + table), (Rows{{"0"}}));
  }
  EXPECT_EQ(committedRows("SELECT NEXT_ID FROM PROJECT"), (Rows{{"1000"}}));
}

TEST_P(RunFlowTest, EveryStatementNamesItsTablesWithThePrefix) {
  rs.parms.tableSchema = onSqlite() ? "main." : repotest::pgSchema() + ".";
  importOneMessage();
  EXPECT_EQ(rs.errSw, 0) << out();
  EXPECT_EQ(committedRows("SELECT COUNT(*) FROM M_MESSAGE"), (Rows{{"1"}}));

  // With a schema that does not exist, each routine's statement fails.
  console::CapturedConsole c2;
  // The xsd rules matter here: under the dtd rules updateParserType would skip its statement after
  // the earlier errors and never report the missing table.
  common::RunState rs2(c2.console(), xsd::importerRules());
  rs2.parms = rs.parms;
  rs2.parms.tableSchema = "";
  repo::RepositoryContext x(rs2);
  x.connection.timestamp = repotest::kStamp;
  ASSERT_EQ(repo::connectToKEL(x, dsn(), rs.parms.dbUser.c_str(), password().c_str()), 0);
  ASSERT_EQ(repo::getKELInfo(x), 0);
  // Switched once connecting and getKELInfo have succeeded, so that each call below gets as far as
  // its own statement and fails there. The identifiers passed are arbitrary, as no row is reached.
  rs2.parms.tableSchema = "nosuch.";
  int id = 0;
  int other = 0;
  repo::findElementByName(x, "item", &id, &other, 1);
  repo::findTypeByName(x, "ORDER_MSG", &id);
  repo::checkDupMessageName(x, "X");
  repo::createType(x, "T");
  repo::createLength(x, "L");
  repo::createElement(x, "E", 1, 0);
  repo::createTypeMember(x, 1, 2, 1, 1, 0, "T", "E");
  repo::createMemberAttr(x, 1, 1, 2);
  repo::insertLanguageNames(x, 5, "E");
  repo::createMessage(x, "M_MSG", 1);
  repo::updateNextElementId(x);
  repo::updateParserType(x);
  const std::string o = c2.text();
  // PostgreSQL has a state of its own for an undefined table, 42P01; the SQLite driver reports the
  // general HY000.
  const std::string missingTable = onSqlite() ? "HY000" : "42P01";
  // insertMessageAttributes is not called directly above: createMessage reaches it, even after its
  // own insert has failed.
  for (const char* routine : {"findElementByName", "findTypeByName", "checkDupMessageName", "createType",
                              "createLength", "createElement", "createTypeMember", "createMemberAttr",
                              "insertLanguageNames", "createMessage", "insertMessageAttributes",
                              "updateNextElementId", "updateParserType"}) {
    EXPECT_NE(o.find(std::string(" in routine ") + routine + " SQLSTATE " + missingTable), std::string::npos)
        << routine << "\n" << o;
  }
}

MR_REPO_BOTH_BACKENDS(RunFlowTest);

}  // namespace
