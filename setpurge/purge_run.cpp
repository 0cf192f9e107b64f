// setpurge's run: find the set, then delete its rows table by table.
#include "purge_run.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "odbc/dbms.h"
#include "odbc/name_columns.h"
#include "odbc/row_count.h"

namespace purge {

namespace {

struct TableKey {
  const char* table;
  const char* keyColumn;
};

// Members before their owners, the set's own PROJECT row last.
constexpr TableKey kDeletionList[] = {
    {"M_MEMBER_ATTRIBUTE", "PROJECT"}, {"M_ATTRIBUTE", "PROJECT"},        {"M_CATEGORY", "PROJECT"},
    {"M_CONTEXT_TAG", "PROJECT"},      {"M_VALID_VALUE", "PROJECT"},      {"VALID_VALUE_MEMBER", "PROJECT"},
    {"CATEGORY_MEMBER", "PROJECT"},    {"MSG_CONTEXTTAG_MBR", "PROJECT"}, {"M_CONST_DEF", "PROJECT"},
    {"M_TRANSACTION", "PROJECT"},      {"TRANSACTION_MEMBER", "PROJECT"}, {"M_ELEMENT", "PROJECT"},
    {"TYPE_MEMBER", "PROJECT"},        {"M_MESSAGE", "PROJECT"},          {"M_LENGTH", "PROJECT"},
    {"M_TYPE", "PROJECT"},             {"PROJECT_DEP_MEMBER", "PROJECT_KEY"}, {"USER_MEMBER", "PROJECT_KEY"},
    {"REG_PLUGIN_MEMBER", "PROJECT_KEY"}, {"PROJECT", "PROJECT_KEY"},
};

// Statement texts hold a prefix and a name of at most 511 characters each.
constexpr std::size_t kSqlSize = 1400;

SQLRETURN execDirect(PurgeRun& run, char* sql) {
  return SQLExecDirect(run.stmt.get(), reinterpret_cast<SQLCHAR*>(sql), static_cast<SQLINTEGER>(std::strlen(sql)));
}

}  // namespace

void lookupProjectName(PurgeRun& run) {
  run.out.print("Looking for message set %s in %sPROJECT table\n", run.args.messageSet.c_str(),
                run.args.tablePrefix.c_str());
  char sql[kSqlSize];
  std::snprintf(sql, sizeof sql, "SELECT NAME, NEXT_ID FROM %sPROJECT AS S WHERE S.PROJECT_KEY = %d",
                run.args.tablePrefix.c_str(), run.projectKey);

  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, run.dbc.get(), run.stmt.out());
  reportStmtError(run, rc, "SQLAllocHandle", "lookupProjectName");
  if (rc != SQL_SUCCESS) return;

  rc = execDirect(run, sql);
  reportStmtError(run, rc, "SQLExecDirect", "lookupProjectName");
  if (rc == SQL_SUCCESS) {
    rc = SQLFetch(run.stmt.get());
    if (rc == SQL_SUCCESS) {
      char name[511] = {};
      SQLLEN nameInd = 0;
      char nextText[odbc::kShortTextSize] = {};
      SQLLEN nextIdInd = 0;
      rc = SQLGetData(run.stmt.get(), 1, SQL_C_CHAR, name, sizeof name, &nameInd);
      reportStmtError(run, rc, "SQLGetData1", "lookupProjectName");
      if (nameInd != SQL_NULL_DATA) run.args.messageSet = name;
      rc = SQLGetData(run.stmt.get(), 2, SQL_C_CHAR, nextText, sizeof nextText, &nextIdInd);
      reportStmtError(run, rc, "SQLGetData2", "lookupProjectName");
      // Shown as stored, however wide (a 32-bit read narrows it silently);
      // NULL or nothing read shows as 0. Nothing depends on it.
      const odbc::ShortValue nextId = odbc::shortValue(nextText, nextIdInd, sizeof nextText);
      const std::string shown =
          nextId.whole || nextId.null || nextId.text.empty() ? std::to_string(nextId.value) : nextId.text;
      run.out.print("Message set %s found in PROJECT table Project key %d nextElementId %s\n",
                    run.args.messageSet.c_str(), run.projectKey, shown.c_str());
    } else if (rc == SQL_NO_DATA) {
      run.out.print("Messageset %s not found in PROJECT table\n", run.args.messageSet.c_str());
    } else {
      reportStmtError(run, rc, "SQLFetch", "lookupProjectName");
      run.out.print("Error fetching row - rc=%d\n", rc);
    }
  }
  rc = SQLFreeStmt(run.stmt.get(), SQL_CLOSE);
  reportStmtError(run, rc, "SQLFreeStmt", "lookupProjectName");
}

