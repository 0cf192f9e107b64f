// The command line of the set tools (setcreate, setpurge, setshow):
// positional arguments, the usage text, the length limit and the schema name
// that becomes the table prefix, checked before anything touches the database.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/console.h"

namespace odbc {

// Longest text an argument may have.
constexpr std::size_t kMaxArgLength = 511;

// What one tool's command line looks like.
struct ToolCommandLine {
  const char* tool;       // name in the usage banner, and argv[0] when there is none
  const char* usageArgs;  // the arguments as the usage line shows them
  bool messageSetFirst;   // a message set comes before the data source
  std::size_t required;   // arguments needed; the last of them may not be empty
};

enum class ArgsOutcome {
  Run,      // arguments complete and acceptable
  Usage,    // usage text printed
  Refused,  // an argument was refused, its message printed
  Help,     // --help: usage text printed, the run ends 0
  Version,  // --version: nothing more to print, the run ends 0
};

// The arguments by position; "" where not given.
struct ToolArgs {
  std::string messageSet;   // a set name, or setpurge's project key as text
  std::string dsn;
  std::string user;
  std::string password;     // never printed
  std::string tablePrefix;  // "" or the schema name followed by "."
};

// Reads the positional arguments (those not beginning with "-"; further ones
// are ignored) and prints the usage text or the refusal message where needed.
// The tools take no switch letters: any switch but --help and --version
// calls for the usage text.
ArgsOutcome readToolCommandLine(console::Console& out, int argc, const char* const* argv, const ToolCommandLine& cl,
                                ToolArgs& args);

enum class SetGivenAs { Name, Key, BadKey };

// How setpurge reads its first argument: leading digits worth more than 99
// are a project key (the digits up to the first non-digit); anything else is
// a name. A key beyond the 16-bit range is BadKey, not a wrapped-around key.
SetGivenAs classifyMessageSet(const std::string& text, std::int16_t& key);

}  // namespace odbc
