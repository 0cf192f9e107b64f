// Command-line reading of setshow.
#include "show_args.h"

namespace show {

// Any outcome but Run ends runSetshow before it connects.
ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, ShowArgs& args) {
  // The nested braces mean position counts: a schema name needs userid and password before it.
  static constexpr odbc::ToolCommandLine kCommandLine{
      "setshow", "KEL_Database_Name {DB_Userid {DB_Password {Schema_name}}}", false, 1};
  return odbc::readToolCommandLine(out, argc, argv, kCommandLine, args);
}

}  // namespace show