int getKELInfo(PurgeRun& run) {
  run.out.print("Looking for message set %s in %sPROJECT table\n", run.args.messageSet.c_str(),
                run.args.tablePrefix.c_str());
  char sql[kSqlSize];
  // The importers' name rule, so that the set purged is the one they write.
  const odbc::NameColumns names = odbc::findNameColumns(run.dbc.get(), run.args.tablePrefix);
  std::snprintf(sql, sizeof sql, "SELECT PROJECT_KEY, NEXT_ID FROM %sPROJECT AS S WHERE %s = ?",
                run.args.tablePrefix.c_str(), names.project);

  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, run.dbc.get(), run.stmt.out());
  reportStmtError(run, rc, "SQLAllocHandle", "getKELInfo");
  if (rc != SQL_SUCCESS) return rc;

  // The binding outlives this routine on the shared statement handle, so its
  // buffer and indicator live in the run context, not in this frame.
  run.nameIndicator = SQL_NTS;
  rc = SQLBindParameter(run.stmt.get(), 1, SQL_PARAM_INPUT,
                        SQL_C_CHAR,                    // value type
                        SQL_CHAR,                      // parameter type
                        254,                           // column size
                        0,                             // decimal digits
                        run.args.messageSet.data(),    // the name, NUL-terminated
                        0,                             // buffer length (input only)
                        &run.nameIndicator);           // SQL_NTS
  reportStmtError(run, rc, "SQLBindParameter1", "getKELInfo");
  SQLRETURN firstFailure = SQL_SUCCESS;
  const auto keepFirst = [&firstFailure](SQLRETURN code) {
    if (firstFailure == SQL_SUCCESS) firstFailure = code;
  };
  keepFirst(rc);

  rc = execDirect(run, sql);
  reportStmtError(run, rc, "SQLExecDirect", "getKELInfo");
  keepFirst(rc);
  if (rc == SQL_SUCCESS) {
    rc = SQLFetch(run.stmt.get());
    // A missing set is reported too: the run ends on it.
    reportStmtError(run, rc, "SQLFetch", "getKELInfo");
    if (rc == SQL_SUCCESS) {
      char keyText[odbc::kShortTextSize] = {};
      SQLLEN keyInd = 0;
      char nextText[odbc::kShortTextSize] = {};
      SQLLEN nextIdInd = 0;
      rc = SQLGetData(run.stmt.get(), 1, SQL_C_CHAR, keyText, sizeof keyText, &keyInd);
      reportStmtError(run, rc, "SQLGetData1", "getKELInfo");
      // Deleting by a key that was never read would hit another set.
      keepFirst(rc);
      const odbc::ShortValue key = odbc::shortValue(keyText, keyInd, sizeof keyText);
      if (key.fits()) {
        run.projectKey = static_cast<std::int16_t>(key.value);
      } else if (rc == SQL_SUCCESS) {
        // Narrowed, it would be another set's key.
        run.out.print("***** Message set %s has key %s, outside the 16-bit range (-32768 to 32767); "
                      "nothing was deleted\n",
                      run.args.messageSet.c_str(), key.text.c_str());
        run.keyOutOfRange = true;
      }
      // Unused; read as text as in lookupProjectName, never narrowed.
      rc = SQLGetData(run.stmt.get(), 2, SQL_C_CHAR, nextText, sizeof nextText, &nextIdInd);
      reportStmtError(run, rc, "SQLGetData2", "getKELInfo");
    } else if (rc == SQL_NO_DATA) {
      run.out.print("Messageset %s not found in PROJECT table\n", run.args.messageSet.c_str());
      keepFirst(rc);
    } else {
      run.out.print("Error fetching row - rc=%d\n", rc);
      keepFirst(rc);
    }
  }
  rc = SQLFreeStmt(run.stmt.get(), SQL_CLOSE);
  reportStmtError(run, rc, "SQLFreeStmt", "getKELInfo");
  keepFirst(rc);
  return firstFailure;
}

