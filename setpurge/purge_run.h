// setpurge: deletes every row of one message set, table by table, each
// delete committed as it completes. The run context and its routines.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

#include "console/console.h"
#include "odbc/odbc_handle.h"
#include "odbc/short_value.h"
#include "purge_args.h"

namespace purge {

using odbc::OdbcHandle;

// Exit statuses of a run. A failed connect or name lookup ends the run with
// that call's own code instead (the connect's, or 100 for an unknown name).
enum class PurgeStatus : int {
  Done = 0,          // every table of the deletion list was emptied of the set
  Usage = 1,         // usage text shown, or an argument refused
  DeleteFailed = 2,  // the list was worked through but a delete hit a database error
  KeyOutOfRange = 3, // the set named has a key outside the 16-bit range; nothing was deleted
};

struct PurgeRun {
  explicit PurgeRun(console::Console& c) : out(c) {}
  // Disconnects silently when the closing sequence did not run.
  ~PurgeRun();
  PurgeRun(const PurgeRun&) = delete;
  PurgeRun& operator=(const PurgeRun&) = delete;

  console::Console& out;
  // Destroyed in reverse order: statement, connection, environment.
  OdbcHandle env{SQL_HANDLE_ENV};
  OdbcHandle dbc{SQL_HANDLE_DBC};
  OdbcHandle stmt{SQL_HANDLE_STMT};
  bool connected = false;

  PurgeArgs args;
  std::int16_t projectKey = 0;
  int errSw = 0;              // set by the reporter
  bool deleteFailed = false;  // a delete answered with a database error
  bool keyOutOfRange = false;  // the set named has a key no 16-bit value holds
  SQLLEN nameIndicator = SQL_NTS;  // of the name bound by getKELInfo
};

// Anything but SQL_SUCCESS prints the error line with the SQLSTATE of the
// first diagnostic record of `handle` and sets errSw.
void reportDbError(PurgeRun& run, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* operation,
                   const char* routine);
void reportEnvError(PurgeRun& run, SQLRETURN rc, const char* operation, const char* routine);
void reportConnError(PurgeRun& run, SQLRETURN rc, const char* operation, const char* routine);
void reportStmtError(PurgeRun& run, SQLRETURN rc, const char* operation, const char* routine);

// Connects with autocommit left on. 0 when connected, else the connect
// call's return code (after "Database connection to ... failed").
int connectToKEL(PurgeRun& run, const char* dsn, const char* user, const char* password);
// Frees the statement, disconnects, frees connection and environment.
void closeConnection(PurgeRun& run);

// The set given by key: shows its name; the deletes go on whatever it finds.
void lookupProjectName(PurgeRun& run);
// The set given by name: 0 with projectKey set, else the first failing code
// (100 when no set has the name); keyOutOfRange when its key is refused.
int getKELInfo(PurgeRun& run);
// Deletes the set's rows of one table.
void deleteTableInfo(PurgeRun& run, const char* table, const char* keyColumn);

// The whole run; returns the exit status.
int runSetpurge(PurgeRun& run, int argc, const char* const* argv);

}  // namespace purge
