// The importers' run frame: the order of the run around the import itself.
#include "frame/import_frame.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <string_view>

#include "clock/run_timestamp.h"
#include "console/password_mask.h"
#include "params_file.h"
#include "switches/switch_scan.h"

namespace common {

namespace {

constexpr std::size_t kMaxArgLength = 511;
// DB_USER and DB_PW hold at most this many characters.
constexpr std::size_t kMaxUserOrPassword = 63;
// The switches that readCommandLine applies.
constexpr std::string_view kSwitchLetters = "voirtd";

int status(FrameStatus s) { return static_cast<int>(s); }

void printUsage(const ImporterRules& d, console::Console& con, const char* program) {
  con.print("%s", d.usageVersionLine);
  con.print("\nCommand usage is:\n\n");
  con.print("  %s parameters-file-name {DB_Userid {DB_Password}} {-r} {-v} {-t} {-d}\n\n", program);
  con.print("The DB Userid and Password are optional.  They can\n");
  con.print("also be specified in the parameters file.  If they are\n");
  con.print("specified on the command line, they will override any values\n");
  con.print("found in the parameters file.  The -r (report only) switch\n");
  con.print("will produce the report but not change the repository database.\n");
  con.print("The -v (verbose), -t (trace) and -d (show %s) parameters\n", d.showNamesText);
  con.print("are primarily for debugging purposes.\n");
  con.print("The -o and -i switches turn INSERTATTRS (insert attributes)\n");
  con.print("on and off.\n");
}

// The command-line user and password over DB_USER and DB_PW, when given;
// false when one is refused (the message is printed).
bool applyCredentials(const ImporterRules& d, RunState& rs, const CommandLine& cl) {
  if (d.credentialCheck == CredentialCheck::LikeParametersFile) {
    const bool userOk = applyCommandLineCredential(rs, false, cl.user);
    const bool passwordOk = applyCommandLineCredential(rs, true, cl.password);
    if (userOk && passwordOk) return true;
    // The "too long" messages end without a newline.
    rs.con.print("\n");
  } else {
    if (cl.user.size() <= kMaxUserOrPassword && cl.password.size() <= kMaxUserOrPassword) {
      if (!cl.user.empty()) rs.parms.dbUser = cl.user;
      if (!cl.password.empty()) rs.parms.dbPassword = cl.password;
      return true;
    }
    rs.con.print("***** Error - database user or password on the command line longer than %zu characters\n",
                 kMaxUserOrPassword);
  }
  rs.con.print("utility is ending\n");
  return false;
}

// The parameters file and what the run takes from it before connecting; 0
// when the run goes on.
int readParameters(const ImporterRules& d, RunState& rs, const CommandLine& cl) {
  console::Console& con = rs.con;
  RunParameters& parms = rs.parms;
  con.print("Processing parameters file %s\n", cl.paramsPath.c_str());
  if (readParametersFile(rs, cl.paramsPath.c_str()) != 0) {
    con.print("Unable to open parameters file %s\n", cl.paramsPath.c_str());
    return status(FrameStatus::ParamsFileNotOpened);
  }
  if (rs.errSw != 0) {
    con.print("errors were found in the parameters file\n");
    con.print("utility is ending\n");
    return status(FrameStatus::ParamsFileErrors);
  }
  if (parms.messageName.empty()) {
    const std::size_t limit = d.maxMessageNameFromRoot;
    if (limit != 0 && parms.rootElement.size() > limit) {
      con.print("***** Error - root element name too long to be the message name (%zu characters, at most %zu)\n",
                parms.rootElement.size(), limit);
      con.print("utility is ending\n");
      return status(FrameStatus::ParamsFileErrors);
    }
    parms.messageName = parms.rootElement;
  }
  // The parameters reader lists no file of size 0.
  if (rs.files.empty()) {
    con.print("%s", d.noSourceFileMessage);
    return status(FrameStatus::NoSourceFile);
  }
  if (!applyCredentials(d, rs, cl)) return status(FrameStatus::ParamsFileErrors);
  return 0;
}

}  // namespace

bool readCommandLine(RunState& rs, int argc, const char* const* argv, CommandLine& cl) {
  const ImporterRules& d = rs.rules;
  RunParameters& parms = rs.parms;
  int positional = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '-') {
      switch (std::tolower(static_cast<unsigned char>(arg[1]))) {
        case 'v': parms.verbose = true; break;
        case 'o': parms.insertAttrs = true; break;
        case 'i': parms.insertAttrs = false; break;
        case 'r': parms.reportOnly = true; break;
        case 't': parms.trace = true; break;
        case 'd': parms.*d.showNamesFlag = true; break;
        default: break;
      }
      continue;
    }
    std::string value(arg, strnlen(arg, kMaxArgLength));
    switch (positional++) {
      case 0: cl.paramsPath = value; break;
      case 1: cl.user = value; break;
      case 2: cl.password = value; break;
      default: break;
    }
  }
  const std::string& p = cl.paramsPath;
  return p.empty() || p[0] == '?' || (p.size() > 1 && p[1] == '?');
}

