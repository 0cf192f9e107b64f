// setshow's run: every message set by key, each followed by its messages.
#include "show_run.h"

#include <cstdio>
#include <cstring>

namespace show {

namespace {

// Statement texts hold a prefix of at most 511 characters.
constexpr std::size_t kSqlSize = 1200;

SQLRETURN prepare(SQLHANDLE stmt, char* sql) {
  return SQLPrepare(stmt, reinterpret_cast<SQLCHAR*>(sql), static_cast<SQLINTEGER>(std::strlen(sql)));
}

// The next row, moving on to a further result set when one follows the
// current one. SQL_NO_DATA means the list is complete.
SQLRETURN fetchNext(SQLHANDLE stmt) {
  SQLRETURN rc = SQLFetch(stmt);
  if (rc == SQL_NO_DATA && SQLMoreResults(stmt) == SQL_SUCCESS) rc = SQLFetch(stmt);
  return rc;
}

}  // namespace

void getAllMessages(ShowRun& run, long long projectKey) {
  char sql[kSqlSize];
  std::snprintf(sql, sizeof sql, "SELECT ID_VALUE, IDENTIFIER FROM %sM_MESSAGE WHERE PROJECT=%lld ORDER BY ID_VALUE",
                run.args.tablePrefix.c_str(), projectKey);

  // A statement of its own: the set list stays open on run.stmt meanwhile.
  odbc::OdbcHandle messages(SQL_HANDLE_STMT);
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, run.dbc.get(), messages.out());
  reportStmtError(run, messages.get(), rc, "SQLAllocHandle", "getAllMessages");
  rc = prepare(messages.get(), sql);
  reportStmtError(run, messages.get(), rc, "SQLPrepare", "getAllMessages");
  rc = SQLExecute(messages.get());
  reportStmtError(run, messages.get(), rc, "SQLExecute", "getAllMessages");

  if (rc == SQL_SUCCESS && run.errSw == 0) {
    rc = SQLFetch(messages.get());
    // No rows is a set without messages, not an error.
    if (rc != SQL_NO_DATA) reportStmtError(run, messages.get(), rc, "SQLFetch", "getAllMessages");
    if (rc == SQL_SUCCESS) {
      while (run.errSw == 0) {
        // Fresh per row, so a NULL column shows empty rather than the row before.
        SQLINTEGER id = 0;
        SQLLEN idInd = 0;
        char identifier[511] = {};
        SQLLEN identifierInd = 0;
        rc = SQLGetData(messages.get(), 1, SQL_C_SLONG, &id, 0, &idInd);
        reportStmtError(run, messages.get(), rc, "SQLGetData1", "getAllMessages");
        rc = SQLGetData(messages.get(), 2, SQL_C_CHAR, identifier, sizeof identifier, &identifierInd);
        reportStmtError(run, messages.get(), rc, "SQLGetData2", "getAllMessages");
        run.out.print("   %6.6d %s\n", static_cast<int>(id), identifier);

        rc = fetchNext(messages.get());
        if (rc != SQL_NO_DATA) reportStmtError(run, messages.get(), rc, "SQLFetch2", "getAllMessages");
        if (rc != SQL_SUCCESS) break;
      }
    }
  }
  messages.reset();
}

