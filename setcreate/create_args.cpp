// Command-line reading of setcreate and the name rules of a new set.
#include "create_args.h"

#include <cstdint>

namespace create {

ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, CreateArgs& args) {
  static constexpr odbc::ToolCommandLine kCommandLine{
      "setcreate", "MessageSetName KEL_Database_Name {DB_Userid {DB_Password {Schema_name}}}", true, 2};
  return odbc::readToolCommandLine(out, argc, argv, kCommandLine, args);
}

bool checkSetName(console::Console& out, const std::string& name) {
  if (name.empty()) {
    out.print("***** Message set name is empty\n");
    return false;
  }
  // Printable ASCII only: the parameters-file reader ends a value at a
  // control character and counts bytes above 127 as blanks, and the
  // character set of the NAME column differs from one database to another.
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c > 126) {
      out.print("***** Message set name: character %zu (code %d) is not a printable ASCII character\n", i + 1,
                static_cast<int>(c));
      return false;
    }
  }
  if (name.size() > kMaxSetName) {
    out.print("***** Message set name %s is longer than 127 characters\n", name.c_str());
    return false;
  }
  // Lookups compare RTRIM(NAME), and MESSAGESET loses its leading blanks.
  if (name.front() == ' ' || name.back() == ' ') {
    out.print("***** Message set name '%s' begins or ends with a blank\n", name.c_str());
    return false;
  }
  if (name.front() == '"' || name.front() == '\'') {
    out.print("***** Message set name %s begins with a quote, which the importers strip from MESSAGESET\n",
              name.c_str());
    return false;
  }
  // setpurge must be able to take the name as its first argument.
  if (name[0] == '?' || (name.size() > 1 && name[1] == '?')) {
    out.print("***** Message set name %s has ? as its first or second character, which asks setpurge for its usage\n",
              name.c_str());
    return false;
  }
  std::int16_t key = 0;
  if (odbc::classifyMessageSet(name, key) != odbc::SetGivenAs::Name) {
    out.print("***** Message set name %s begins with a number above 99, which setpurge takes for a message set key\n",
              name.c_str());
    return false;
  }
  return true;
}

}  // namespace create
