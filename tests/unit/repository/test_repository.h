// Test fixture: a fresh repository per test, built from the project's schema
// and seed, on SQLite (data source "mr_unit", a file in a private temporary
// folder) or on PostgreSQL (data source "mr_unit_pg", a schema of this
// process on the server that the test scripts start); the run's console
// captured.
#pragma once

#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "captured_console.h"
#include "console/console.h"
#include "repository.h"
#include "run_state.h"
#include "xsd_rules.h"

namespace repotest {

enum class Backend { Sqlite, Postgres };

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
inline constexpr const char* kNull = "<NULL>";
inline constexpr const char* kStamp = "2026-12-16-08.00.00";
inline constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
// The ANSI driver: the layer passes 8-bit text.
inline constexpr const char* kPgDriver = "/usr/lib/x86_64-linux-gnu/odbc/psqlodbca.so";
// SQLite ignores the account; the password still must never be printed.
inline constexpr const char* kSqliteUser = "tester";
inline constexpr const char* kSqlitePassword = "s3cret-Pw!";

inline std::string envOr(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The server of the test scripts, when one was started (MR_PG_* variables).
struct PgServer {
  std::string host, port, user, password, database;
};
inline const std::optional<PgServer>& pgServer() {
  static const std::optional<PgServer> pg = []() -> std::optional<PgServer> {
    if (envOr("MR_PG_PORT").empty()) return std::nullopt;
    return PgServer{envOr("MR_PG_HOST"), envOr("MR_PG_PORT"), envOr("MR_PG_USER"), envOr("MR_PG_PASSWORD"),
                    envOr("MR_PG_DATABASE")};
  }();
  return pg;
}

// This process's PostgreSQL schema: parallel test processes never meet.
inline std::string pgSchema() { return "mr_unit_" + std::to_string(getpid()); }

// The folder with odbc.ini and the database file, made once per process.
inline const std::string& workDir() {
  // Never destroyed: the exit handler below still needs it.
  static const std::string& dir = *new std::string([] {
    char tmpl[] = "/tmp/mr_repo_unit_XXXXXX";
    const char* made = mkdtemp(tmpl);
    std::string d = made ? made : "";
    std::atexit([] { std::filesystem::remove_all(workDir()); });
    std::ofstream ini(d + "/odbc.ini");
    ini << "[mr_unit]\nDriver=" << kSqliteDriver << "\nDatabase=" << d
        << "/repo.db\nTimeout=200\nSyncPragma=OFF\n";
    if (const auto& pg = pgServer()) {
      ini << "[mr_unit_pg]\nDriver=" << kPgDriver << "\nServername=" << pg->host << "\nPort=" << pg->port
          << "\nDatabase=" << pg->database << "\nConnSettings=SET search_path TO " << pgSchema()
          << "\nProtocol=7.4-1\nCommLog=0\nDebug=0\n";
    }
    ini.close();
    // unixODBC reads the data sources from here; set before the first connect.
    setenv("ODBCINI", (d + "/odbc.ini").c_str(), 1);
    // No driver registrations: psqlODBC would take log settings from Debian's
    // and leave a psqlodbc_*.log in /tmp.
    setenv("ODBCSYSINI", d.c_str(), 1);
    return d;
  }());
  return dir;
}

inline std::string dbPath() { return workDir() + "/repo.db"; }

inline const char* dsnOf(Backend b) { return b == Backend::Sqlite ? "mr_unit" : "mr_unit_pg"; }
inline std::string userOf(Backend b) { return b == Backend::Sqlite ? kSqliteUser : pgServer()->user; }
inline std::string passwordOf(Backend b) { return b == Backend::Sqlite ? kSqlitePassword : pgServer()->password; }

inline std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Statements of a script: each ends with ";" at the end of a line.
inline std::vector<std::string> splitScript(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("--", 0) == 0) continue;
    current += line + "\n";
    if (!line.empty() && line.back() == ';') {
      current.erase(current.find_last_of(';'));
      out.push_back(current);
      current.clear();
    }
  }
  return out;
}

// Runs `sql` on `dbc` with a statement of its own; fills rows for a SELECT.
// Returns "" or the SQLSTATE of the failure.
inline std::string runSql(SQLHDBC dbc, const std::string& sql, Rows* rows) {
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st) != SQL_SUCCESS) return "alloc";
  std::string text = sql;
  SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
  std::string state;
  if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
    char s[6] = {};
    SQLGetDiagField(SQL_HANDLE_STMT, st, 1, SQL_DIAG_SQLSTATE, s, sizeof s, nullptr);
    state = s[0] ? s : "error";
  } else if (rows) {
    SQLSMALLINT cols = 0;
    SQLNumResultCols(st, &cols);
    while (SQLFetch(st) == SQL_SUCCESS) {
      Row r;
      for (SQLUSMALLINT c = 1; c <= cols; ++c) {
        char buf[1024] = {};
        SQLLEN ind = 0;
        SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind);
        r.push_back(ind == SQL_NULL_DATA ? kNull : buf);
      }
      rows->push_back(r);
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return state;
}

// A connection with autocommit on, for building and inspecting the database
// outside the run's transaction.
class SideConnection {
 public:
  explicit SideConnection(Backend b) {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::string cs = std::string("DSN=") + dsnOf(b) + ";UID=" + userOf(b) + ";PWD=" + passwordOf(b) + ";";
    ok_ = SQL_SUCCEEDED(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(cs.data()), SQL_NTS, nullptr,
                                         0, nullptr, SQL_DRIVER_NOPROMPT));
  }
  ~SideConnection() {
    if (ok_) SQLDisconnect(dbc_);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
    SQLFreeHandle(SQL_HANDLE_ENV, env_);
  }
  SideConnection(const SideConnection&) = delete;
  SideConnection& operator=(const SideConnection&) = delete;

  bool ok() const { return ok_; }
  SQLHDBC dbc() const { return dbc_; }
  std::string exec(const std::string& sql) { return runSql(dbc_, sql, nullptr); }
  Rows query(const std::string& sql) {
    Rows r;
    EXPECT_EQ(runSql(dbc_, sql, &r), "") << sql;
    return r;
  }

 private:
  SQLHENV env_ = SQL_NULL_HENV;
  SQLHDBC dbc_ = SQL_NULL_HDBC;
  bool ok_ = false;
};

