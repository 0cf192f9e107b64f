// Command-line reading of the set tools.
#include "tool/tool_command_line.h"

#include <iterator>
#include <vector>

#include "switches/switch_scan.h"

namespace odbc {

namespace {

// The ranges are spelled out, so the locale has no say and bytes above 127 are refused.
bool isPlainIdentifier(const std::string& name) {
  if (name.empty()) return false;
  const auto isLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
  if (!isLetter(name[0])) return false;
  for (char c : name) {
    if (!isLetter(c) && !(c >= '0' && c <= '9')) return false;
  }
  return true;
}

// The schema name goes into every statement text, so only a plain
// identifier (with an optional trailing ".") is accepted.
bool isAcceptableSchema(const std::string& schema) {
  // One trailing "." is dropped before the check: "APP." passes, while "APP.." and "." alone are
  // refused.
  if (schema.empty()) return true;
  std::string bare = schema;
  if (bare.back() == '.') bare.pop_back();
  return isPlainIdentifier(bare);
}

}  // namespace

// `args` is written only on the way to Run; every other outcome leaves it untouched.
ArgsOutcome readToolCommandLine(console::Console& out, int argc, const char* const* argv, const ToolCommandLine& cl,
                                ToolArgs& args) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : cl.tool;

  const auto printUsage = [&] {
    out.print("\n%s V1.00\n", cl.tool);
    out.print("\nCommand usage is:\n\n");
    out.print("  %s %s\n\n", program, cl.usageArgs);
  };
  // With no switch letters, an argument starting with "-" never becomes a positional value: the
  // scan ends the reading here.
  switch (cli::scanSwitches(argc, argv, "")) {
    case cli::SwitchScan::Unknown: printUsage(); return ArgsOutcome::Usage;
    case cli::SwitchScan::Help: printUsage(); return ArgsOutcome::Help;
    case cli::SwitchScan::Version: return ArgsOutcome::Version;
    case cli::SwitchScan::Run: break;
  }

  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') positional.emplace_back(argv[i]);
  }
  // "/?" asks for the usage too, so the raw first argument is looked at.
  const char* first = argc > 1 ? argv[1] : "";
  const bool askedForUsage = first[0] == '?' || (first[0] != '\0' && first[1] == '?');
  // The count is tested before the index is used, and `required` must be at least 1 for that index
  // to exist.
  if (askedForUsage || positional.size() < cl.required || positional[cl.required - 1].empty()) {
    printUsage();
    return ArgsOutcome::Usage;
  }

  static constexpr const char* kArgNames[] = {"MessageSetName", "KEL_Database_Name", "DB_Userid", "DB_Password",
                                              "Schema_name"};
  // Without a message set, the names start at the data source.
  const std::size_t firstName = cl.messageSetFirst ? 0 : 1;
  // Omitted trailing arguments become empty strings and surplus ones are dropped, so the last slot
  // is the schema in both layouts.
  positional.resize(std::size(kArgNames) - firstName);
  for (std::size_t i = 0; i < positional.size(); ++i) {
    if (positional[i].size() > kMaxArgLength) {
      out.print("***** %s is longer than 511 characters\n", kArgNames[firstName + i]);
      return ArgsOutcome::Refused;
    }
  }

  std::string schema = positional.back();
  if (!isAcceptableSchema(schema)) {
    out.print("***** Schema_name %s is not a plain SQL identifier\n", schema.c_str());
    return ArgsOutcome::Refused;
  }
  // "APP" and "APP." both end as "APP.", while an empty schema stays empty rather than becoming a
  // lone ".".
  if (!schema.empty() && schema.back() != '.') schema += '.';
  if (cl.messageSetFirst) args.messageSet = positional[0];
  // The data source sits at index 1 after a message set and at index 0 without one; user and
  // password shift likewise.
  args.dsn = positional[1 - firstName];
  args.user = positional[2 - firstName];
  args.password = positional[3 - firstName];
  args.tablePrefix = schema;
  return ArgsOutcome::Run;
}

// Only the leading digits count: "120abc" is key 120, "42" is a name and "40000" is BadKey. `key`
// is set only when Key is returned.
SetGivenAs classifyMessageSet(const std::string& text, std::int16_t& key) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return SetGivenAs::Name;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    value = value * 10 + (c - '0');
    // A wrapped value would name another set's key.
    if (value > 32767) return SetGivenAs::BadKey;
  }
  if (value <= 99) return SetGivenAs::Name;
  key = static_cast<std::int16_t>(value);
  return SetGivenAs::Key;
}

}  // namespace odbc
