// setshow: lists every message set with its messages over a read-only
// connection. The run context and its routines.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

#include "console/console.h"
#include "odbc/odbc_handle.h"
#include "odbc/short_value.h"
#include "show_args.h"

namespace show {

using odbc::OdbcHandle;

// Exit statuses of a run. A failed connect ends the run with the connect
// call's own code instead.
enum class ShowStatus : int {
  Listed = 0,         // every set listed (an empty PROJECT table included)
  Usage = 1,          // usage text shown, or an argument refused
  ListingFailed = 2,  // PROJECT could not be read, or the listing stopped at a database error
};

struct ShowRun {
  explicit ShowRun(console::Console& c) : out(c) {}
  // Disconnects silently when the closing sequence did not run.
  ~ShowRun();
  ShowRun(const ShowRun&) = delete;
  ShowRun& operator=(const ShowRun&) = delete;

  console::Console& out;
  // Destroyed in reverse order: statement, connection, environment.
  OdbcHandle env{SQL_HANDLE_ENV};
  OdbcHandle dbc{SQL_HANDLE_DBC};
  OdbcHandle stmt{SQL_HANDLE_STMT};  // the message set list
  bool connected = false;

  ShowArgs args;
  int errSw = 0;  // set by the reporter; ends both listing loops
};

// Anything but SQL_SUCCESS prints the error line with the SQLSTATE of the
// first diagnostic record of `handle` and sets errSw.
void reportDbError(ShowRun& run, SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* operation,
                   const char* routine);
void reportEnvError(ShowRun& run, SQLRETURN rc, const char* operation, const char* routine);
void reportConnError(ShowRun& run, SQLRETURN rc, const char* operation, const char* routine);
// `stmt` is the statement the call was made on (set list or message list).
void reportStmtError(ShowRun& run, SQLHANDLE stmt, SQLRETURN rc, const char* operation, const char* routine);

// Connects read-only. 0 when connected, else the connect call's return code
// (after "Database connection to ... failed").
int connectToKEL(ShowRun& run, const char* dsn, const char* user, const char* password);
// Frees the statement, disconnects, frees connection and environment.
void closeConnection(ShowRun& run);

// Lists the messages of one set on a statement of its own. The key is wide:
// a set whose key is outside 16 bits still lists its own messages.
void getAllMessages(ShowRun& run, long long projectKey);

// The whole run; returns the exit status.
int runSetshow(ShowRun& run, int argc, const char* const* argv);

}  // namespace show
