// Command-line switch checking.
#include "switches/switch_scan.h"

#include <cctype>
#include <cstring>

namespace cli {

SwitchScan scanSwitches(int argc, const char* const* argv, std::string_view letters) {
  SwitchScan found = SwitchScan::Run;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // An empty argument fails this test on its terminating zero and is skipped, so the scan never
    // reads past it.
    if (arg == nullptr || arg[0] != '-') continue;
    if (arg[1] == '-') {
      if (std::strcmp(arg, "--help") == 0) {
        // The first of --help and --version decides, so "--version --help" yields Version. The
        // loop still goes on, because an unknown switch later in the line must override either.
        if (found == SwitchScan::Run) found = SwitchScan::Help;
      } else if (std::strcmp(arg, "--version") == 0) {
        if (found == SwitchScan::Run) found = SwitchScan::Version;
      } else {
        return SwitchScan::Unknown;
      }
      continue;
    }
    // A lone "-" has no letter at all.
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(arg[1])));
    if (letter == '\0' || letters.find(letter) == std::string_view::npos) return SwitchScan::Unknown;
  }
  return found;
}

}  // namespace cli
