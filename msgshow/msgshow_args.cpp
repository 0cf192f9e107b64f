// Command-line reading of msgshow.
#include "msgshow_args.h"

#include <cstring>
#include <vector>

namespace msgshow {

namespace {

// Turns the command line into MsgshowArgs in two stages. The first loop takes out the switches and
// collects the positional arguments; MessageName is then checked and kept here, and the remaining
// arguments go to odbc::readToolCommandLine as a command line without it. Both usage paths share
// the argument text below. The caller should pass a fresh MsgshowArgs, since an outputFile already
// set counts as a repeated -o.
constexpr const char* kUsageArgs =
    "[-f tree|xsd|dtd|json] [-o FILE] MessageSetName MessageName KEL_Database_Name "
    "{DB_Userid {DB_Password {Schema_name}}}";

void printUsage(console::Console& out, const char* program) {
  out.print("\nmsgshow V1.00\n");
  out.print("\nCommand usage is:\n\n");
  out.print("  %s %s\n\n", program, kUsageArgs);
}

// Matches the whole name, case included; format keeps its value when nothing matches.
bool parseFormat(const char* text, Format& format) {
  struct Named {
    const char* name;
    Format format;
  };
  static constexpr Named kFormats[] = {
      {"tree", Format::Tree}, {"xsd", Format::Xsd}, {"dtd", Format::Dtd}, {"json", Format::Json}};
  for (const Named& n : kFormats) {
    if (std::strcmp(text, n.name) == 0) {
      format = n.format;
      return true;
    }
  }
  return false;
}

}  // namespace

void printBanner(console::Console& out) { out.print("TAVU Message show utility V1.0\n"); }

ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, MsgshowArgs& args) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "msgshow";
  std::vector<std::string> positional;
  bool usage = false;
  bool formatGiven = false;
  for (int i = 1; i < argc && !usage; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--help") == 0) {
      printUsage(out, program);
      return ArgsOutcome::Help;
    }
    // Nothing is printed here because runMsgshow has already printed the banner, which is the
    // version text.
    if (std::strcmp(a, "--version") == 0) return ArgsOutcome::Version;
    if (a[0] != '-') {
      positional.emplace_back(a);
      continue;
    }
    const char letter = a[1];
    // The letter is tested first, so for a lone "-" the test ends at its terminator and a[2] is
    // not read.
    if ((letter != 'f' && letter != 'o') || a[2] == '-') {
      usage = true;
      break;
    }
    // The value joined to the switch, or the next argument.
    const char* value = a[2] != '\0' ? a + 2 : (i + 1 < argc ? argv[++i] : nullptr);
    if (value == nullptr) {
      usage = true;
    } else if (letter == 'f') {
      // A flag is needed to catch a second -f, because the default Tree cannot be told from a
      // given "tree". For -o the empty outputFile serves as that flag, which is also why an empty
      // file name is turned down.
      if (formatGiven || !parseFormat(value, args.format)) usage = true;
      formatGiven = true;
    } else {
      if (!args.outputFile.empty() || value[0] == '\0') usage = true;
      args.outputFile = value;
    }
  }
  // "?" and "/?" ask for the usage as they do of the other tools.
  const char* first = argc > 1 ? argv[1] : "";
  if (first[0] == '?' || (first[0] != '\0' && first[1] == '?')) usage = true;
  if (usage || positional.size() < 3 || positional[2].empty()) {
    printUsage(out, program);
    return ArgsOutcome::Usage;
  }
  // MessageName is not among the arguments passed on below, so its length has to be checked here.
  if (positional[1].size() > odbc::kMaxArgLength) {
    out.print("***** MessageName is longer than 511 characters\n");
    return ArgsOutcome::Refused;
  }
  args.messageName = positional[1];

  // The rest reads as the set tools read theirs: limits, schema and prefix.
  std::vector<const char*> toolArgv{program, positional[0].c_str()};
  // Index 1, the MessageName, is left out: "-f xsd SET MSG DB USER" is passed on as program, SET,
  // DB, USER. The pointers borrow from positional, which must not change until the call returns.
  for (std::size_t i = 2; i < positional.size(); ++i) toolArgv.push_back(positional[i].c_str());
  static constexpr odbc::ToolCommandLine kCommandLine{"msgshow", kUsageArgs, true, 2};
  switch (odbc::readToolCommandLine(out, static_cast<int>(toolArgv.size()), toolArgv.data(), kCommandLine,
                                    args.tool)) {
    case odbc::ArgsOutcome::Run:
      return ArgsOutcome::Run;
    case odbc::ArgsOutcome::Usage:
      return ArgsOutcome::Usage;
    // Not met: --help and --version were taken above, and only positional
    // arguments are passed on.
    case odbc::ArgsOutcome::Help:
      return ArgsOutcome::Help;
    case odbc::ArgsOutcome::Version:
      return ArgsOutcome::Version;
    case odbc::ArgsOutcome::Refused:
      break;
  }
  return ArgsOutcome::Refused;
}

}  // namespace msgshow
