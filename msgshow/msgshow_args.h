// The command line of msgshow: switches, the message set and message, and
// the connection data, checked before anything touches the database.
#pragma once

#include <string>

#include "console/console.h"
#include "tool/tool_command_line.h"

namespace msgshow {

enum class Format { Tree, Xsd, Dtd, Json };

struct MsgshowArgs {
  Format format = Format::Tree;
  std::string outputFile;  // "" for standard output
  std::string messageName;
  odbc::ToolArgs tool;     // messageSet, dsn, user, password, tablePrefix
};

enum class ArgsOutcome {
  Run,      // arguments complete and acceptable
  Usage,    // usage text printed: status 1
  Help,     // --help: usage printed, status 0
  Version,  // --version: banner printed, status 0
  Refused,  // an argument was refused, its message printed: status 1
};

void printBanner(console::Console& out);

// Reads switches (-f FORMAT, -o FILE, each also written joined to its
// value, --help, --version) and the positional arguments. Any other switch
// prints the usage.
ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, MsgshowArgs& args);

}  // namespace msgshow
