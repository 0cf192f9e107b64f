// The connection of the set tools (setcreate, setpurge, setshow) and their
// one judge of ODBC return codes. Each tool passes in what is its own.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include "console/console.h"
#include "odbc/odbc_handle.h"

namespace odbc {

// What a tool's connection does its own way.
struct ToolConnectTexts {
  const char* connected;  // the success line, before the data source name
  bool readOnly;          // ask for a read-only connection before connecting
  bool manualCommit;      // autocommit off: the tool ends its transaction itself
};

// Console, handles and error switch of a tool's run; the tool's run context
// derives from it. Autocommit stays on unless the tool asks for manual commit.
struct ToolConnection {
  explicit ToolConnection(console::Console& c) : out(c) {}
  // Disconnects silently when the closing sequence did not run.
  ~ToolConnection();
  ToolConnection(const ToolConnection&) = delete;
  ToolConnection& operator=(const ToolConnection&) = delete;

  console::Console& out;
  // Destroyed in reverse order: statement, connection, environment.
  OdbcHandle env{SQL_HANDLE_ENV};
  OdbcHandle dbc{SQL_HANDLE_DBC};
  OdbcHandle stmt{SQL_HANDLE_STMT};
  bool connected = false;
  int errSw = 0;  // set by the reporter
};

// Anything but SQL_SUCCESS prints the error line with the SQLSTATE of the
// first diagnostic record of `handle`, then the driver's message of every
// record on "*****" lines, and sets errSw.
void reportDbError(ToolConnection& c, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* operation,
                   const char* routine);
void reportEnvError(ToolConnection& c, SQLRETURN rc, const char* operation, const char* routine);
void reportConnError(ToolConnection& c, SQLRETURN rc, const char* operation, const char* routine);
// `stmt` is the statement the call was made on.
void reportStmtError(ToolConnection& c, SQLHANDLE stmt, SQLRETURN rc, const char* operation, const char* routine);

// 0 when connected, else the connect call's return code (after "Database
// connection to ... failed").
int connectToKEL(ToolConnection& c, const ToolConnectTexts& texts, const char* dsn, const char* user,
                 const char* password);
// Frees the statement, disconnects, frees connection and environment.
void closeConnection(ToolConnection& c);

}  // namespace odbc