// Statements outside the run's transaction (autocommit). PostgreSQL keeps one
// connection for the process, as logging in costs far more than a statement;
// SQLite opens a new one each time, as its file is replaced per test.
inline std::string sideExec(Backend b, const std::string& sql, Rows* rows = nullptr) {
  if (b == Backend::Postgres) {
    static SideConnection* pg = new SideConnection(Backend::Postgres);
    return runSql(pg->dbc(), sql, rows);
  }
  SideConnection side(b);
  return runSql(side.dbc(), sql, rows);
}

// Builds the repository from the project's schema and seed: message set
// DEMO, key 101, NEXT_ID 1000, with its Parser attribute (ATTR_ID 1).
inline bool createRepository(Backend b) {
  const std::vector<std::string> files = {
      b == Backend::Sqlite ? MR_DB_DIR "/sqlite/repository.sql" : MR_DB_DIR "/postgresql/repository.sql",
      MR_DB_DIR "/seed.sql"};
  std::vector<std::string> statements;
  if (b == Backend::Sqlite) {
    std::remove(dbPath().c_str());
  } else {
    statements = {"DROP SCHEMA IF EXISTS " + pgSchema() + " CASCADE", "CREATE SCHEMA " + pgSchema(),
                  "SET search_path TO " + pgSchema()};
  }
  for (const std::string& file : files) {
    for (const std::string& stmt : splitScript(readFile(file))) statements.push_back(stmt);
  }
  SideConnection sqlite(Backend::Sqlite);
  for (const std::string& stmt : statements) {
    const std::string state = b == Backend::Sqlite ? runSql(sqlite.dbc(), stmt, nullptr) : sideExec(b, stmt);
    if (!state.empty()) {
      ADD_FAILURE() << state << " in " << stmt;
      return false;
    }
  }
  return true;
}

inline void dropRepository(Backend b) {
  if (b == Backend::Postgres) sideExec(b, "DROP SCHEMA IF EXISTS " + pgSchema() + " CASCADE");
}

class RepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    workDir();
    if (backend_ == Backend::Postgres && !pgServer()) {
      if (envOr("MR_REQUIRE_PG") == "1") FAIL() << "no PostgreSQL server (MR_PG_PORT unset)";
      GTEST_SKIP() << "no PostgreSQL server (MR_PG_PORT unset)";
    }
    ASSERT_TRUE(createRepository(backend_));
    rs.parms.kelDb = dsn();
    rs.parms.dbUser = userOf(backend_);
    rs.parms.dbPassword = password();
    rs.parms.messageSet = "DEMO";
    ctx.connection.timestamp = kStamp;
  }
  void TearDown() override {
    if (backend_ == Backend::Postgres && pgServer()) {
      // The run's open transaction holds locks that would block the drop.
      ctx.release();
      dropRepository(backend_);
    }
  }

  const char* dsn() const { return dsnOf(backend_); }
  std::string password() const { return passwordOf(backend_); }
  bool onSqlite() const { return backend_ == Backend::Sqlite; }
  // SQLSTATE of a refused duplicate key, as each driver reports it.
  const char* duplicateKeyState() const { return onSqlite() ? "HY000" : "23505"; }

  // Extra rows before the run connects (autocommit).
  void seed(const std::string& sql) { ASSERT_EQ(sideExec(backend_, sql), "") << sql; }

  // Connects and reads the context of DEMO; output so far is dropped.
  void open() {
    ASSERT_EQ(repo::connectToKEL(ctx, dsn(), rs.parms.dbUser.c_str(), password().c_str()), 0) << out();
    ASSERT_EQ(repo::getKELInfo(ctx), 0) << out();
    ASSERT_EQ(rs.errSw, 0) << out();
    mark();
  }

  // Rows as the run sees them, inside its transaction.
  Rows rows(const std::string& sql) {
    Rows r;
    EXPECT_EQ(runSql(ctx.connection.dbc.get(), sql, &r), "") << sql;
    return r;
  }
  // Rows as another connection sees them (committed only).
  Rows committedRows(const std::string& sql) {
    Rows r;
    EXPECT_EQ(sideExec(backend_, sql, &r), "") << sql;
    return r;
  }

  void mark() { mark_ = cap.text().size(); }
  // Output since the last mark().
  std::string out() { return cap.text().substr(mark_); }

  Backend backend_ = Backend::Sqlite;
  console::CapturedConsole cap;
  common::RunState rs{cap.console(), xsd::importerRules()};
  repo::RepositoryContext ctx{rs};

 private:
  std::size_t mark_ = 0;
};

// Suites whose cases run on both databases.
class BackendTest : public RepositoryTest, public ::testing::WithParamInterface<Backend> {
 protected:
  void SetUp() override {
    backend_ = GetParam();
    RepositoryTest::SetUp();
  }
};

struct BackendName {
  std::string operator()(const ::testing::TestParamInfo<Backend>& info) const {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
  }
};

#define MR_REPO_BOTH_BACKENDS(Suite)                                                                   \
  INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                            \
                           ::testing::Values(::repotest::Backend::Sqlite, ::repotest::Backend::Postgres), \
                           ::repotest::BackendName())

}  // namespace repotest
