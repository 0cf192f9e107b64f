// Command-line reading of setshow.
#include "show_args.h"

#include <vector>

namespace show {

namespace {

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
  if (schema.empty()) return true;
  std::string bare = schema;
  if (bare.back() == '.') bare.pop_back();
  return isPlainIdentifier(bare);
}

}  // namespace

ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, ShowArgs& args) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "setshow";

  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') positional.emplace_back(argv[i]);
  }
  // "-?" and "/?" ask for the usage too, so the raw first argument is looked at.
  const char* first = argc > 1 ? argv[1] : "";
  const bool askedForUsage = first[0] == '?' || (first[0] != '\0' && first[1] == '?');
  if (askedForUsage || positional.size() < 3 || positional[2].empty()) {
    out.print("\nsetshow V1.00\n");
    out.print("\nCommand usage is:\n\n");
    out.print("  %s KEL_Database_Name DB_Userid DB_Password {Schema_name}\n\n", program);
    return ArgsOutcome::Usage;
  }

  static constexpr const char* kArgNames[] = {"KEL_Database_Name", "DB_Userid", "DB_Password", "Schema_name"};
  for (std::size_t i = 0; i < positional.size() && i < 4; ++i) {
    if (positional[i].size() > kMaxArgLength) {
      out.print("***** %s is longer than 511 characters\n", kArgNames[i]);
      return ArgsOutcome::Refused;
    }
  }

  args.dsn = positional[0];
  args.user = positional[1];
  args.password = positional[2];
  std::string schema = positional.size() > 3 ? positional[3] : std::string();
  if (!isAcceptableSchema(schema)) {
    out.print("***** Schema_name %s is not a plain SQL identifier\n", schema.c_str());
    return ArgsOutcome::Refused;
  }
  if (!schema.empty() && schema.back() != '.') schema += '.';
  args.tablePrefix = schema;
  return ArgsOutcome::Run;
}

}  // namespace show
