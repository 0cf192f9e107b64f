// Fuzz target: DTD entity resolution, conditional sections, declaration
// parsing and the content models read from them. The input is the DTD,
// optionally followed by up to three more files after "\n====\n" lines;
// they are written as "1", "2" and "3" for SYSTEM and PUBLIC entities to
// name. An opening "#!" line sets switches: T trace, S table reports, C
// change bad names, I ignore bad names, F ignore fixed attributes, P read
// PUBLIC entities (READPUBLIC), K file "3" is the XML catalog (else none),
// W walk the content models from the first element into a repository, R the
// same walk with RECURSIVE.
#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "build.h"
#include "console/console.h"
#include "content_items.h"
#include "declarations.h"
#include "dtd_run.h"
#include "entities.h"
#include "fuzz_support.h"
#include "public_entity_file.h"
#include "source_loader.h"
#include "xml_catalog.h"

namespace {

constexpr std::size_t kMaxFiles = 4;
const char* const kFileNames[kMaxFiles] = {"main.dtd", "1", "2", "3"};
constexpr const char* kWalkDataSource = "mr_fuzz";

#ifdef MR_FUZZ_SQLITE_DRIVER
// Runs the statements of a schema script (each ends with ";" at a line end).
bool runScript(SQLHDBC dbc, const char* path) {
  std::ifstream in(path);
  std::string line;
  std::string statement;
  bool good = in.good();
  while (good && std::getline(in, line)) {
    if (line.rfind("--", 0) == 0) continue;
    statement += line + "\n";
    if (line.empty() || line.back() != ';') continue;
    statement.erase(statement.find_last_of(';'));
    SQLHSTMT st = SQL_NULL_HSTMT;
    good = SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st) == SQL_SUCCESS &&
           SQL_SUCCEEDED(SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(statement.data()), SQL_NTS));
    SQLFreeHandle(SQL_HANDLE_STMT, st);
    statement.clear();
  }
  return good;
}
#endif

// The walk writes through the repository layer, so it needs a repository:
// one SQLite file per process in the private folder, made once from the
// project's schema. Every walk is report-only and rolled back, so each
// input finds the file as it was. False where the driver is missing.
bool walkRepositoryReady() {
  static const bool ready = [] {
#ifdef MR_FUZZ_SQLITE_DRIVER
    const std::string& dir = fuzz::privateFolder();
    std::ofstream ini(dir + "/odbc.ini");
    ini << "[" << kWalkDataSource << "]\nDriver=" << MR_FUZZ_SQLITE_DRIVER << "\nDatabase=" << dir
        << "/repository.db\nSyncPragma=OFF\n";
    ini.close();
    // unixODBC reads the data sources from here, never the machine's.
    setenv("ODBCINI", (dir + "/odbc.ini").c_str(), 1);
    setenv("ODBCSYSINI", dir.c_str(), 1);
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER);
    SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
    std::string connect = std::string("DSN=") + kWalkDataSource + ";";
    bool good = SQL_SUCCEEDED(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()), SQL_NTS,
                                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    if (good) good = runScript(dbc, MR_DB_DIR "/sqlite/repository.sql") && runScript(dbc, MR_DB_DIR "/seed.sql");
    // NOTE: unixODBC unloads the SQLite driver when its last connection
    // closes, and what the driver manager and the driver keep for later
    // connections would then show as leaks: this connection stays open for
    // the life of the process.
    return good;
#else
    return false;
#endif
  }();
  return ready;
}

// What the run driver does from the connection on, for the first element.
void walk(dtd::DtdRun& run) {
  common::RunState& rs = run.rs;
  if (rs.errSw != 0 || run.tables.elements.empty() || !walkRepositoryReady()) return;
  rs.parms.reportOnly = true;
  rs.parms.messageSet = "DEMO";
  rs.parms.messageName = "fuzz";
  run.repo.connection.timestamp = "2026-01-01-00.00.00";
  if (repo::connectToKEL(run.repo, kWalkDataSource, "fuzz", "fuzz") != 0) return;
  if (repo::getKELInfo(run.repo) == 0 && rs.errSw == 0) dtd::buildMessage(run, 0);
  repo::endTransaction(run.repo);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::privateFolder();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string switches = fuzz::takeSwitchLine(input);
  const std::vector<std::string_view> parts = fuzz::splitFiles(input, kMaxFiles);
  for (std::size_t i = 0; i < kMaxFiles; ++i) {
    std::remove(kFileNames[i]);
    if (i < parts.size() && !fuzz::writeFile(kFileNames[i], parts[i])) return 0;
  }
  if (parts[0].empty()) return 0;  // an empty DTD file is not listed

  fuzz::NullStream out;
  console::Console con(out.get(), false);
  dtd::DtdRun run(con);
  common::RunState& rs = run.rs;
  auto on = [&switches](char c) { return switches.find(c) != std::string::npos; };
  rs.parms.trace = on('T');
  rs.parms.showDtdNames = on('S');
  rs.parms.changeBadNames = on('C');
  rs.parms.ignoreBadNames = on('I');
  rs.parms.ignoreFixAttrs = on('F');
  rs.parms.readPublic = on('P');
  rs.parms.recursive = on('R');
  // Never the machine's catalog: what is read depends on the input alone.
  run.catalog = std::make_unique<dtd::XmlCatalog>(con, on('K') ? kFileNames[3] : "");
  // Far below the run's limits, so that expansion bombs are refused quickly
  // and the fuzzer keeps its pace; the refusal path is the same.
  run.entities.maxResolvedLength = 1u << 20;
  run.entities.maxExpansions = 100'000;

  common::FileListNode main;
  main.path = kFileNames[0];
  main.size = static_cast<int>(parts[0].size());
  rs.files.push_back(std::move(main));

  char* loaded = nullptr;
  std::vector<std::size_t> starts;
  if (common::loadDtdFiles(rs, run.text, &loaded, &starts) != common::LoadStatus::Ok || loaded == nullptr ||
      rs.errSw) {
    return 0;
  }
  dtd::recordDeclaringFiles(run, starts);
  const std::size_t length = std::strlen(run.text.data());
  dtd::resolveEntities(run, run.text, 4 * length + 131072);
  dtd::processConditionalSections(run, run.text.data());
  if (run.text.data() != nullptr) dtd::scanDeclarations(run, run.text.data());
  if (rs.parms.showDtdNames) dtd::reportDtdTables(run);
  for (const dtd::DtdElement& e : run.tables.elements) {
    if (e.contentModel != nullptr) dtd::listContentItems(e.contentModel, e.groupMark);
  }
  if (on('W') || on('R')) walk(run);
  if (rs.parms.trace) dtd::reportEntityTable(run);
  return 0;
}
