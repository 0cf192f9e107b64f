// The dtdload run driver: the order of the whole run and its exit statuses.
#include "run_driver.h"

#include <cctype>
#include <cstring>
#include <ctime>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "build.h"
#include "declarations.h"
#include "entities.h"
#include "params_file.h"
#include "public_entity_file.h"
#include "source_loader.h"
#include "switches/switch_scan.h"

#ifndef MR_BUILD_DATE
#define MR_BUILD_DATE __DATE__
#endif

namespace dtd {

namespace {

constexpr std::size_t kMaxArgument = 511;
constexpr std::size_t kMaxUserOrPassword = 63;
constexpr std::size_t kMaxMessageName = 127;
constexpr std::size_t kInitialEntities = 2049;
// The switches that readCommandLine applies.
constexpr std::string_view kSwitchLetters = "voirtd";

int status(ExitStatus s) { return static_cast<int>(s); }


// The build date with its day padded by a blank, as "Dec  6 2026".
std::string bannerDate() {
  std::string d = MR_BUILD_DATE;
  if (d.size() > 4 && d[4] == '0') d[4] = ' ';
  return d;
}

void printUsage(DtdRun& run, const char* program) {
  auto& con = run.rs.con;
  con.print("\ndtdload V1.05\n");
  con.print("\nCommand usage is:\n\n");
  con.print("  %s parameters-file-name {DB_Userid {DB_Password}} {-r} {-v} {-t} {-d}\n\n", program);
  con.print("The DB Userid and Password are optional.  They can\n");
  con.print("also be specified in the parameters file.  If they are\n");
  con.print("specified on the command line, they will override any values\n");
  con.print("found in the parameters file.  The -r (report only) switch\n");
  con.print("will produce the report but not change the repository database.\n");
  con.print("The -v (verbose), -t (trace) and -d (show DTD names) parameters\n");
  con.print("are primarily for debugging purposes.\n");
  con.print("The -o and -i switches turn INSERTATTRS (insert attributes)\n");
  con.print("on and off.\n");
}

struct CommandLine {
  std::string parmsFile;
  std::string user;
  std::string password;
};

CommandLine readCommandLine(DtdRun& run, int argc, const char* const* argv) {
  auto& parms = run.rs.parms;
  CommandLine cl;
  std::string* positional[] = {&cl.parmsFile, &cl.user, &cl.password};
  int count = 0;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (arg[0] == '-') {
      switch (std::tolower(static_cast<unsigned char>(arg[1]))) {
        case 'v': parms.verbose = true; break;
        case 'o': parms.insertAttrs = true; break;
        case 'i': parms.insertAttrs = false; break;
        case 'r': parms.reportOnly = true; break;
        case 't': parms.trace = true; break;
        case 'd': parms.showDtdNames = true; break;
        default: break;
      }
    } else if (count < 3) {
      *positional[count++] = std::string(arg).substr(0, kMaxArgument);
    }
  }
  return cl;
}

void printTotals(DtdRun& run) {
  auto& con = run.rs.con;
  const DtdTables& t = run.tables;
  con.print("\nTotals\nnumber of elements found in DTD %d\n", t.elementDecls);
  con.print("number of entities found in DTD %d\n", t.entityDecls);
  con.print("number of attributes found in DTD %d\n", t.attlistDecls);
}

void printSummary(DtdRun& run) {
  auto& con = run.rs.con;
  const repo::RepositoryCounters& c = run.repo.attempt.counters;
  const char* db = run.rs.parms.kelDb.c_str();
  con.print("%d messages added to KEL database %s\n", c.messages, db);
  con.print("%d elements added to KEL database %s\n", c.elements, db);
  con.print("%d length entries added to KEL database %s\n", c.lengths, db);
  con.print("%d types added to KEL database %s\n", c.types, db);
  con.print("%d type member entries added to KEL database %s\n", c.typeMembers, db);
  con.print("%d member attributes added to KEL database %s\n", c.memberAttributes, db);
  con.print("%d attributes added to KEL database %s\n", c.attributes, db);
  con.print("%d elements reused from existing entries in MessageSet\n", c.elementsReused);
  con.print("%d types reused from existing entries in MessageSet\n", c.typesReused);
}

void releaseStorage(DtdRun& run) {
  auto& con = run.rs.con;
  const bool trace = run.rs.parms.trace;
  if (trace) {
    reportEntityTable(run);
    con.print("Freeing entity storage\n");
  }
  run.entities.ownedValues.clear();
  if (trace) con.print("releasing other storage areas\n");
  run.text.release();
  if (trace) con.print("releasing file storage areas\n");
  run.rs.files.clear();
}

// The tables are made at their first capacity; false when that failed.
bool makeTables(DtdRun& run) {
  try {
    run.tables.elements.reserve(run.initialRows);
    run.tables.attributes.reserve(run.initialRows);
    run.entities.rows.reserve(kInitialEntities);
  } catch (const std::length_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// How one attempt of the import ended.
struct Attempt {
  int status = 0;
  bool transactionEnded = false;  // committed or rolled back, connection open
  bool releaseStorage = false;    // the run's tables are to be freed
};

// The import from the context read to the end of the transaction; the
// connection stays open, so a conflict can be retried on it.
Attempt importMessage(DtdRun& run) {
  auto& rs = run.rs;
  auto& con = rs.con;
  auto& parms = rs.parms;

  const int infoRc = repo::getKELInfo(run.repo);
  if (infoRc != 0 || rs.errSw != 0) {
    con.print("Errors accessing KEL database - RC = %d\n", infoRc);
    repo::printMissingSetHint(run.repo);
    return {infoRc != 0 ? infoRc : status(ExitStatus::ContextUnreadable)};
  }
  if (repo::checkDupMessageName(run.repo, parms.messageName.c_str()) == 1) {
    con.print("Duplicate message name found in message set\n");
    return {status(ExitStatus::DuplicateMessage)};
  }

  con.print("reading in the DTD files\n");
  char* loaded = nullptr;
  std::vector<std::size_t> fileStarts;
  if (common::loadDtdFiles(rs, run.text, &loaded, &fileStarts) == common::LoadStatus::CannotOpen) {
    return {status(ExitStatus::Usage)};
  }
  recordDeclaringFiles(run, fileStarts);
  if (loaded == nullptr || rs.errSw != 0) {
    con.print("Unable to read DTD files\n");
    return {status(ExitStatus::DtdUnreadable)};
  }

  con.print("processing and resolving entities, INCLUDE/IGNORE\n");
  run.origin.noteLoaded(run.text.data());
  const std::size_t length = std::strlen(run.text.data());
  resolveEntities(run, run.text, 4 * length + 131072);
  processConditionalSections(run, run.text.data());

  con.print("Parsing the DTD\n");
  if (run.text.data() != nullptr) scanDeclarations(run, run.text.data());
  printTotals(run);
  if (parms.showDtdNames) reportDtdTables(run);

  int result = status(ExitStatus::Ok);
  const int root = findDtdElement(run, parms.rootElement.c_str());
  if (root == -1) {
    con.print("***** Error - unable to locate root element (%s) *****\n", parms.rootElement.c_str());
    result = status(ExitStatus::RootNotFound);
  } else if (rs.errSw != 0) {
    con.print("***** Errors detected during parsing of DTD - run terminated\n");
    con.print("***** No KEL entries were generated\n");
    result = status(ExitStatus::DtdErrors);
  } else {
    con.print("root element (%s) found as element %d\n", parms.rootElement.c_str(), root);
    buildMessage(run, root);
    repo::finishTransaction(run.repo);
    return {result, true, true};
  }
  return {result, false, true};
}

}  // namespace

int runDtdload(DtdRun& run, int argc, const char* const* argv) {
  auto& rs = run.rs;
  auto& con = rs.con;
  auto& parms = rs.parms;

  con.print("DTD Import Utility V1.05 (%s)\n", bannerDate().c_str());
  const cli::SwitchScan switches = cli::scanSwitches(argc, argv, kSwitchLetters);
  if (switches == cli::SwitchScan::Version) return status(ExitStatus::Ok);
  if (!makeTables(run)) {
    con.print("Error allocating storage for attributes or entities table\n");
    return status(ExitStatus::TablesNotMade);
  }

  char stamp[32] = {};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H.%M.%S", &local);
  run.repo.connection.timestamp = stamp;
  con.print("Execution date and time %s\n", stamp);

  const CommandLine cl = readCommandLine(run, argc, argv);
  // The usage comes before the parameters file is read: nothing of a
  // command with a mistyped switch may reach the repository.
  if (switches != cli::SwitchScan::Run || cl.parmsFile.empty() || cl.parmsFile[0] == '?' || cl.parmsFile[1] == '?') {
    printUsage(run, argc > 0 ? argv[0] : "dtdload");
    return status(switches == cli::SwitchScan::Help ? ExitStatus::Ok : ExitStatus::Usage);
  }

  con.print("Processing parameters file %s\n", cl.parmsFile.c_str());
  if (common::readParametersFile(rs, cl.parmsFile.c_str()) != 0) {
    con.print("Unable to open parameters file %s\n", cl.parmsFile.c_str());
    return status(ExitStatus::ParametersOpen);
  }
  if (rs.errSw != 0) {
    con.print("errors were found in the parameters file\n");
    con.print("utility is ending\n");
    return status(ExitStatus::ParametersErrors);
  }
  if (parms.messageName.empty()) {
    if (parms.rootElement.size() > kMaxMessageName) {
      con.print("***** Error - root element name too long to be the message name (%zu characters, at most %zu)\n",
                parms.rootElement.size(), kMaxMessageName);
      con.print("utility is ending\n");
      return status(ExitStatus::ParametersErrors);
    }
    parms.messageName = parms.rootElement;
  }
  if (rs.files.empty() || rs.files.front().size == 0) {
    con.print("No DTD file names found in parameters file\n");
    return status(ExitStatus::NoDtdFiles);
  }
  if (cl.user.size() > kMaxUserOrPassword || cl.password.size() > kMaxUserOrPassword) {
    con.print("***** Error - database user or password on the command line longer than %zu characters\n",
              kMaxUserOrPassword);
    con.print("utility is ending\n");
    return status(ExitStatus::ParametersErrors);
  }
  if (!cl.user.empty()) parms.dbUser = cl.user;
  if (!cl.password.empty()) parms.dbPassword = cl.password;

  run.repo.connection.tablePrefix = parms.tableSchema;
  const int rc = repo::connectToKEL(run.repo, parms.kelDb.c_str(), parms.dbUser.c_str(), parms.dbPassword.c_str());
  if (rc != 0) return rc;
  con.print("Accessing KEL database %s using %s password %s\n", parms.kelDb.c_str(), parms.dbUser.c_str(),
            "********");
  // Every attempt of the import starts from the state of this point.
  const common::RunState beforeImport = rs;
  const bool catalogGiven = run.catalog != nullptr;
  Attempt attempt = importMessage(run);
  for (int retry = 0; repo::retryAfterConflict(run.repo, retry, parms.retries); ++retry) {
    rs.startOver(beforeImport);
    run.tables = DtdTables();
    run.entities = EntityTable();
    run.text.release();
    if (!catalogGiven) run.catalog.reset();
    run.depth = 0;
    run.levelNames.clear();
    if (!makeTables(run)) {
      con.print("Error allocating storage for attributes or entities table\n");
      return status(ExitStatus::TablesNotMade);
    }
    attempt = importMessage(run);
  }
  if (attempt.transactionEnded) {
    repo::closeConnection(run.repo);
    printSummary(run);
    if (rs.errSw != 0) attempt.status = status(ExitStatus::RolledBack);
  }
  if (attempt.releaseStorage) {
    if (parms.showDtdNames) reportDtdTables(run);
    releaseStorage(run);
  }
  return attempt.status;
}

}  // namespace dtd
