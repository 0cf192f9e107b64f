// Test fixture: a fresh SQLite repository per test, built from the project's
// schema and seed, reached through the data source "mr_unit" of an odbc.ini
// in a private temporary folder; the run's console captured.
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
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "repository.h"
#include "run_state.h"

namespace repotest {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;
inline constexpr const char* kNull = "<NULL>";
inline constexpr const char* kDsn = "mr_unit";
inline constexpr const char* kPassword = "s3cret-Pw!";
inline constexpr const char* kStamp = "2026-12-16-08.00.00";
inline constexpr const char* kSqliteDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";

// The folder with odbc.ini and the database file, made once per process.
inline const std::string& workDir() {
  // Never destroyed: the exit handler below still needs it.
  static const std::string& dir = *new std::string([] {
    char tmpl[] = "/tmp/mr_repo_unit_XXXXXX";
    const char* made = mkdtemp(tmpl);
    std::string d = made ? made : "";
    std::atexit([] { std::filesystem::remove_all(workDir()); });
    std::ofstream ini(d + "/odbc.ini");
    ini << "[" << kDsn << "]\nDriver=" << kSqliteDriver << "\nDatabase=" << d
        << "/repo.db\nTimeout=200\nSyncPragma=OFF\n";
    ini.close();
    // unixODBC reads the DSN from here; set before the first connect.
    setenv("ODBCINI", (d + "/odbc.ini").c_str(), 1);
    return d;
  }());
  return dir;
}

inline std::string dbPath() { return workDir() + "/repo.db"; }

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
  SideConnection() {
    SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
    SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER);
    SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
    std::string cs = std::string("DSN=") + kDsn + ";";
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

// Builds the repository from the project's schema and seed: message set
// DEMO, key 101, NEXT_ID 1000, with its Parser attribute (ATTR_ID 1).
inline bool createRepository() {
  std::remove(dbPath().c_str());
  SideConnection side;
  if (!side.ok()) return false;
  for (const char* file : {MR_DB_DIR "/sqlite/repository.sql", MR_DB_DIR "/seed.sql"}) {
    for (const std::string& stmt : splitScript(readFile(file))) {
      const std::string state = side.exec(stmt);
      if (!state.empty()) {
        ADD_FAILURE() << state << " in " << stmt;
        return false;
      }
    }
  }
  return true;
}

// One connection held for the whole process keeps the driver loaded: it
// reads its settings through a private copy of unixODBC's configuration
// library, whose never-freed cache would otherwise lose its module name
// when the driver is unloaded, and escape the leak suppression.
inline void keepDriverLoaded() {
  static SideConnection* keeper = new SideConnection;
  (void)keeper;
}

class RepositoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    workDir();
    ASSERT_TRUE(createRepository());
    keepDriverLoaded();
    rs.parms.kelDb = kDsn;
    rs.parms.dbUser = "tester";
    rs.parms.dbPassword = kPassword;
    rs.parms.messageSet = "DEMO";
    ctx.timestamp = kStamp;
  }

  // Extra rows before the run connects (autocommit).
  void seed(const std::string& sql) {
    SideConnection side;
    ASSERT_EQ(side.exec(sql), "") << sql;
  }

  // Connects and reads the context of DEMO; output so far is dropped.
  void open() {
    ASSERT_EQ(repo::connectToKEL(ctx, kDsn, "tester", kPassword), 0) << out();
    ASSERT_EQ(repo::getKELInfo(ctx), 0) << out();
    ASSERT_EQ(rs.errSw, 0) << out();
    mark();
  }

  // Rows as the run sees them, inside its transaction.
  Rows rows(const std::string& sql) {
    Rows r;
    EXPECT_EQ(runSql(ctx.dbc.get(), sql, &r), "") << sql;
    return r;
  }
  // Rows as another connection sees them (committed only).
  Rows committedRows(const std::string& sql) {
    SideConnection side;
    return side.query(sql);
  }

  void mark() { mark_ = cap.text().size(); }
  // Output since the last mark().
  std::string out() { return cap.text().substr(mark_); }

  console::CapturedConsole cap;
  common::RunState rs{cap.console(), common::ImporterForm::Xsd};
  repo::RepositoryContext ctx{rs};

 private:
  std::size_t mark_ = 0;
};

}  // namespace repotest
