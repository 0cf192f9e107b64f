// The command line of setpurge: the message set, the connection data and the
// schema, checked before anything touches the database.
#pragma once

#include <cstdint>
#include <string>

#include "console/console.h"

namespace purge {

// Longest text an argument may have.
constexpr std::size_t kMaxArgLength = 511;

struct PurgeArgs {
  std::string messageSet;   // a message set name, or a project key as text
  std::string dsn;
  std::string user;
  std::string password;     // never printed
  std::string tablePrefix;  // "" or the schema name followed by "."
};

enum class ArgsOutcome {
  Run,      // arguments complete and acceptable
  Usage,    // usage text printed
  Refused,  // an argument was refused, its message printed
};

// Reads the positional arguments (those not beginning with "-"), prints the
// usage text or the refusal message where needed.
ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, PurgeArgs& args);

enum class SetGivenAs { Name, Key, BadKey };

// A first argument with leading digits worth more than 99 is a project key
// (the digits up to the first non-digit); anything else is a name. A key
// beyond the 16-bit range is BadKey, not a wrapped-around key.
SetGivenAs classifyMessageSet(const std::string& text, std::int16_t& key);

}  // namespace purge
