// setcreate: adds one empty message set, its PROJECT row and its "Parser"
// attribute, with the repository's next key, in one transaction. The run
// context and its routines.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <string>

#include "console/console.h"
#include "create_args.h"
#include "tool/tool_connection.h"

namespace create {

// Exit statuses of a run. A failed connect ends the run with the connect
// call's own code instead.
enum class CreateStatus : int {
  Created = 0,      // the set was committed; also --help, --version
  Usage = 1,        // usage text shown, or an argument refused
  WriteFailed = 2,  // a database error; everything was rolled back
  NameRefused = 3,  // the name is empty, too long or holds what a name may not; nothing was read
  NameExists = 4,   // a set of that name exists already; nothing was written
  KeyRefused = 5,   // the repository's next key is missing, not a 16-bit key, the last one, or taken; nothing was written
};

struct CreateRun : odbc::ToolConnection {
  explicit CreateRun(console::Console& c) : ToolConnection(c) {}

  CreateArgs args;
  std::string timestamp;       // "%Y-%m-%d-%H.%M.%S", of the run's start
  std::int16_t projectKey = 0;  // the new set's, once read
};

// Reports a call made on the run's statement handle (odbc::reportStmtError).
inline void reportStmtError(CreateRun& run, SQLRETURN rc, const char* operation, const char* routine) {
  odbc::reportStmtError(run, run.stmt.get(), rc, operation, routine);
}

// Each returns Created to go on, or the status that ends the run (errSw set
// when it is a database error).
// Locks the REPOSITORY row and reads its NEXT_PROJECT_KEY into projectKey.
CreateStatus getNextProjectKey(CreateRun& run);
// Refuses a name that a set has already, and a key that a set holds.
CreateStatus findExistingSet(CreateRun& run);
// Writes the PROJECT row and the "Parser" attribute, and advances
// NEXT_PROJECT_KEY.
CreateStatus createProject(CreateRun& run);

// The whole run; returns the exit status.
int runSetcreate(CreateRun& run, int argc, const char* const* argv);

}  // namespace create