int runImport(ImportSteps& steps, RunState& rs, repo::RepositoryContext& ctx, int argc, const char* const* argv) {
  const ImporterRules& d = rs.rules;
  console::Console& con = rs.con;
  RunParameters& parms = rs.parms;

  con.print("%s\n", d.banner.c_str());
  const cli::SwitchScan switches = cli::scanSwitches(argc, argv, kSwitchLetters);
  if (switches == cli::SwitchScan::Version) return status(FrameStatus::Completed);
  if (const int rc = steps.makeTables(); rc != 0) return rc;

  ctx.connection.timestamp = formatRunTimestamp(std::time(nullptr));
  con.print("Execution date and time %s\n", ctx.connection.timestamp.c_str());

  CommandLine cl;
  const bool usageAsked = readCommandLine(rs, argc, argv, cl);
  // The usage comes before the parameters file is read: nothing of a
  // command with a mistyped switch may reach the repository.
  if (switches != cli::SwitchScan::Run || usageAsked) {
    printUsage(d, con, argc > 0 ? argv[0] : d.program);
    return status(switches == cli::SwitchScan::Help ? FrameStatus::Completed : FrameStatus::Usage);
  }
  if (const int rc = readParameters(d, rs, cl); rc != 0) return rc;

  ctx.connection.tablePrefix = parms.tableSchema;
  const int connectRc = repo::connectToKEL(ctx, parms.kelDb.c_str(), parms.dbUser.c_str(),
                                           parms.dbPassword.c_str());
  if (connectRc != 0) return connectRc;
  con.print("Accessing KEL database %s using %s password %s\n", parms.kelDb.c_str(), parms.dbUser.c_str(),
            console::kPasswordMask);

  // The import's rows go many to a statement; the layer itself writes each
  // row at its call.
  ctx.connection.rowsPerStatement = repo::rowsPerStatementSetting(ctx.connection.dbc.get());
  // Every attempt of the import starts from the state of this point.
  const RunState beforeImport = rs;
  // One attempt, with the rows still waiting at its end sent.
  auto importOnce = [&] {
    const ImportAttempt a = steps.importMessage();
    repo::sendWaitingRows(ctx);
    con.finishRepeat();
    return a;
  };
  con.startSection();
  ImportAttempt attempt = importOnce();
  for (int retry = 0;;) {
    // A replay row by row shows the failing row's messages as they always
    // were; it is not a retry.
    if (!repo::replayRowByRow(ctx)) {
      if (!repo::retryAfterConflict(ctx, retry, parms.retries)) break;
      ++retry;
      con.startSection();
    }
    rs.startOver(beforeImport);
    if (const int rc = steps.startOver(); rc != 0) {
      con.finishRepeat();
      return rc;
    }
    attempt = importOnce();
  }
  if (attempt.transactionEnded) {
    repo::closeConnection(ctx);
    steps.printSummary();
    // A rollback after errors (or a failed commit) is not a success.
    if (rs.errSw != 0) attempt.status = status(FrameStatus::RolledBack);
  }
  if (attempt.releaseStorage) steps.releaseStorage();
  return attempt.status;
}

}  // namespace common
