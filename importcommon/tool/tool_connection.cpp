// The maintenance tools' connection and reporter.
#include "tool/tool_connection.h"

#include <cstring>

#include "console/password_mask.h"
#include "odbc/diag_messages.h"

namespace odbc {

// Does nothing once closeConnection has run, since that clears connected. On an early exit the
// statement goes first, while its connection is still open; the connection and environment handles
// are left to their own members, destroyed after this body.
ToolConnection::~ToolConnection() {
  if (connected) {
    stmt.reset();
    SQLDisconnect(dbc.get());
  }
}

void reportDbError(ToolConnection& c, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* operation,
                   const char* routine) {
  // SQL_SUCCESS_WITH_INFO is not let through, so a mere warning is printed and sets errSw like an
  // error.
  if (rc == SQL_SUCCESS) return;
  SQLCHAR state[15];
  std::memset(state, 0, sizeof state);
  SQLSMALLINT stateLength = 0;
  // The SQLSTATE comes from record 1; the messages below cover every record.
  SQLRETURN diagRc = SQLGetDiagField(handleType, handle, 1, SQL_DIAG_SQLSTATE, state, sizeof state, &stateLength);
  // SQL_NO_DATA, meaning the handle holds no record, also lands here. The state is emptied so that
  // the error line below still prints, ending after SQLSTATUS.
  if (diagRc != SQL_SUCCESS) {
    c.out.print("***** Unable to retrieve SQLSTATE\n");
    state[0] = '\0';
  }
  c.out.print("*****Database error %d during %s in routine %s SQLSTATUS %s\n", rc, operation, routine,
              reinterpret_cast<const char*>(state));
  printDiagMessages(c.out, &SQLGetDiagRec, handleType, handle);
  // Nothing here clears the switch again, so callers can make several calls and test it once
  // afterwards.
  c.errSw = 1;
}

void reportEnvError(ToolConnection& c, SQLRETURN rc, const char* operation, const char* routine) {
  reportDbError(c, rc, SQL_HANDLE_ENV, c.env.get(), operation, routine);
}

void reportConnError(ToolConnection& c, SQLRETURN rc, const char* operation, const char* routine) {
  reportDbError(c, rc, SQL_HANDLE_DBC, c.dbc.get(), operation, routine);
}

void reportStmtError(ToolConnection& c, SQLHANDLE stmt, SQLRETURN rc, const char* operation, const char* routine) {
  reportDbError(c, rc, SQL_HANDLE_STMT, stmt, operation, routine);
}

int connectToKEL(ToolConnection& c, const ToolConnectTexts& texts, const char* dsn, const char* user,
                 const char* password) {
  SQLRETURN rc = SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, c.env.out());
  reportEnvError(c, rc, "SQLAllocHandle", "connectToKEL");
  // The ODBC version has to be set before a connection handle is allocated from the environment;
  // the driver manager refuses that allocation otherwise.
  rc = SQLSetEnvAttr(c.env.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER);
  reportEnvError(c, rc, "SQLSetEnvAttr", "connectToKEL");
  rc = SQLAllocHandle(SQL_HANDLE_DBC, c.env.get(), c.dbc.out());
  // Reported on the environment, because ODBC puts the diagnostics of a failed allocation on the
  // handle it was to be made from.
  reportEnvError(c, rc, "SQLAllocHandle2", "connectToKEL");
  // A failed allocation does not stop here: the connect below fails and says so.

  if (texts.readOnly) {
    rc = SQLSetConnectAttr(c.dbc.get(), SQL_ATTR_ACCESS_MODE, reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY),
                           SQL_IS_INTEGER);
    reportConnError(c, rc, "SQLSetConnectAttr", "connectToKEL");
  }
  // Set before connecting, so that no statement of the tool can run in autocommit mode.
  if (texts.manualCommit) {
    rc = SQLSetConnectAttr(c.dbc.get(), SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                           SQL_IS_INTEGER);
    reportConnError(c, rc, "SQLSetConnectAttr(autocommit_off)", "connectToKEL");
  }

  // The tools take a missing user: say so rather than print an empty name.
  if (*user == '\0') {
    // With neither user nor password the line ends at "with no user"; with a password alone, " pw
    // " and the fixed mask follow.
    const char* pw = *password == '\0' ? "" : " pw ";
    c.out.print("Connecting to database %s with no user%s%s\n", dsn, pw, *pw == '\0' ? "" : console::kPasswordMask);
  } else {
    c.out.print("Connecting to database %s using %s pw %s\n", dsn, user, console::kPasswordMask);
  }
  rc = SQLConnect(c.dbc.get(),
                  reinterpret_cast<SQLCHAR*>(const_cast<char*>(dsn)), SQL_NTS,       // data source name
                  reinterpret_cast<SQLCHAR*>(const_cast<char*>(user)), SQL_NTS,      // user
                  reinterpret_cast<SQLCHAR*>(const_cast<char*>(password)), SQL_NTS);  // password
  reportConnError(c, rc, "SQLConnect", "connectToKEL");
  // SQL_SUCCESS_WITH_INFO leaves the connection open although it counts as failed.
  c.connected = rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
  // SQL_SUCCESS_WITH_INFO takes this path too: the caller gets a nonzero code while connected is
  // true, so the connection still has to be closed.
  if (rc != SQL_SUCCESS) {
    // Asked before any other call on the connection handle, as the next one would discard the
    // diagnostics of SQLConnect. IM002 is the state for a data source name that was not found.
    if (hasSqlState(&SQLGetDiagField, SQL_HANDLE_DBC, c.dbc.get(), "IM002")) printDataSourceHint(c.out, dsn, odbciniIsSet());
    c.out.print("Database connection to %s failed\n", dsn);
    c.errSw = 1;
    return rc;
  }
  c.out.print("%s %s\n", texts.connected, dsn);
  return 0;
}

// Works from the innermost handle outwards: ODBC does not free a connection handle that is still
// connected, nor an environment that still has connections. It can also be called when connecting
// failed.
void closeConnection(ToolConnection& c) {
  c.stmt.reset();
  if (c.connected) SQLDisconnect(c.dbc.get());
  c.connected = false;
  c.dbc.reset();
  c.env.reset();
}

}  // namespace odbc
