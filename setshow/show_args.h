// The command line of setshow: the connection data and the schema, checked
// before anything touches the database.
#pragma once

#include <string>

#include "console/console.h"

namespace show {

// Longest text an argument may have.
constexpr std::size_t kMaxArgLength = 511;

struct ShowArgs {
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
ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, ShowArgs& args);

}  // namespace show
