// Command-line reading of setpurge.
#include "purge_args.h"

#include <vector>

namespace purge {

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

ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, PurgeArgs& args) {
  const char* program = argc > 0 && argv[0] != nullptr ? argv[0] : "setpurge";

  std::vector<std::string> positional;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] != '-') positional.emplace_back(argv[i]);
  }
  // "-?" and "/?" ask for the usage too, so the raw first argument is looked at.
  const char* first = argc > 1 ? argv[1] : "";
  const bool askedForUsage = first[0] == '?' || (first[0] != '\0' && first[1] == '?');
  if (askedForUsage || positional.size() < 4 || positional[3].empty()) {
    out.print("\nsetpurge V1.00\n");
    out.print("\nCommand usage is:\n\n");
    out.print("  %s MessageSetName KEL_Database_Name DB_Userid DB_Password {Schema_name}\n\n", program);
    return ArgsOutcome::Usage;
  }

  static constexpr const char* kArgNames[] = {"MessageSetName", "KEL_Database_Name", "DB_Userid", "DB_Password",
                                              "Schema_name"};
  for (std::size_t i = 0; i < positional.size() && i < 5; ++i) {
    if (positional[i].size() > kMaxArgLength) {
      out.print("***** %s is longer than 511 characters\n", kArgNames[i]);
      return ArgsOutcome::Refused;
    }
  }

  args.messageSet = positional[0];
  args.dsn = positional[1];
  args.user = positional[2];
  args.password = positional[3];
  std::string schema = positional.size() > 4 ? positional[4] : std::string();
  if (!isAcceptableSchema(schema)) {
    out.print("***** Schema_name %s is not a plain SQL identifier\n", schema.c_str());
    return ArgsOutcome::Refused;
  }
  if (!schema.empty() && schema.back() != '.') schema += '.';
  args.tablePrefix = schema;

  std::int16_t key = 0;
  if (classifyMessageSet(args.messageSet, key) == SetGivenAs::BadKey) {
    out.print("***** Message set key %s is out of range (largest key 32767)\n", args.messageSet.c_str());
    return ArgsOutcome::Refused;
  }
  return ArgsOutcome::Run;
}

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

}  // namespace purge
