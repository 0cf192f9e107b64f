// The one rule for command-line switches, shared by every program: which
// switches a program takes, and what --help, --version and the rest do.
#pragma once

#include <string_view>

namespace cli {

enum class SwitchScan {
  Run,      // every switch is one the program knows
  Unknown,  // a switch the program does not know: usage text, usage status
  Help,     // --help: usage text, status 0
  Version,  // --version: the banner line alone, status 0
};

// Looks at every argument that begins with "-". `letters` are the program's
// switch letters in lower case; only an argument's second character counts,
// compared case-insensitively, so -report is -r. Any other "--" argument is
// unknown. An unknown switch wins over --help and --version, so that a
// mistyped command never ends 0.
SwitchScan scanSwitches(int argc, const char* const* argv, std::string_view letters);

}  // namespace cli
