// setpurge: deletes every row of one message set, table by table, each
// delete committed as it completes. The run context and its routines.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>

#include "console/console.h"
#include "odbc/short_value.h"
#include "tool/tool_connection.h"
#include "purge_args.h"

namespace purge {

// Exit statuses of a run. A failed connect or name lookup ends the run with
// that call's own code instead (the connect's, or 100 for an unknown name).
enum class PurgeStatus : int {
  Done = 0,          // every table of the deletion list was emptied of the set; also --help, --version
  Usage = 1,         // usage text shown, or an argument refused
  DeleteFailed = 2,  // a delete hit a database error; the others ran, the set's PROJECT row was kept
  KeyOutOfRange = 3,  // the set named has a key outside the 16-bit range; nothing was deleted
  SetLocked = 4,      // the set stayed locked by another run past the wait; nothing was deleted
};

struct PurgeRun : odbc::ToolConnection {
  explicit PurgeRun(console::Console& c) : ToolConnection(c) {}

  PurgeArgs args;
  std::int16_t projectKey = 0;
  bool deleteFailed = false;       // a delete answered with a database error
  bool keyOutOfRange = false;      // the set named has a key no 16-bit value holds
  SQLLEN nameIndicator = SQL_NTS;  // of the name bound by getKELInfo
};

// Reports a call made on the run's statement handle (odbc::reportStmtError).
inline void reportStmtError(PurgeRun& run, SQLRETURN rc, const char* operation, const char* routine) {
  odbc::reportStmtError(run, run.stmt.get(), rc, operation, routine);
}

// The set given by key: shows its name; the deletes go on whatever it finds.
void lookupProjectName(PurgeRun& run);
// The set given by name: 0 with projectKey set, else the first failing code
// (100 when no set has the name); keyOutOfRange when its key is refused.
int getKELInfo(PurgeRun& run);
// Waits until no other run holds the set's PROJECT row (an import into it
// ends first), then goes on. False, after its message, when the wait failed.
bool lockMessageSet(PurgeRun& run);
// Deletes the set's rows of one table.
void deleteTableInfo(PurgeRun& run, const char* table, const char* keyColumn);

// The whole run; returns the exit status.
int runSetpurge(PurgeRun& run, int argc, const char* const* argv);

}  // namespace purge
