// Reading the message set's context (project key and identifier counters)
// and refusing a message name that the set already holds.
#include "odbc/row_count.h"
#include "odbc/short_value.h"
#include "repository.h"
#include "statement.h"

namespace repo {

using detail::format;
using detail::sqlText;
using detail::TextParam;

namespace {

// Reads column `col` as a signed 32-bit value; NULL leaves `value` as given.
SQLRETURN getInt(RepositoryContext& ctx, SQLUSMALLINT col, SQLINTEGER& value, SQLLEN& indicator) {
  // Cleared first so that a failed read is not taken for a NULL column or for the length left by
  // an earlier column.
  indicator = 0;
  return SQLGetData(ctx.statements.stmt.get(), col, SQL_C_SLONG, &value, sizeof value, &indicator);
}

// Reads column `col`, a counter of 32-bit identifiers, as text as the set
// keys are read. A whole number within 0..2147483647 goes into `value`, NULL
// leaves it as given; anything else leaves 2,147,483,647 there and the text
// in unusableCounters, so the counter is refused wherever it is used.
SQLRETURN getCounter(RepositoryContext& ctx, SQLUSMALLINT col, SQLINTEGER& value, SQLLEN& indicator,
                     detail::IdCounter which) {
  // Text lets a stored number too big for 32 bits arrive with its digits intact, so that idLeft
  // can quote it later; a direct read as an integer could not deliver it.
  char text[odbc::kShortTextSize] = {};
  indicator = 0;
  const SQLRETURN rc = SQLGetData(ctx.statements.stmt.get(), col, SQL_C_CHAR, text, sizeof text, &indicator);
  // SQL_SUCCESS_WITH_INFO, the ODBC code for truncated text, leaves here too. `value` and
  // unusableCounters keep what they had, and the caller's reportStmtError turns the code into an
  // error.
  if (rc != SQL_SUCCESS) return rc;
  const odbc::ShortValue counter = odbc::shortValue(text, indicator, sizeof text);
  if (counter.null) return rc;
  // Both ends are accepted here: "0" and "2147483647" are stored, while "-1" and "2147483648" go
  // to the other branch. The upper end is still refused by idLeft when a row wants to use it.
  if (counter.within(0, std::numeric_limits<std::int32_t>::max())) {
    value = static_cast<SQLINTEGER>(counter.value);
  } else {
    // The limit alone already fails idLeft's test. The text kept beside it selects the message,
    // which then quotes the column's content instead of saying that the counter has reached the
    // limit.
    value = std::numeric_limits<std::int32_t>::max();
    ctx.attempt.unusableCounters[static_cast<std::size_t>(which)] = counter.text;
  }
  return rc;
}

// The REPOSITORY row check: only a sign that the repository can be read.
SQLRETURN checkRepositoryRow(RepositoryContext& ctx) {
  console::Console& con = ctx.rs.con;
  std::string sql = format("SELECT REPOSITORY_ID, NEXT_PROJECT_KEY, CREATE_DATE FROM %sREPOSITORY AS S "
                           "WHERE S.REPOSITORY_LEVEL = 512",
                           ctx.prefix().c_str());
  SQLRETURN rc = SQLExecDirect(ctx.statements.stmt.get(), sqlText(sql), SQL_NTS);
  // Called without a test because reportDbError returns at once on SQL_SUCCESS. The error is
  // recorded in errSw, which is what getKELInfo looks at before its next step.
  reportStmtError(ctx, rc, "SQLExecDirect", "getKELInfo");
  if (rc != SQL_SUCCESS) {
    con.print("Unable to execute SELECT statement - rc=%d\n", rc);
  } else {
    rc = SQLFetch(ctx.statements.stmt.get());
    // A missing row is an error here: SQL_NO_DATA passes through reportStmtError before the branch
    // below adds its plainer line.
    reportStmtError(ctx, rc, "SQLFetch", "getKELInfo");
    if (rc == SQL_NO_DATA) {
      con.print("No data available for fetch - rc=%d\n", rc);
    } else if (rc != SQL_SUCCESS) {
      con.print("Unable to fetch row - rc=%d\n", rc);
    } else {
      SQLINTEGER repositoryId = 0;
      char nextProjectKey[odbc::kShortTextSize] = {};
      // Room for 31 characters and the terminator. A longer text would come back as
      // SQL_SUCCESS_WITH_INFO, which counts as an error.
      char createDate[32] = {};
      SQLLEN ind = 0;
      // The columns are read in rising order, 1 to 3, because ODBC drivers need not support
      // SQLGetData in any other order.
      rc = getInt(ctx, 1, repositoryId, ind);
      reportStmtError(ctx, rc, "SQLGetData1", "getKELInfo");
      rc = SQLGetData(ctx.statements.stmt.get(), 2, SQL_C_CHAR, nextProjectKey, sizeof nextProjectKey, &ind);
      reportStmtError(ctx, rc, "SQLGetData2", "getKELInfo");
      // Converted before the read of column 3 overwrites `ind`. After a failed read the result
      // means nothing, so the test below looks at rc first.
      const odbc::ShortValue next = odbc::shortValue(nextProjectKey, ind, sizeof nextProjectKey);
      // NULL is left alone, as it always was: the value is not used.
      if (rc == SQL_SUCCESS && ind != SQL_NULL_DATA && !next.fits()) {
        con.print("***** Error - REPOSITORY row has NEXT_PROJECT_KEY %s, outside the 16-bit range (-32768 to 32767)\n",
                  next.text.c_str());
        // The function can still return SQL_SUCCESS after this. It is errSw that keeps getKELInfo
        // from going on to readMessageSet.
        ctx.rs.errSw = 1;
      }
      rc = SQLGetData(ctx.statements.stmt.get(), 3, SQL_C_CHAR, createDate, sizeof createDate, &ind);
      reportStmtError(ctx, rc, "SQLGetData3", "getKELInfo");
    }
  }
  // The code returned is that of the close, not of the query or the fetch, so their failures reach
  // getKELInfo through errSw alone. The close also frees the statement handle for the next step's
  // query.
  return detail::closeStatement(ctx, "SQLFreeStmt", "getKELInfo");
}

// An update that changes nothing takes the set's PROJECT row until the
// transaction ends (SQLite: the database's write lock), before anything else
// is read: a second import into the same set waits here for the first and
// then reads the identifiers the first left. A missing set is left for the
// context read to report. Report-only runs write nothing and take no lock.
SQLRETURN lockMessageSet(RepositoryContext& ctx) {
  common::RunState& rs = ctx.rs;
  // The table prefix and the column name are formatted into the text because SQL allows no
  // parameter marker in their place. The set's name is a value and is bound.
  std::string sql = format("UPDATE %sPROJECT SET NEXT_ID = NEXT_ID WHERE %s = ?", ctx.prefix().c_str(),
                           ctx.attempt.nameColumns.project);
  // ODBC reads a bound buffer at execution, not at binding, so this object has to live until
  // SQLExecDirect has run.
  TextParam name(rs.parms.messageSet);
  if (detail::bindText(ctx, 1, name, "SQLBindParameter(lock)", "getKELInfo")) {
    const SQLRETURN rc = odbc::noRowAsNoData(ctx.statements.stmt.get(), SQLExecDirect(ctx.statements.stmt.get(), sqlText(sql), SQL_NTS));
    // SQL_NO_DATA stands for an update that matched no row. It passes without an error here, and
    // readMessageSet then finds no row either and sets messageSetMissing.
    if (rc != SQL_SUCCESS && rc != SQL_NO_DATA) {
      rs.con.print(
          "***** Error - Unable to lock message set %s for this import (held too long by another run, or unreadable)\n",
          rs.parms.messageSet.c_str());
      // Has to come before the close, since a further ODBC call on the handle discards the
      // diagnostic records that hold the SQLSTATE. If this is the run's first error, a state of
      // 40001 or 40P01 is also kept in conflictState.
      reportStmtError(ctx, rc, "SQLExecDirect(lock)", "getKELInfo");
    }
  }
  return detail::closeStatement(ctx, "SQLFreeStmt(lock)", "getKELInfo");
}

// Supplies projectKey and nextElementId. The key is then formatted into the two MAX queries and
// into the insert statements, so this step has to succeed before readNextAttrId and
// readNextMbrAttr run.
SQLRETURN readMessageSet(RepositoryContext& ctx) {
  common::RunState& rs = ctx.rs;
  const char* setName = rs.parms.messageSet.c_str();
  rs.con.print("Searching for MessageSet %s in %sPROJECT table in KEL\n", setName, ctx.prefix().c_str());
  std::string sql = format("SELECT PROJECT_KEY, NEXT_ID FROM %sPROJECT WHERE %s = ?", ctx.prefix().c_str(),
                           ctx.attempt.nameColumns.project);
  TextParam name(rs.parms.messageSet);
  if (detail::bindText(ctx, 1, name, "SQLBindParameter1", "getKELInfo")) {
    SQLRETURN rc = SQLExecDirect(ctx.statements.stmt.get(), sqlText(sql), SQL_NTS);
    reportStmtError(ctx, rc, "SQLExecDirect2", "getKELInfo");
    if (rc == SQL_SUCCESS) {
      rc = SQLFetch(ctx.statements.stmt.get());
      reportStmtError(ctx, rc, "SQLFetch2", "getKELInfo");
      if (rc == SQL_NO_DATA) {
        rs.con.print("\n*****Error - Could not locate message set %s - rc=%d\n", setName, rc);
        rs.con.print("Please make sure the message set has been defined\n");
        // The SQL_NO_DATA has already been printed as a database error by reportStmtError. This
        // flag lets printMissingSetHint add later that the cause is an undefined set and not a
        // database fault.
        ctx.attempt.messageSetMissing = true;
      } else if (rc != SQL_SUCCESS) {
        rs.con.print("Unable to fetch row - rc=%d\n", rc);
      } else {
        char keyText[odbc::kShortTextSize] = {};
        SQLINTEGER nextId = 0;
        SQLLEN ind = 0;
        rc = SQLGetData(ctx.statements.stmt.get(), 1, SQL_C_CHAR, keyText, sizeof keyText, &ind);
        reportStmtError(ctx, rc, "SQLGetData4", "getKELInfo");
        // Remembered because getCounter's result replaces rc before the key is judged. A key that
        // could not be read has its error reported already and gets no range message on top.
        const bool keyRead = rc == SQL_SUCCESS;
        const odbc::ShortValue key = odbc::shortValue(keyText, ind, sizeof keyText);
        // A NULL NEXT_ID leaves nextId at 0. One out of range arrives as 2147483647 with a
        // successful rc and errSw untouched, so the refusal waits until a row needs an identifier.
        rc = getCounter(ctx, 2, nextId, ind, detail::IdCounter::NextId);
        reportStmtError(ctx, rc, "SQLGetData5", "getKELInfo");
        if (key.fits()) {
          // The range check makes this cast keep the number: 65537 cast without it would turn into
          // 1.
          ctx.attempt.projectKey = static_cast<std::int16_t>(key.value);
        } else if (keyRead) {
          // Narrowed, it would be another set's key: nothing may be written.
          rs.con.print("***** Error - Message set %s has key %s, outside the 16-bit range (-32768 to 32767)\n",
                       setName, key.text.c_str());
          rs.errSw = 1;
        }
        // NEXT_ID is the next identifier to hand out and is taken as it stands. The two counters
        // read from MAX(ATTR_ID) hold the last one used and have to be moved on first.
        ctx.attempt.nextElementId = nextId;
      }
    }
  }
  return detail::closeStatement(ctx, "SQLFreeStmt2", "getKELInfo");
}

// MAX without GROUP BY returns one row even when no row matches, so a set without attributes shows
// up as a NULL value and not as SQL_NO_DATA. The project key is a number and is formatted straight
// into the text.
SQLRETURN readNextAttrId(RepositoryContext& ctx) {
  common::RunState& rs = ctx.rs;
  if (rs.parms.verbose) rs.con.print("Getting next attribute id from M_ATTRIBUTE table in KEL\n");
  std::string sql =
      format("SELECT MAX(ATTR_ID) FROM %sM_ATTRIBUTE AS S WHERE S.PROJECT = %d", ctx.prefix().c_str(), ctx.attempt.projectKey);
  SQLRETURN rc = SQLExecDirect(ctx.statements.stmt.get(), sqlText(sql), SQL_NTS);
  reportStmtError(ctx, rc, "SQLExecDirect3", "getKELInfo");
  if (rc == SQL_SUCCESS) {
    rc = SQLFetch(ctx.statements.stmt.get());
    reportStmtError(ctx, rc, "SQLFetch3", "getKELInfo");
    if (rc == SQL_NO_DATA) {
      rs.con.print("No data available for fetch of nextAttrId from message set %d - rc=%d\n", ctx.attempt.projectKey, rc);
    } else if (rc != SQL_SUCCESS) {
      rs.con.print("Unable to fetch row from M_ATTRIBUTE table - rc=%d\n", rc);
    } else {
      SQLINTEGER maxId = 0;
      SQLLEN ind = 0;
      // After a failed read `ind` and maxId are both 0, and nextAttrId is still assigned. The
      // error reported on the next line sets errSw, which stops getKELInfo before the following
      // step.
      rc = getCounter(ctx, 1, maxId, ind, detail::IdCounter::AttrId);
      reportStmtError(ctx, rc, "SQLGetData6", "getKELInfo");
      // NULL: the set has no attribute rows yet.
      ctx.attempt.nextAttrId = ind == SQL_NULL_DATA ? 1 : detail::nextAfter(maxId);
    }
  }
  return detail::closeStatement(ctx, "SQLFreeStmt3", "getKELInfo");
}

// Works like readNextAttrId, but for a separate number series: ATTR_ID of M_MEMBER_ATTRIBUTE has
// its own counter, its own slot in unusableCounters and its own messages in idLeft.
SQLRETURN readNextMbrAttr(RepositoryContext& ctx) {
  common::RunState& rs = ctx.rs;
  if (rs.parms.verbose) {
    rs.con.print("Getting next %s from M_MEMBER_ATTRIBUTE table in KEL\n", rs.rules.memberAttrCounterName);
  }
  std::string sql = format("SELECT MAX(ATTR_ID) FROM %sM_MEMBER_ATTRIBUTE AS S WHERE S.PROJECT = %d",
                           ctx.prefix().c_str(), ctx.attempt.projectKey);
  SQLRETURN rc = SQLExecDirect(ctx.statements.stmt.get(), sqlText(sql), SQL_NTS);
  reportStmtError(ctx, rc, "SQLExecDirect4", "getKELInfo");
  if (rc == SQL_SUCCESS) {
    rc = SQLFetch(ctx.statements.stmt.get());
    reportStmtError(ctx, rc, "SQLFetch4", "getKELInfo");
    if (rc == SQL_NO_DATA) {
      rs.con.print("No previous member_attribute available for fetch of nextMbrAttr from message set %d - rc=%d\n",
                   ctx.attempt.projectKey, rc);
      rs.con.print("nextMbrAttr set to 1\n");
      ctx.attempt.nextMbrAttr = 1;
    } else if (rc != SQL_SUCCESS) {
      rs.con.print("Unable to fetch row from M_MEMBER_ATTRIBUTE - rc=%d\n", rc);
    } else {
      SQLINTEGER maxId = 0;
      SQLLEN ind = 0;
      rc = getCounter(ctx, 1, maxId, ind, detail::IdCounter::MemberAttrId);
      reportStmtError(ctx, rc, "SQLGetData7", "getKELInfo");
      // NULL is the usual sign of a set without member attributes, and its numbering then begins
      // at 1.
      ctx.attempt.nextMbrAttr = ind == SQL_NULL_DATA ? 1 : detail::nextAfter(maxId);
    }
  }
  return detail::closeStatement(ctx, "SQLFreeStmt4", "getKELInfo");
}

}  // namespace

// Runs its steps on one statement handle in a fixed order: findNameColumns before the first
// statement that uses nameColumns, the lock before the reads, and the project key before the two
// MAX queries. The result is the code of the last step that ran. A step can set errSw and still
// close cleanly, so SQL_SUCCESS alone does not mean that everything was read; errSw has to be
// looked at as well.
int getKELInfo(RepositoryContext& ctx) {
  common::RunState& rs = ctx.rs;
  const common::RunParameters& p = rs.parms;
  if (p.trace) {
    rs.con.print("==> getKELInfo database name %s user %s password %s\n", p.kelDb.c_str(), p.dbUser.c_str(),
                  kPasswordMask);
  }
  if (p.verbose) rs.con.print("Gathering information about KEL data repository from REPOSITORY table\n");

  SQLRETURN result = SQLAllocHandle(SQL_HANDLE_STMT, ctx.connection.dbc.get(), ctx.statements.stmt.out());
  // Reported on the connection because a failed allocation leaves no statement handle to ask for
  // diagnostics.
  reportConnError(ctx, result, "SQLAllocHandle", "getKELInfo");
  // Each step needs the previous one closed cleanly with errSw still clear.
  const int errSwBefore = rs.errSw;
  if (result == SQL_SUCCESS) detail::findNameColumns(ctx);
  if (result == SQL_SUCCESS && !p.reportOnly) result = lockMessageSet(ctx);
  // Compared with the value on entry, not with 0: if errSw was already 1 when the function was
  // called, the REPOSITORY check still runs, while the three reads after it, which ask for 0, are
  // skipped.
  if (result == SQL_SUCCESS && rs.errSw == errSwBefore) result = checkRepositoryRow(ctx);
  if (result == SQL_SUCCESS && rs.errSw == 0) result = readMessageSet(ctx);
  if (result == SQL_SUCCESS && rs.errSw == 0) result = readNextAttrId(ctx);
  if (result == SQL_SUCCESS && rs.errSw == 0) result = readNextMbrAttr(ctx);

  // Printed after a failed step too. Fields whose step did not run then show what the attempt held
  // before.
  if (p.verbose) {
    rs.con.print("KEL info gathered for MessageSet %s id %d NextElementID %d nextAttrId %d nextMbrAttr %d\n",
                 p.messageSet.c_str(), ctx.attempt.projectKey, ctx.attempt.nextElementId, ctx.attempt.nextAttrId, ctx.attempt.nextMbrAttr);
  }
  if (p.trace) rs.con.print("<== getKELInfo returned %d errSw %d\n", result, rs.errSw);
  return result;
}

void printMissingSetHint(RepositoryContext& ctx) {
  if (!ctx.attempt.messageSetMissing) return;
  const common::RunParameters& p = ctx.rs.parms;
  ctx.rs.con.print(
      "***** Message set %s is not in repository %s (not a database fault); setshow lists its message sets\n",
      p.messageSet.c_str(), p.kelDb.c_str());
}

// Returns 0 when the name is free and 1 otherwise. It depends on getKELInfo having run, since the
// statement handle, projectKey and nameColumns are used here without being set.
int checkDupMessageName(RepositoryContext& ctx, const char* messageName) {
  common::RunState& rs = ctx.rs;
  TextParam rowName(std::string(messageName) + rows::kMessageSuffix);
  rs.con.print("Checking for duplicate message %s in MessageSet %s\n", rowName.value.c_str(),
               rs.parms.messageSet.c_str());
  std::string sql = format("SELECT ID_VALUE FROM %sM_MESSAGE WHERE PROJECT = %d AND %s = ?",
                           ctx.prefix().c_str(), ctx.attempt.projectKey, ctx.attempt.nameColumns.message);
  // Begins as a refusal, and only an empty result clears it, so a failed bind, query or fetch
  // counts like a name already taken.
  int result = 1;
  if (detail::bindText(ctx, 1, rowName, "SQLBindParameter1", "checkDupMessageName")) {
    SQLRETURN rc = SQLExecDirect(ctx.statements.stmt.get(), sqlText(sql), SQL_NTS);
    if (rc != SQL_SUCCESS) {
      rs.con.print("***** Error - SQL error checking for duplicate message\n");
      reportStmtError(ctx, rc, "SQLExecDirect", "checkDupMessageName");
    } else {
      rc = SQLFetch(ctx.statements.stmt.get());
      // Tested ahead of any reportStmtError call, which would treat SQL_NO_DATA as an error and
      // set errSw for the good outcome.
      if (rc == SQL_NO_DATA) {
        // No such message: the name is free, and nothing to report.
        result = 0;
      } else if (rc == SQL_SUCCESS) {
        // A duplicate is told to the caller by the return value alone; errSw is not changed on
        // this path.
        rs.con.print("***** Error - Message %s already exists in Message Set %s\n", rowName.value.c_str(),
                     rs.parms.messageSet.c_str());
      } else {
        rs.con.print("***** Error - Database error trying to check for duplicate message\n");
        reportStmtError(ctx, rc, "SQLFetch", "checkDupMessageName");
      }
    }
  }
  // The close's result is deliberately not judged here.
  SQLFreeStmt(ctx.statements.stmt.get(), SQL_CLOSE);
  return result;
}

}  // namespace repo