int runSetshow(ShowRun& run, int argc, const char* const* argv) {
  run.out.print("TAVU Message Set list utility V1.1\n");
  const ArgsOutcome outcome = readCommandLine(run.out, argc, argv, run.args);
  if (outcome == ArgsOutcome::Help || outcome == ArgsOutcome::Version) return static_cast<int>(ShowStatus::Listed);
  if (outcome != ArgsOutcome::Run) return static_cast<int>(ShowStatus::Usage);

  int connectRc = odbc::connectToKEL(run, {"Connected to database", true, false}, run.args.dsn.c_str(),
                                     run.args.user.c_str(), run.args.password.c_str());
  if (connectRc != 0) {
    run.out.print("Unable to connect to KEL database %s - exiting program\n", run.args.dsn.c_str());
    return connectRc;
  }

  char sql[kSqlSize];
  std::snprintf(sql, sizeof sql, "SELECT PROJECT_KEY, NEXT_ID, NAME FROM %sPROJECT ORDER BY PROJECT_KEY",
                run.args.tablePrefix.c_str());
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_STMT, run.dbc.get(), run.stmt.out());
  reportStmtError(run, run.stmt.get(), rc, "SQLAllocHandle", "main");
  rc = prepare(run.stmt.get(), sql);
  reportStmtError(run, run.stmt.get(), rc, "SQLPrepare", "main");
  rc = SQLExecute(run.stmt.get());
  reportStmtError(run, run.stmt.get(), rc, "SQLExecute", "main");

  ShowStatus status = ShowStatus::Listed;
  if (rc != SQL_SUCCESS || run.errSw != 0) {
    run.out.print("Unable to access PROJECT table in database %s\n", run.args.dsn.c_str());
    status = ShowStatus::ListingFailed;
  } else {
    run.out.print("\nId   NxtElem Name\n   Msg ID Message Name\n\n");
    rc = SQLFetch(run.stmt.get());
    // Reported even when the table is empty; that still is a complete listing.
    reportStmtError(run, run.stmt.get(), rc, "SQLFetch", "main");
    const bool emptyTable = rc == SQL_NO_DATA;
    if (rc == SQL_SUCCESS) {
      while (run.errSw == 0) {
        // Fresh per row, so a NULL column shows empty rather than the row before.
        char keyText[odbc::kShortTextSize] = {};
        SQLLEN keyInd = 0;
        char nextText[odbc::kShortTextSize] = {};
        SQLLEN nextIdInd = 0;
        char name[511] = {};
        SQLLEN nameInd = 0;
        rc = SQLGetData(run.stmt.get(), 1, SQL_C_CHAR, keyText, sizeof keyText, &keyInd);
        reportStmtError(run, run.stmt.get(), rc, "SQLGetData1", "main");
        const bool keyRead = rc == SQL_SUCCESS;
        rc = SQLGetData(run.stmt.get(), 2, SQL_C_CHAR, nextText, sizeof nextText, &nextIdInd);
        reportStmtError(run, run.stmt.get(), rc, "SQLGetData2", "main");
        rc = SQLGetData(run.stmt.get(), 3, SQL_C_CHAR, name, sizeof name, &nameInd);
        reportStmtError(run, run.stmt.get(), rc, "SQLGetData3", "main");
        // A key too wide for 16 bits is shown in full and its own messages
        // listed: narrowed, it would show another set's. A key that could not
        // be read shows as 0, and the reported error ends the listing.
        const odbc::ShortValue key = odbc::shortValue(keyText, keyInd, sizeof keyText);
        // NEXT_ID too is shown as stored, however wide (a 32-bit read
        // narrows it silently); NULL or nothing read shows as 0.
        const odbc::ShortValue nextId = odbc::shortValue(nextText, nextIdInd, sizeof nextText);
        char nextShown[odbc::kShortTextSize + 8];
        if (nextId.whole || nextId.null || nextId.text.empty()) {
          std::snprintf(nextShown, sizeof nextShown, "%6.6lld", nextId.value);
        } else {
          std::snprintf(nextShown, sizeof nextShown, "%6s", nextId.text.c_str());
        }
        if (key.whole || !keyRead) {
          run.out.print("%5.5lld %s %s\n", key.value, nextShown, name);
          getAllMessages(run, key.value);
        } else {
          run.out.print("%5s %s %s\n", key.text.c_str(), nextShown, name);
          run.out.print("***** Message set %s has key %s, not a whole number: its messages are not listed\n", name,
                        key.text.c_str());
        }

        rc = fetchNext(run.stmt.get());
        if (rc != SQL_NO_DATA) reportStmtError(run, run.stmt.get(), rc, "SQLFetch2", "main");
        if (rc != SQL_SUCCESS) break;
      }
    }
    if (!emptyTable && run.errSw != 0) status = ShowStatus::ListingFailed;
  }
  odbc::closeConnection(run);
  return static_cast<int>(status);
}

}  // namespace show