bool lockMessageSet(PurgeRun& run) {
  // Without a statement handle every delete reports that on its own.
  if (run.stmt.get() == SQL_NULL_HANDLE) return true;
  char sql[kSqlSize];
  std::snprintf(sql, sizeof sql, "UPDATE %sPROJECT SET NEXT_ID = NEXT_ID WHERE PROJECT_KEY = %d",
                run.args.tablePrefix.c_str(), run.projectKey);
  // Autocommit is on: the update holds the row only while it waits for an
  // import that holds it, so the deletes start after that import has ended.
  SQLRETURN rc = odbc::noRowAsNoData(run.stmt.get(), execDirect(run, sql));
  const bool locked = rc == SQL_SUCCESS || rc == SQL_NO_DATA;
  if (!locked) {
    run.out.print("***** Message set %s is locked by another run; nothing was deleted\n", run.args.messageSet.c_str());
    reportStmtError(run, rc, "SQLExecDirect", "lockMessageSet");
  }
  rc = SQLFreeStmt(run.stmt.get(), SQL_CLOSE);
  reportStmtError(run, rc, "SQLFreeStmt", "lockMessageSet");
  return locked;
}

void deleteTableInfo(PurgeRun& run, const char* table, const char* keyColumn) {
  run.out.print("Deleting entries from table %s\n", table);
  char sql[kSqlSize];
  std::snprintf(sql, sizeof sql, "DELETE FROM %s%s WHERE %s = %d", run.args.tablePrefix.c_str(), table, keyColumn,
                run.projectKey);
  SQLRETURN rc = odbc::noRowAsNoData(run.stmt.get(), execDirect(run, sql));
  if (rc == SQL_SUCCESS) {
    run.out.print("Entries deleted for table %s\n", table);
  } else if (rc == SQL_NO_DATA) {
    run.out.print("No entries found in table %s\n", table);
  } else {
    run.out.print("SQL error encountered trying to delete from table %s\n", table);
    reportStmtError(run, rc, "SQLExecDirect", "deleteTableInfo");
    run.deleteFailed = true;
  }
  rc = SQLFreeStmt(run.stmt.get(), SQL_CLOSE);
  reportStmtError(run, rc, "SQLFreeStmt", "deleteTableInfo");
}

int runSetpurge(PurgeRun& run, int argc, const char* const* argv) {
  run.out.print("TAVU Message Set removal utility V1.0 ***BETA1*** %s\n", MR_BUILD_DATE);
  const ArgsOutcome outcome = readCommandLine(run.out, argc, argv, run.args);
  if (outcome == ArgsOutcome::Help || outcome == ArgsOutcome::Version) return static_cast<int>(PurgeStatus::Done);
  if (outcome != ArgsOutcome::Run) return static_cast<int>(PurgeStatus::Usage);

  // Autocommit stays on, so each delete is committed as it completes.
  int rc = odbc::connectToKEL(run, {"Connection successful", false, false}, run.args.dsn.c_str(), run.args.user.c_str(),
                              run.args.password.c_str());
  if (rc == 0) {
    // As the importers do: a delete keeps no lock on another set's rows.
    rc = odbc::readCommittedOnMariadb(run.dbc.get());
    odbc::reportConnError(run, rc, "SQLSetConnectAttr(read_committed)", "connectToKEL");
  }
  if (rc != 0) {
    run.out.print("Unable to connect to KEL database %s - exiting program\n", run.args.dsn.c_str());
    return rc;
  }

  std::int16_t key = 0;
  if (classifyMessageSet(run.args.messageSet, key) == SetGivenAs::Key) {
    run.projectKey = key;
    lookupProjectName(run);
  } else {
    rc = getKELInfo(run);
    if (run.keyOutOfRange) {
      odbc::closeConnection(run);
      return static_cast<int>(PurgeStatus::KeyOutOfRange);
    }
    if (rc != 0) {
      odbc::closeConnection(run);
      return rc;
    }
  }

  if (!lockMessageSet(run)) {
    odbc::closeConnection(run);
    return static_cast<int>(PurgeStatus::SetLocked);
  }
  run.out.print("Deleting table information for message set id %d name %s\n", run.projectKey,
                run.args.messageSet.c_str());
  for (const TableKey& t : kDeletionList) {
    // Without its PROJECT row no run could reach the rows left behind: the
    // set stays listed, and setpurge by name finishes the job.
    if (run.deleteFailed && std::strcmp(t.table, "PROJECT") == 0) {
      run.out.print("***** Not all rows of message set %s could be deleted; its PROJECT row is kept, "
                    "run setpurge again to finish\n",
                    run.args.messageSet.c_str());
      continue;
    }
    deleteTableInfo(run, t.table, t.keyColumn);
  }
  run.out.print("Finished deleting entries for message set\n");

  odbc::closeConnection(run);
  return static_cast<int>(run.deleteFailed ? PurgeStatus::DeleteFailed : PurgeStatus::Done);
}

}  // namespace purge
