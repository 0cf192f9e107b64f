// The command line of setshow: the connection data and the schema, checked
// before anything touches the database.
#pragma once

#include "console/console.h"
#include "tool/tool_command_line.h"

namespace show {

// messageSet stays empty.
using ShowArgs = odbc::ToolArgs;
using odbc::ArgsOutcome;

// Reads the positional arguments (those not beginning with "-"), prints the
// usage text or the refusal message where needed.
ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, ShowArgs& args);

}  // namespace show
