// The one judge of ODBC return codes: prints the database error line with
// the SQLSTATE of the first diagnostic record, the driver's message of every
// record, and sets errSw.
#include <cstring>

#include "odbc/diag_messages.h"
#include "repository.h"

namespace repo {

void reportDbError(RepositoryContext& ctx, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle,
                   const char* operation, const char* routine) {
  // Only SQL_SUCCESS passes: SQL_SUCCESS_WITH_INFO and SQL_NO_DATA count as
  // errors. Routines that expect SQL_NO_DATA test for it before calling here.
  if (rc == SQL_SUCCESS) return;
  char sqlState[15] = {};
  SQLSMALLINT length = 0;
  // The SQLSTATE comes from record 1; the messages below cover every record.
  const SQLRETURN diagRc =
      ctx.connection.api.getDiagField(handleType, handle, 1, SQL_DIAG_SQLSTATE, sqlState, sizeof sqlState, &length);
  if (diagRc != SQL_SUCCESS) {
    ctx.rs.con.print("***** Unable to retrieve SQLSTATE diagrc %d for %s in routine %s\n", diagRc,
                     operation, routine);
    sqlState[0] = '\0';
  }
  sqlState[sizeof sqlState - 1] = '\0';
  // A conflict is worth a retry only when it is what broke the attempt:
  // errors after the first follow from it.
  if (ctx.rs.errSw == 0 && (std::strcmp(sqlState, "40001") == 0 || std::strcmp(sqlState, "40P01") == 0)) {
    ctx.attempt.conflictState = sqlState;
  }
  ctx.attempt.databaseErrorReported = true;
  ctx.rs.con.print("*****Database error %d during %s in routine %s SQLSTATE %s\n", rc, operation, routine,
                   sqlState);
  odbc::printDiagMessages(ctx.rs.con, ctx.connection.api.getDiagRec, handleType, handle);
  ctx.rs.setError();
}

void reportEnvError(RepositoryContext& ctx, SQLRETURN rc, const char* operation, const char* routine) {
  reportDbError(ctx, rc, SQL_HANDLE_ENV, ctx.connection.env.get(), operation, routine);
}

void reportConnError(RepositoryContext& ctx, SQLRETURN rc, const char* operation, const char* routine) {
  reportDbError(ctx, rc, SQL_HANDLE_DBC, ctx.connection.dbc.get(), operation, routine);
}

void reportStmtError(RepositoryContext& ctx, SQLRETURN rc, const char* operation, const char* routine) {
  reportDbError(ctx, rc, SQL_HANDLE_STMT, ctx.statements.active(), operation, routine);
}

}  // namespace repo
