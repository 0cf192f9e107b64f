// Command-line reading of setpurge.
#include "purge_args.h"

#include <cstdint>

namespace purge {

ArgsOutcome readCommandLine(console::Console& out, int argc, const char* const* argv, PurgeArgs& args) {
  static constexpr odbc::ToolCommandLine kCommandLine{
      "setpurge", "MessageSetName KEL_Database_Name {DB_Userid {DB_Password {Schema_name}}}", true, 2};
  const ArgsOutcome outcome = odbc::readToolCommandLine(out, argc, argv, kCommandLine, args);
  if (outcome != ArgsOutcome::Run) return outcome;

  // Only fills the out parameter; runSetpurge classifies the same text again after connecting and
  // takes the key from there.
  std::int16_t key = 0;
  // Must be refused here: runSetpurge later tests only for Key, so a BadKey would be looked up as
  // a set name.
  if (classifyMessageSet(args.messageSet, key) == SetGivenAs::BadKey) {
    out.print("***** Message set key %s is out of range (largest key 32767)\n", args.messageSet.c_str());
    return ArgsOutcome::Refused;
  }
  return ArgsOutcome::Run;
}

}  // namespace purge
