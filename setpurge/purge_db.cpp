// setpurge's connection and its one judge of ODBC return codes.
#include <cstring>

#include "purge_run.h"

namespace purge {

PurgeRun::~PurgeRun() {
  if (connected) {
    stmt.reset();
    SQLDisconnect(dbc.get());
  }
}

void reportDbError(PurgeRun& run, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* operation,
                   const char* routine) {
  if (rc == SQL_SUCCESS) return;
  SQLCHAR state[15];
  std::memset(state, 0, sizeof state);
  SQLSMALLINT stateLength = 0;
  // NOTE: only the first diagnostic record is read; reading further records
  // has crashed drivers under unixODBC.
  SQLRETURN diagRc = SQLGetDiagField(handleType, handle, 1, SQL_DIAG_SQLSTATE, state, sizeof state, &stateLength);
  if (diagRc != SQL_SUCCESS) {
    run.out.print("***** Unable to retrieve SQLSTATE\n");
    state[0] = '\0';
  }
  run.out.print("*****Database error %d during %s in routine %s SQLSTATUS %s\n", rc, operation, routine,
                reinterpret_cast<const char*>(state));
  run.errSw = 1;
}

void reportEnvError(PurgeRun& run, SQLRETURN rc, const char* operation, const char* routine) {
  reportDbError(run, rc, SQL_HANDLE_ENV, run.env.get(), operation, routine);
}

void reportConnError(PurgeRun& run, SQLRETURN rc, const char* operation, const char* routine) {
  reportDbError(run, rc, SQL_HANDLE_DBC, run.dbc.get(), operation, routine);
}

void reportStmtError(PurgeRun& run, SQLRETURN rc, const char* operation, const char* routine) {
  reportDbError(run, rc, SQL_HANDLE_STMT, run.stmt.get(), operation, routine);
}

int connectToKEL(PurgeRun& run, const char* dsn, const char* user, const char* password) {
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, run.env.out());
  reportEnvError(run, rc, "SQLAllocHandle", "connectToKEL");
  rc = SQLSetEnvAttr(run.env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER);
  reportEnvError(run, rc, "SQLSetEnvAttr", "connectToKEL");
  rc = SQLAllocHandle(SQL_HANDLE_DBC, run.env.get(), run.dbc.out());
  reportEnvError(run, rc, "SQLAllocHandle2", "connectToKEL");
  // A failed allocation does not stop here: the connect below fails and says so.
  // Autocommit stays on, so each delete is committed as it completes.

  run.out.print("Connecting to database %s using %s pw %s\n", dsn, user, "********");
  rc = SQLConnect(run.dbc.get(),
                  reinterpret_cast<SQLCHAR*>(const_cast<char*>(dsn)), SQL_NTS,       // data source name
                  reinterpret_cast<SQLCHAR*>(const_cast<char*>(user)), SQL_NTS,      // user
                  reinterpret_cast<SQLCHAR*>(const_cast<char*>(password)), SQL_NTS);  // password
  reportConnError(run, rc, "SQLConnect", "connectToKEL");
  // SQL_SUCCESS_WITH_INFO leaves the connection open although it counts as failed.
  run.connected = rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
  if (rc != SQL_SUCCESS) {
    run.out.print("Database connection to %s failed\n", dsn);
    run.errSw = 1;
    return rc;
  }
  run.out.print("Connection successful %s\n", dsn);
  return 0;
}

void closeConnection(PurgeRun& run) {
  run.stmt.reset();
  if (run.connected) SQLDisconnect(run.dbc.get());
  run.connected = false;
  run.dbc.reset();
  run.env.reset();
}

}  // namespace purge
