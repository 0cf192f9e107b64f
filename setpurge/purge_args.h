// The command line of setpurge: the message set, the connection data and the
// schema, checked before anything touches the database.
#pragma once

#include "console/console.h"
#include "tool/tool_command_line.h"

namespace purge {

// messageSet is a set name, or a project key as text.
using PurgeArgs = odbc::ToolArgs;
using odbc::ArgsOutcome;
using odbc::classifyMessageSet;
using odbc::SetGivenAs;

// Reads the positional arguments (those not beginning with "-"), prints the
// usage text or the refusal message where needed.
ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, PurgeArgs& args);

}  // namespace purge
