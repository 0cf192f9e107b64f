// Opening the importers' connection, ending their one transaction and closing
// the connection; the context's safety-net cleanup.
#include "odbc/dbms.h"
#include "odbc/diag_messages.h"
#include "repository.h"
#include "statement.h"

namespace repo {

void StatementCache::free() {
  current = nullptr;
  prepared.clear();
  failedPrepare.reset();
  row = nullptr;
  waitingOrder.clear();
  waiting.clear();
  waitingRows = 0;
  stmt.reset();
}

void StatementCache::forget() {
  for (auto& [text, statement] : prepared) statement->handle.forget();
  if (failedPrepare) failedPrepare->handle.forget();
  for (auto& [text, rows] : waiting) {
    for (auto& [size, handle] : rows->bySize) handle->forget();
  }
  stmt.forget();
  free();
}

void RepositoryContext::release() {
  statements.free();
  if (connection.connected) {
    // No rollback here: an abandoned transaction is the database's affair.
    // ODBC refuses to disconnect with a manual-commit transaction open
    // (SQLSTATE 25000); that failure is expected and not reported.
    SQLDisconnect(connection.dbc.get());
    connection.connected = false;
  }
  connection.dbc.reset();
  connection.env.reset();
}

void RepositoryContext::startOver() {
  statements = {};
  attempt = {};
}

namespace {

// The set's lock would otherwise make imports into other sets wait, and the
// context read could miss what the import before it committed.
SQLRETURN readCommittedOnMariadb(RepositoryContext& ctx) {
  const SQLRETURN rc = odbc::readCommittedOnMariadb(ctx.connection.dbc.get());
  reportConnError(ctx, rc, "SQLSetConnectAttr(read_committed)", "connectToKEL");
  return rc;
}

}  // namespace

int connectToKEL(RepositoryContext& ctx, const char* dsn, const char* user, const char* password) {
  console::Console& con = ctx.rs.con;
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, ctx.connection.env.out());
  reportEnvError(ctx, rc, "SQLAllocHandle", "connectToKEL");
  rc = SQLSetEnvAttr(ctx.connection.env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3),
                     SQL_IS_INTEGER);
  reportEnvError(ctx, rc, "SQLSetEnvAttr", "connectToKEL");
  rc = SQLAllocHandle(SQL_HANDLE_DBC, ctx.connection.env.get(), ctx.connection.dbc.out());
  reportEnvError(ctx, rc, "SQLAllocHandle2", "connectToKEL");
  if (ctx.rs.errSw) {
    con.print("Error allocating handles - unable to access KEL database\n");
    return -1;
  }

  rc = SQLSetConnectAttr(ctx.connection.dbc.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                         SQL_IS_INTEGER);
  reportConnError(ctx, rc, "SQLSetConnectAttr(autocommit_off)", "connectToKEL");

  con.print("Connecting to database %s using %s pw %s\n", dsn, user, kPasswordMask);
  // SQLConnect takes non-const texts; copies keep the caller's strings intact.
  std::string dsnText(dsn);
  std::string userText(user);
  std::string passwordText(password);
  rc = ctx.connection.api.connect(ctx.connection.dbc.get(), reinterpret_cast<SQLCHAR*>(dsnText.data()), SQL_NTS,
                       reinterpret_cast<SQLCHAR*>(userText.data()), SQL_NTS,
                       reinterpret_cast<SQLCHAR*>(passwordText.data()), SQL_NTS);
  // With SQL_SUCCESS_WITH_INFO the connection is open though the run stops:
  // the context must still disconnect it.
  ctx.connection.connected = SQL_SUCCEEDED(rc);
  reportConnError(ctx, rc, "SQLConnect", "connectToKEL");
  if (rc != SQL_SUCCESS) {
    if (odbc::hasSqlState(ctx.connection.api.getDiagField, SQL_HANDLE_DBC, ctx.connection.dbc.get(), "IM002")) {
      odbc::printDataSourceHint(con, dsn, odbc::odbciniIsSet());
    }
    con.print("Database connection to %s failed\n", dsn);
    ctx.rs.setError();
    return rc;
  }
  con.print("Connection successful %s\n", dsn);
  return readCommittedOnMariadb(ctx);
}

void finishTransaction(RepositoryContext& ctx) {
  common::RunState& rs = ctx.rs;
  // A failure sets errSw: the attempt is rolled back and replayed.
  detail::sendWaiting(ctx);
  if (rs.errSw == 0 && !rs.parms.reportOnly) {
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, ctx.connection.dbc.get(), SQL_COMMIT);
    reportConnError(ctx, rc, "SQLEndTran(Commit)", "main");
  } else {
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, ctx.connection.dbc.get(), SQL_ROLLBACK);
    reportConnError(ctx, rc, "SQLEndTran(RollBack)", "main");
    // errSw is tested after the rollback's own report on purpose: a failed
    // rollback in a report-only run prints the error pair.
    if (rs.errSw) {
      rs.con.print("***** Errors were detected updating the KEL database\n");
      rs.con.print("***** Database changes have been rolled back\n");
    } else {
      rs.con.print("***** Report only switch was selected\n");
      rs.con.print("***** Database has not been changed\n");
    }
  }
}

void closeConnection(RepositoryContext& ctx) {
  // The statements go with the connection: freeing each first costs
  // PostgreSQL's driver a round trip for every prepared statement. A driver
  // that will not disconnect with statements open (SQLite's) has them freed
  // and is asked again; only that answer is reported.
  SQLRETURN rc = SQLDisconnect(ctx.connection.dbc.get());
  if (SQL_SUCCEEDED(rc)) {
    ctx.statements.forget();
  } else {
    ctx.statements.free();
    rc = SQLDisconnect(ctx.connection.dbc.get());
  }
  ctx.connection.connected = false;
  reportConnError(ctx, rc, "SQLDisconnect", ctx.rs.rules.mainRoutine);
  ctx.connection.dbc.reset();
  ctx.connection.env.reset();
}

void endTransaction(RepositoryContext& ctx) {
  finishTransaction(ctx);
  closeConnection(ctx);
}

bool retryAfterConflict(RepositoryContext& ctx, int retriesDone, int retryLimit) {
  common::RunState& rs = ctx.rs;
  if (ctx.attempt.conflictState.empty() || rs.errSw == 0 || retriesDone >= retryLimit || !ctx.connection.connected) return false;
  ctx.statements.free();
  // The engine has already undone the transaction (Galera at a failed
  // commit, every engine at a deadlock); this ends what is left of it.
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, ctx.connection.dbc.get(), SQL_ROLLBACK);
  reportConnError(ctx, rc, "SQLEndTran(RollBack)", ctx.rs.rules.mainRoutine);
  if (rc != SQL_SUCCESS) return false;
  rs.con.print("***** Transaction conflict (SQLSTATE %s): retrying, attempt %d of %d\n", ctx.attempt.conflictState.c_str(),
               retriesDone + 1, retryLimit);
  ctx.startOver();
  return true;
}

}  // namespace repo
