// The command line of setcreate and the rules for a new message set's name,
// checked before anything touches the database.
#pragma once

#include <cstddef>
#include <string>

#include "console/console.h"
#include "tool/tool_command_line.h"

namespace create {

// Longest name: the longest MESSAGESET the importers accept, shorter than
// the PROJECT.NAME column (254).
constexpr std::size_t kMaxSetName = 127;

// messageSet is the new set's name; user and password may be empty.
using CreateArgs = odbc::ToolArgs;
using odbc::ArgsOutcome;

// Reads the positional arguments (those not beginning with "-"), prints the
// usage text or the refusal message where needed.
ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, CreateArgs& args);

// True when the other programs can find and use a set of this name; else
// prints why not and returns false.
bool checkSetName(console::Console& out, const std::string& name);

}  // namespace create
