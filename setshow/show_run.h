// setshow: lists every message set with its messages over a read-only
// connection. The run context and its routines.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include "console/console.h"
#include "odbc/short_value.h"
#include "tool/tool_connection.h"
#include "show_args.h"

namespace show {

// Exit statuses of a run. A failed connect ends the run with the connect
// call's own code instead.
enum class ShowStatus : int {
  Listed = 0,         // every set listed (an empty PROJECT table included); also --help, --version
  Usage = 1,          // usage text shown, or an argument refused
  ListingFailed = 2,  // PROJECT could not be read, or the listing stopped at a database error
};

struct ShowRun : odbc::ToolConnection {
  explicit ShowRun(console::Console& c) : ToolConnection(c) {}

  ShowArgs args;
  // stmt holds the message set list; errSw ends both listing loops.
};

// Calls on the set list or on a message list are reported through this.
using odbc::reportStmtError;

// Lists the messages of one set on a statement of its own. The key is wide:
// a set whose key is outside 16 bits still lists its own messages.
void getAllMessages(ShowRun& run, long long projectKey);

// The whole run; returns the exit status.
int runSetshow(ShowRun& run, int argc, const char* const* argv);

}  // namespace show
