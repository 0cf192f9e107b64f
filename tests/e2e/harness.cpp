// End-to-end harness: repositories made from db/, programs run from
// build/bin with a private odbc.ini, rows read back through ODBC.
#include "harness.h"

#include <fcntl.h>
#include <signal.h>
#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <thread>

// Builds a throwaway message repository for one test, runs the programs against it as child
// processes and reads its tables back over the harness's own ODBC connection.
// RepositoryAccess::openRepository picks skip or failure when a server is not configured, then
// constructs a Repository, whose constructor makes a temporary folder, writes odbc.ini, connects
// and runs the db/ scripts. Programs reach the same database through that odbc.ini, which start()
// passes to them in the environment, and wait() collects their status and output. The connection
// and folder belong to the Repository, so its destructor must drop the schema before disconnecting
// and disconnect before deleting the folder.
extern char** environ;

namespace e2e {

namespace fs = std::filesystem;

namespace {

// An empty variable counts as unset, so MR_PG_PORT="" means no server just as a missing one does.
std::string envOr(const char* name, const std::string& fallback = "") {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::string(v) : fallback;
}

// A file that cannot be opened gives "", the same as an empty one; runScript() treats both as an
// error.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Replaces an existing file. A failure to make the parent folder is not reported by itself: the
// stream then fails to open and the result is false.
bool writeBytes(const fs::path& path, const std::string& content) {
  std::error_code ec;
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

// Statements of a db/ script: comment lines dropped, split at ";".
std::vector<std::string> splitScript(const std::string& text) {
  // Comment lines go before the split, so a ";" inside one cannot end a statement. After that each
  // ";" is a separator, also within a literal or behind code on the same line, so the scripts must
  // not use it there.
  std::string body;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line.compare(first, 2, "--") == 0) continue;
    body += line;
    body += '\n';
  }
  std::vector<std::string> out;
  // Pieces end at a ";", so text after the last one is not returned: the final statement of a
  // script needs its ";" too. For "A;\n;B" the result is just "A", since the blank piece is
  // skipped and B is unterminated.
  std::size_t start = 0;
  for (std::size_t semi; (semi = body.find(';', start)) != std::string::npos; start = semi + 1) {
    std::string stmt = body.substr(start, semi - start);
    if (stmt.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(stmt);
  }
  return out;
}

// The driver's shared library, named directly in odbc.ini so that no
// system odbcinst.ini is needed. MR_SQLITE_DRIVER / MR_PG_DRIVER /
// MR_MARIADB_DRIVER override.
std::string findDriver(Backend b) {
  struct Known {
    const char* overrideVar;
    std::vector<std::string> names;
    const char* package;
  };
  // The ANSI psqlODBC driver: the programs pass 8-bit text, not wide.
  const Known known = b == Backend::Sqlite     ? Known{"MR_SQLITE_DRIVER", {"libsqlite3odbc.so"}, "libsqliteodbc"}
                      : b == Backend::Postgres ? Known{"MR_PG_DRIVER", {"psqlodbca.so", "psqlodbcw.so"}, "odbc-postgresql"}
                                               : Known{"MR_MARIADB_DRIVER", {"libmaodbc.so"}, "odbc-mariadb"};
  // An override is returned as given, without a look at the disk; a wrong path shows up later,
  // when connect() fails.
  std::string over = envOr(known.overrideVar);
  if (!over.empty()) return over;
  const auto& names = known.names;
  std::vector<fs::path> dirs;
  std::error_code ec;
  // Covers the per-architecture folders, such as /usr/lib/x86_64-linux-gnu/odbc. The error code
  // keeps an unreadable or absent /usr/lib from throwing, and candidates that do not exist are
  // weeded out by the lookup below.
  for (const auto& e : fs::directory_iterator("/usr/lib", ec)) {
    if (e.is_directory(ec)) dirs.push_back(e.path() / "odbc");
  }
  for (const char* d : {"/usr/lib/odbc", "/usr/lib64", "/usr/local/lib", "/usr/local/lib/odbc"}) {
    dirs.emplace_back(d);
  }
  // Names form the outer loop, so the first name is tried in every folder before the second gets a
  // turn: psqlodbca.so anywhere wins over psqlodbcw.so, whatever the folder order.
  for (const auto& name : names) {
    for (const auto& d : dirs) {
      if (fs::exists(d / name, ec)) return (d / name).string();
    }
  }
  // Last resort: ask the package manager where the driver went.
  const std::string cmd = std::string("dpkg -L ") + known.package + " 2>/dev/null";
  std::string found;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char line[1024];
    while (found.empty() && std::fgets(line, sizeof line, p) != nullptr) {
      std::string s(line);
      while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
      for (const auto& name : names) {
        // The package listing has one full path per line; a line matches when it ends in the
        // driver's file name.
        if (s.size() >= name.size() && s.compare(s.size() - name.size(), name.size(), name) == 0) {
          found = s;
        }
      }
    }
    ::pclose(p);
  }
  // Empty when nothing was found; the create functions turn that into a problem text naming the
  // package to install.
  return found;
}

// "key=value" lines as the ";"-separated form of a connection string.
std::string connectionPairs(const std::string& lines) {
  // "A=1\nB=2\n" becomes ";A=1;B=2". The leading ";" lets the result be appended straight to a
  // connection string, so one set of options serves both odbc.ini and the harness's own
  // connection.
  std::string out;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) out += ";" + line;
  }
  return out;
}

// A schema name from the test's name: lower case (PostgreSQL folds unquoted
// names), letters, digits and "_", unique per process and run, under 63
// (MariaDB allows 64).
std::string schemaNameFor(const std::string& label) {
  // The name goes into SQL without quotes, so whatever is not a letter or digit turns into "_":
  // "Names/Sqlite" gives "t_names_sqlite" before the tail.
  std::string s = "t_";
  for (char c : label) {
    // std::isalnum and std::tolower are undefined for negative values, which a plain char may
    // hold.
    const auto u = static_cast<unsigned char>(c);
    s += std::isalnum(u) != 0 ? static_cast<char>(std::tolower(u)) : '_';
    // The stem stops at 40 characters. The tail adds two "_", the process id and four hex digits,
    // at most 16 characters even for a ten-digit id, so 56 is the longest result.
    if (s.size() >= 40) break;
  }
  std::random_device rd;
  char tail[32];
  std::snprintf(tail, sizeof tail, "_%d_%04x", static_cast<int>(::getpid()), rd() & 0xffffu);
  return s + tail;
}

// Gives "SQLSTATE: message" from the first record. Records belong to the handle of the failed
// call, so a caller must pass that one: the connection when no statement could be allocated, the
// statement when executing or fetching failed.
std::string diagnostic(SQLSMALLINT type, SQLHANDLE h) {
  SQLCHAR state[6] = {};
  SQLCHAR text[1024] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  if (SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len) != SQL_SUCCESS) {
    return "?????: no diagnostic";
  }
  return std::string(reinterpret_cast<char*>(state)) + ": " + reinterpret_cast<char*>(text);
}

// SQL_NO_DATA is not success here; callers that accept it test for it separately.
bool succeeded(SQLRETURN rc) { return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO; }

// Looks for the phrases that AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer print
// on stderr, so wait() can fail a test whatever status the program ended with.
bool hasSanitizerReport(const std::string& err) {
  return err.find("ERROR: AddressSanitizer") != std::string::npos ||
         err.find("ERROR: LeakSanitizer") != std::string::npos ||
         err.find("runtime error:") != std::string::npos;
}

// An exit status reaches the parent as one byte, so a negative one arrives as its value plus 256.
// Bytes above 201 are read as negative: 255 becomes -1 and 202 becomes -54, while 120 and 201 stay
// as they are.
int mapStatus(int raw) { return raw > 201 ? raw - 256 : raw; }

}  // namespace

// Owns one environment and one connection. Statements are not kept here: execute() frees its own
// before it returns, so none is open when the connection goes.
struct Repository::Odbc {
  SQLHENV env = SQL_NULL_HENV;
  SQLHDBC dbc = SQL_NULL_HDBC;
  bool connected = false;

  // ODBC demands this order: disconnect, free the connection, then free its environment. The null
  // checks let a half-finished connect() be cleaned up too.
  ~Odbc() {
    if (connected) SQLDisconnect(dbc);
    if (dbc != SQL_NULL_HDBC) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (env != SQL_NULL_HENV) SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

// The switch has no default, so a compiler can warn when a new Backend value lacks a case; the "?"
// after it is reached just by a value outside the enumeration.
const char* backendName(Backend b) {
  switch (b) {
    case Backend::Sqlite:
      return "Sqlite";
    case Backend::Postgres:
      return "Postgres";
    case Backend::Mariadb:
      return "Mariadb";
    case Backend::Galera:
      return "Galera";
  }
  return "?";
}

// GoogleTest finds this by argument-dependent lookup and prints the name in its messages instead
// of the raw value.
void PrintTo(Backend b, std::ostream* os) { *os << backendName(b); }

// The port decides: without MR_PG_PORT there is no server, whatever else is set. The other values
// fall back to defaults or stay empty.
std::optional<PgSettings> pgSettings() {
  PgSettings s;
  s.port = envOr("MR_PG_PORT");
  if (s.port.empty()) return std::nullopt;
  s.host = envOr("MR_PG_HOST", "127.0.0.1");
  s.user = envOr("MR_PG_USER", "mr_test");
  s.password = envOr("MR_PG_PASSWORD");
  s.database = envOr("MR_PG_DATABASE", "mr_test");
  s.dir = envOr("MR_PG_DIR");
  s.bin = envOr("MR_PG_BIN");
  return s;
}

bool postgresRequired() { return envOr("MR_REQUIRE_PG") == "1"; }

// Follows pgSettings(): no MR_MARIADB_PORT means no server, and the remaining values are optional.
std::optional<MariadbSettings> mariadbSettings() {
  MariadbSettings s;
  s.port = envOr("MR_MARIADB_PORT");
  if (s.port.empty()) return std::nullopt;
  s.host = envOr("MR_MARIADB_HOST", "127.0.0.1");
  s.user = envOr("MR_MARIADB_USER", "mr_test");
  s.password = envOr("MR_MARIADB_PASSWORD");
  s.socket = envOr("MR_MARIADB_SOCKET");
  s.dir = envOr("MR_MARIADB_DIR");
  return s;
}

bool mariadbRequired() { return envOr("MR_REQUIRE_MARIADB") == "1"; }

std::optional<GaleraSettings> galeraSettings() {
  GaleraSettings s;
  // Ports are separated by white space and their order numbers the nodes, ports[0] being node 1.
  // Any count but three gives no settings, so later code may index 0 to 2 without a check.
  std::istringstream ports(envOr("MR_GALERA_PORTS"));
  for (std::string p; ports >> p;) s.ports.push_back(p);
  if (s.ports.size() != 3) return std::nullopt;
  s.host = envOr("MR_GALERA_HOST", "127.0.0.1");
  s.user = envOr("MR_GALERA_USER", "mr_test");
  s.password = envOr("MR_GALERA_PASSWORD");
  s.dir = envOr("MR_GALERA_DIR");
  return s;
}

bool galeraRequired() { return envOr("MR_REQUIRE_GALERA") == "1"; }

std::string driverPath(Backend b) { return findDriver(b); }

std::string programPath(const std::string& program) {
  return (fs::path(MR_BIN_DIR) / program).string();
}

// Does not throw for a failed setup; it leaves the reason in problem_, so ok() must be checked
// before the object is used. openRepository() does that.
Repository::Repository(Backend backend, const std::string& label)
    : backend_(backend), odbc_(std::make_unique<Odbc>()) {
  keep_ = envOr("MR_E2E_KEEP") == "1";
  std::string tmpl = (fs::path(envOr("TMPDIR", "/tmp")) / "mr-e2e.XXXXXX").string();
  // mkdtemp overwrites the XXXXXX in place, so it needs a writable, zero-terminated copy of the
  // template.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) {
    problem_ = "cannot make a temporary folder from " + tmpl;
    return;
  }
  // Set once the folder exists. After a failed mkdtemp it is still empty, and the destructor then
  // deletes nothing.
  root_ = buf.data();
  workDir_ = (fs::path(root_) / "work").string();
  // "runs" takes the output files of the programs and "home" stands in for their HOME. start()
  // opens files in "runs" without making the folder, so it must exist by then.
  std::error_code ec;
  fs::create_directories(workDir_, ec);
  fs::create_directories(fs::path(root_) / "runs", ec);
  fs::create_directories(fs::path(root_) / "home", ec);
  // unixODBC reads the system odbcinst.ini from ODBCSYSINI: an empty one
  // keeps the machine's driver registrations out of the tests.
  writeBytes(fs::path(root_) / "odbcinst.ini", "");
  // The harness's own connections too: psqlODBC takes process-wide log
  // settings from its registration there, and Debian's leaves a
  // psqlodbc_*.log in /tmp at every disconnect.
  ::setenv("ODBCSYSINI", root_.c_str(), 1);
  // Comes after root_ and ODBCSYSINI are set: the create functions write odbc.ini below root_, and
  // the driver manager reads the variable when they connect.
  ok_ = backend == Backend::Sqlite     ? createSqlite(root_)
        : backend == Backend::Postgres ? createPostgres(label)
                                       : createMariadb(label);  // MariaDB or Galera
  if (!ok_ && problem_.empty()) problem_ = "repository not created";
}

Repository::~Repository() {
  const bool server = backend_ != Backend::Sqlite;
  // SQLite needs no drop, as its file goes with the folder. Without a connection nothing was
  // created on the server, so there is nothing to drop.
  if (server && odbc_->connected && !schema_.empty() && !keep_) {
    // tryExec() does not fail the test when the drop is refused, for instance because the schema
    // was never made. PostgreSQL needs CASCADE to drop a schema that still holds tables; a MariaDB
    // database goes with its content.
    tryExec((backend_ == Backend::Postgres ? "DROP SCHEMA " : "DROP DATABASE ") + schema_ +
            (backend_ == Backend::Postgres ? " CASCADE" : ""));
  }
  // Closes the connection before the folder is removed, since with SQLite the open database file
  // lies in it.
  odbc_.reset();
  if (keep_) {
    std::fprintf(stderr, "e2e: kept %s%s%s\n", root_.c_str(), server ? " and schema " : "",
                 server ? schema_.c_str() : "");
  } else if (!root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
}

// Fills the handles of the current odbc_, so it must run once per Odbc object: a second call would
// overwrite handles still in use. queryOn() swaps in a new object for this reason. On failure,
// what was allocated stays in odbc_ for its destructor to free.
bool Repository::connect(const std::string& connString) {
  // The ODBC version must be set on the environment before a connection can be allocated from it;
  // the || chain stops at the first step that fails.
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &odbc_->env)) ||
      !succeeded(SQLSetEnvAttr(odbc_->env, SQL_ATTR_ODBC_VERSION,
                               reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
      !succeeded(SQLAllocHandle(SQL_HANDLE_DBC, odbc_->env, &odbc_->dbc))) {
    problem_ = "cannot allocate ODBC handles";
    return false;
  }
  // SQLDriverConnect takes a pointer to non-const text, hence the copy. SQL_DRIVER_NOPROMPT makes
  // missing details an error instead of a dialog.
  std::vector<SQLCHAR> in(connString.begin(), connString.end());
  in.push_back('\0');
  SQLCHAR outBuf[2048];
  SQLSMALLINT outLen = 0;
  SQLRETURN rc = SQLDriverConnect(odbc_->dbc, nullptr, in.data(), SQL_NTS, outBuf, sizeof outBuf,
                                  &outLen, SQL_DRIVER_NOPROMPT);
  if (!succeeded(rc)) {
    problem_ = "cannot connect (" + diagnostic(SQL_HANDLE_DBC, odbc_->dbc) + ")";
    return false;
  }
  odbc_->connected = true;
  return true;
}

// Runs a db/ script in one transaction.
bool Repository::runScript(const std::string& path) {
  std::string text = readFile(path);
  if (text.empty()) {
    problem_ = "cannot read " + path;
    return false;
  }
  // With autocommit off, a failing statement lets SQLite and PostgreSQL roll the whole script
  // back. MariaDB commits at each CREATE TABLE, so there the tables made so far remain until the
  // destructor drops the database.
  SQLSetConnectAttr(odbc_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
  bool good = true;
  for (const auto& stmt : splitScript(text)) {
    std::string err = execute(stmt, nullptr);
    if (!err.empty()) {
      problem_ = path + ": " + err + " in: " + stmt;
      good = false;
      break;
    }
  }
  SQLEndTran(SQL_HANDLE_DBC, odbc_->dbc, good ? SQL_COMMIT : SQL_ROLLBACK);
  // Back to autocommit, so that a later exec() is visible at once to the programs, which use
  // connections of their own.
  SQLSetConnectAttr(odbc_->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
  return good;
}

bool Repository::createSqlite(const std::string& root) {
  std::string driver = findDriver(Backend::Sqlite);
  if (driver.empty()) {
    problem_ = "SQLite ODBC driver (libsqlite3odbc.so) not found; install libsqliteodbc";
    return false;
  }
  // "main" is SQLite's own name for the database file a connection opens, so names qualified with
  // the schema work here as on the servers.
  schema_ = "main";
  user_ = "mr_user";
  password_ = "mr_secret";
  const std::string db = (fs::path(root) / "repository.db").string();
  // NOTE: the SQLite driver waits 100 s on a locked file by default; a
  // short busy timeout makes a lock conflict show quickly. Syncing is off:
  // the file is thrown away after the test.
  const std::string attrs = "Database=" + db + "\nTimeout=5000\nSyncPragma=OFF\n";
  writeBytes(fs::path(root) / "odbc.ini",
             "[" + dsn_ + "]\nDescription=message repository for one test\nDriver=" + driver +
                 "\n" + attrs);
  // The harness names the driver directly while the programs go through the data source in
  // odbc.ini; both must point to the same file with the same options.
  if (!connect("DRIVER=" + driver + ";Database=" + db + ";Timeout=5000;SyncPragma=OFF")) return false;
  // The tables must exist before the seed rows go in; && skips the seed when the first script
  // fails. problem_ already holds the reason.
  return runScript((fs::path(MR_DB_DIR) / "sqlite" / "repository.sql").string()) &&
         runScript((fs::path(MR_DB_DIR) / "seed.sql").string());
}

bool Repository::createPostgres(const std::string& label) {
  auto pg = pgSettings();
  if (!pg) {
    problem_ = "no PostgreSQL server configured (MR_PG_PORT unset; scripts/test.sh starts one)";
    return false;
  }
  std::string driver = findDriver(Backend::Postgres);
  if (driver.empty()) {
    problem_ = "PostgreSQL ODBC driver (psqlodbca.so) not found; install odbc-postgresql";
    return false;
  }
  schema_ = schemaNameFor(label);
  user_ = pg->user;
  password_ = pg->password;
  // The search_path makes unqualified table names reach this schema too.
  writeBytes(fs::path(root_) / "odbc.ini",
             "[" + dsn_ + "]\nDescription=message repository for one test\nDriver=" + driver +
                 "\nServername=" + pg->host + "\nPort=" + pg->port + "\nDatabase=" + pg->database +
                 "\nConnSettings=SET search_path TO " + schema_ + "\n" + kPgDataSourceOptions);
  // The options from odbc.ini are repeated here, so that the harness reads values under the same
  // driver settings as the programs.
  if (!connect("DRIVER=" + driver + ";Servername=" + pg->host + ";Port=" + pg->port +
               ";Database=" + pg->database + connectionPairs(kPgDataSourceOptions) + ";UID=" + pg->user +
               ";PWD=" + pg->password)) {
    return false;
  }
  // ConnSettings in odbc.ini covers the programs' connections alone. This connection was opened
  // without it and needs its own SET, or the unqualified names in the scripts would land outside
  // the new schema.
  std::string err = execute("CREATE SCHEMA " + schema_, nullptr);
  if (err.empty()) err = execute("SET search_path TO " + schema_, nullptr);
  if (!err.empty()) {
    problem_ = "cannot create schema " + schema_ + ": " + err;
    return false;
  }
  return runScript((fs::path(MR_DB_DIR) / "postgresql" / "repository.sql").string()) &&
         runScript((fs::path(MR_DB_DIR) / "seed.sql").string());
}

bool Repository::createMariadb(const std::string& label) {
  std::optional<MariadbSettings> my = mariadbSettings();
  std::vector<std::string> nodePorts;
  if (backend_ == Backend::Galera) {
    // The cluster is reached like one server, at node 1; nodes 2 and 3 get
    // data sources of their own.
    my.reset();
    // Without Galera settings my stays empty and the check below reports it. The empty string
    // fills the socket field; ports[0] makes node 1 the server that creates the database.
    if (auto g = galeraSettings()) {
      my = MariadbSettings{g->host, g->ports[0], g->user, g->password, "", g->dir};
      nodePorts = g->ports;
    }
  }
  if (!my) {
    problem_ = "no MariaDB server configured (MR_MARIADB_PORT unset; scripts/test.sh starts one)";
    return false;
  }
  std::string driver = findDriver(Backend::Mariadb);
  if (driver.empty()) {
    problem_ = "MariaDB ODBC driver (libmaodbc.so) not found; install odbc-mariadb";
    return false;
  }
  // MariaDB's schema is a database: one per test, named in the DSN.
  schema_ = schemaNameFor(label);
  user_ = my->user;
  password_ = my->password;
  // This replaces the whole file, so it must come before the loop that appends the sections of the
  // other nodes.
  writeBytes(fs::path(root_) / "odbc.ini", "[" + dsn_ + "]\nDescription=message repository for one test\nDriver=" +
                                               driver + "\nServer=" + my->host + "\nPort=" + my->port +
                                               "\nDatabase=" + schema_ + "\n" + kMariadbDataSourceOptions);
  // Index 0 is node 1, which already has the main data source; n = 1 writes the section of node 2
  // and n = 2 that of node 3. For plain MariaDB nodePorts is empty and the loop does not run.
  for (std::size_t n = 1; n < nodePorts.size(); ++n) {
    addDataSourceSettings("[" + nodeDsn(static_cast<int>(n + 1)) + "]\nDriver=" + driver + "\nServer=" + my->host +
                          "\nPort=" + nodePorts[n] + "\nDatabase=" + schema_ + "\n" + kMariadbDataSourceOptions);
  }
  // No Database is given, because it does not exist yet; CREATE DATABASE and USE follow on the
  // open connection.
  if (!connect("DRIVER=" + driver + ";Server=" + my->host + ";Port=" + my->port + ";UID=" + my->user +
               ";PWD=" + my->password)) {
    return false;
  }
  std::string err = execute("CREATE DATABASE " + schema_, nullptr);
  if (err.empty()) err = execute("USE " + schema_, nullptr);
  if (!err.empty()) {
    problem_ = "cannot create database " + schema_ + ": " + err;
    return false;
  }
  return runScript((fs::path(MR_DB_DIR) / "mariadb" / "repository.sql").string()) &&
         runScript((fs::path(MR_DB_DIR) / "seed.sql").string());
}

// KEL_DB must stay the first line, since writeParamsFor() replaces everything up to the first line
// break. The closing line break lets a caller append further settings directly.
std::string Repository::connectionSettings() const {
  return "KEL_DB=" + dsn_ + "\nDB_USER=" + user_ + "\nDB_PW=" + password_ + "\nSCHEMA=" + schema_ +
         "\nMESSAGESET=" + kMessageSet + "\n";
}

// Returns the bare name, not a path: start() runs programs in workDir_, where that name is enough
// as an argument.
std::string Repository::writeParams(const std::string& name, const std::string& body) const {
  writeFile(name, connectionSettings() + body);
  return name;
}

// Must agree with the sections createMariadb() writes: node 1 uses dsn_ itself, node 2 uses dsn_
// followed by "_node2".
std::string Repository::nodeDsn(int node) const { return node == 1 ? dsn_ : dsn_ + "_node" + std::to_string(node); }

std::string Repository::writeParamsFor(const std::string& dsn, const std::string& name,
                                       const std::string& body) const {
  std::string settings = connectionSettings();
  // Swaps the first line, KEL_DB, and keeps its line break; user, password, schema and message set
  // are the same on each node.
  settings.replace(0, settings.find('\n'), "KEL_DB=" + dsn);
  writeFile(name, settings + body);
  return name;
}

// The node number matters for Galera alone, where anything outside 1 to 3 gives "" and so a failed
// connection in queryOn().
std::string Repository::mariadbConnString(int node) const {
  std::string host;
  std::string port;
  if (backend_ == Backend::Galera) {
    auto g = galeraSettings();
    if (!g || node < 1 || node > 3) return "";
    host = g->host;
    port = g->ports[static_cast<std::size_t>(node - 1)];
  } else if (auto my = mariadbSettings()) {
    host = my->host;
    port = my->port;
  }
  return "DRIVER=" + findDriver(Backend::Mariadb) + ";Server=" + host + ";Port=" + port + ";Database=" + schema_ +
         ";UID=" + user_ + ";PWD=" + password_;
}

Rows Repository::queryOn(int node, const std::string& sql) {
  // connect() and query() work on odbc_, so a fresh object takes its place for one query. The main
  // connection waits in own and must be swapped back on every path; after that own holds the
  // temporary one, which closes on return.
  auto own = std::make_unique<Odbc>();
  std::swap(own, odbc_);
  Rows rows;
  if (connect(mariadbConnString(node))) {
    rows = query(sql);
  } else {
    ADD_FAILURE() << "node " << node << ": " << problem_;
  }
  std::swap(own, odbc_);
  return rows;
}

// Appends to odbc.ini, so lines without a [section] header extend the section written last. That
// is the test's data source, but for Galera it is the one of node 3.
void Repository::addDataSourceSettings(const std::string& lines) const {
  std::ofstream out(fs::path(root_) / "odbc.ini", std::ios::binary | std::ios::app);
  out << lines;
  EXPECT_TRUE(static_cast<bool>(out)) << "cannot extend odbc.ini";
}

// The file starts empty, so a driver is registered by name just when a test adds it here. Programs
// started afterwards read it through ODBCSYSINI.
void Repository::addDriverRegistration(const std::string& text) const {
  std::ofstream out(fs::path(root_) / "odbcinst.ini", std::ios::binary | std::ios::app);
  out << text;
  EXPECT_TRUE(static_cast<bool>(out)) << "cannot extend odbcinst.ini";
}

// Makes missing subfolders of name as well, and returns the full path under workDir_.
std::string Repository::writeFile(const std::string& name, const std::string& content) const {
  fs::path p = fs::path(workDir_) / name;
  EXPECT_TRUE(writeBytes(p, content)) << "cannot write " << p;
  return p.string();
}

std::vector<std::string> Repository::childEnvironment() const {
  std::vector<std::string> env;
  // An exit code of its own for sanitizer reports. It is put behind inherited options further
  // down, because the sanitizers let the later of two equal options win.
  std::string asan = "exitcode=86";
  std::string ubsan = "halt_on_error=1:print_stacktrace=1:exitcode=86";
  for (char** e = environ; *e != nullptr; ++e) {
    std::string kv(*e);
    // Dropped here and added once below: with two entries of one name it would be open which one a
    // program sees.
    if (kv.rfind("ODBCINI=", 0) == 0 || kv.rfind("ODBCSYSINI=", 0) == 0) continue;
    // Tools write their defaults (isql's ~/.isql_history, caches) under
    // HOME and the XDG folders: those point into the test's own folder.
    if (kv.rfind("HOME=", 0) == 0 || kv.rfind("XDG_", 0) == 0) continue;
    // A sanitizer report must not pass for one of the programs' statuses.
    if (kv.rfind("ASAN_OPTIONS=", 0) == 0) {
      // 13 is the length of "ASAN_OPTIONS=", so just the value is kept; the 14 below fits
      // "UBSAN_OPTIONS=" in the same way.
      asan = kv.substr(13) + ":" + asan;
      continue;
    }
    if (kv.rfind("UBSAN_OPTIONS=", 0) == 0) {
      ubsan = kv.substr(14) + ":" + ubsan;
      continue;
    }
    env.push_back(kv);
  }
  env.push_back("ODBCINI=" + (fs::path(root_) / "odbc.ini").string());
  env.push_back("ODBCSYSINI=" + root_);
  const std::string home = (fs::path(root_) / "home").string();
  env.push_back("HOME=" + home);
  env.push_back("XDG_CONFIG_HOME=" + home + "/.config");
  env.push_back("XDG_CACHE_HOME=" + home + "/.cache");
  env.push_back("XDG_DATA_HOME=" + home + "/.local/share");
  env.push_back("XDG_STATE_HOME=" + home + "/.local/state");
  env.push_back("ASAN_OPTIONS=" + asan);
  env.push_back("UBSAN_OPTIONS=" + ubsan);
  return env;
}

// Returns while the program is still running, so that several can overlap. Each Process must be
// handed to wait(), which reaps the child and reads its output.
Process Repository::start(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<FileSpec>& files) const {
  for (const auto& f : files) writeFile(f.name, f.content);
  Process p;
  // A number per run keeps the output files of programs that run at the same time apart: 1.out and
  // 1.err, then 2.out and 2.err.
  const int n = ++runs_;
  p.outPath = (fs::path(root_) / "runs" / (std::to_string(n) + ".out")).string();
  p.errPath = (fs::path(root_) / "runs" / (std::to_string(n) + ".err")).string();
  const std::string path = programPath(program);

  // Everything the child needs is built before fork.
  // argv[0] is the bare program name, so usage texts read the same everywhere.
  std::vector<std::string> argStore{program};
  argStore.insert(argStore.end(), args.begin(), args.end());
  // argv and envp hold pointers into the strings of argStore and envStore, so those vectors must
  // not change or go out of scope before execve.
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore = childEnvironment();
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  std::fflush(nullptr);
  // Taken before fork, so the run time and the limit in wait() include the start of the program.
  p.started = std::chrono::steady_clock::now();
  p.pid = ::fork();
  if (p.pid == 0) {
    // Reading /dev/null gives end of file, so a program that asks for input cannot hang. Output
    // goes to files rather than pipes, as a full pipe would block the child while wait() merely
    // polls.
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(p.outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(p.errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // 127 is what a shell reports for a command it cannot run. _exit leaves without the exit
    // handlers and destructors of the test process, of which the child is a copy.
    if (in < 0 || out < 0 || err < 0 || ::chdir(workDir_.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::execve(path.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  EXPECT_GT(p.pid, 0) << "fork failed for " << path;
  return p;
}

RunResult Repository::wait(Process& p, std::chrono::seconds timeout) const {
  RunResult r;
  // No child to wait for: fork failed, or this Process was waited for before. -1000 lies outside
  // what mapStatus() can return, -54 to 201.
  if (p.pid <= 0) {
    r.status = -1000;
    return r;
  }
  int ws = 0;
  struct rusage usage {};
  for (;;) {
    // WNOHANG returns 0 at once while the child runs, which leaves room for the time check. wait4
    // is used because it also gives the resource usage of this one child.
    pid_t w = ::wait4(p.pid, &ws, WNOHANG, &usage);
    if (w == p.pid) break;
    if (w < 0) {
      ADD_FAILURE() << "waitpid failed: " << std::strerror(errno);
      break;
    }
    // The limit counts from the start of the program, not from this call. When two programs
    // overlap, time spent waiting for the first also counts for the second.
    if (std::chrono::steady_clock::now() - p.started > timeout) {
      r.timedOut = true;
      ::kill(p.pid, SIGKILL);
      ::wait4(p.pid, &ws, 0, &usage);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - p.started).count();
  r.maxRssKb = usage.ru_maxrss;
  // Marks the child as reaped; its id may be reused by the system, so a second wait() must not
  // touch it.
  p.pid = -1;
  if (WIFEXITED(ws)) {
    r.status = mapStatus(WEXITSTATUS(ws));
  } else if (WIFSIGNALED(ws)) {
    r.signal = WTERMSIG(ws);
    // A signal gives a status below -1000, for example -1009 for SIGKILL (9), which no exit status
    // can equal.
    r.status = -1000 - r.signal;
  }
  // Read after the child has ended, so what it wrote is complete. The checks below do not stop the
  // function: the caller gets the result even when they mark the test as failed.
  r.out = readFile(p.outPath);
  r.err = readFile(p.errPath);
  EXPECT_FALSE(r.timedOut) << "program did not end within " << timeout.count() << " s\n" << r.out;
  EXPECT_FALSE(hasSanitizerReport(r.err)) << r.err;
  EXPECT_EQ(r.signal, 0) << "program ended by signal " << r.signal << "\n" << r.err;
  return r;
}

RunResult Repository::run(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<FileSpec>& files, std::chrono::seconds timeout) const {
  Process p = start(program, args, files);
  return wait(p, timeout);
}

// "" on success, else the first diagnostic record. SQL_NO_DATA (a searched
// UPDATE or DELETE that touched nothing) counts as success here.
std::string Repository::execute(const std::string& sql, Rows* rows) {
  // Also the answer when setup failed before a connection was made, so later calls report an error
  // instead of using null handles.
  if (!odbc_->connected) return "not connected";
  SQLHSTMT st = SQL_NULL_HSTMT;
  if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, odbc_->dbc, &st))) {
    return diagnostic(SQL_HANDLE_DBC, odbc_->dbc);
  }
  std::vector<SQLCHAR> text(sql.begin(), sql.end());
  text.push_back('\0');
  std::string err;
  SQLRETURN rc = SQLExecDirect(st, text.data(), SQL_NTS);
  if (!succeeded(rc) && rc != SQL_NO_DATA) err = diagnostic(SQL_HANDLE_STMT, st);
  // Without rows the result is discarded. A caller's rows are appended to, not replaced.
  if (err.empty() && rows != nullptr) {
    SQLSMALLINT cols = 0;
    SQLNumResultCols(st, &cols);
    // Statements without a result set have no columns and skip the loop, since fetching from them
    // would be an error.
    while (cols > 0 && err.empty()) {
      rc = SQLFetch(st);
      if (rc == SQL_NO_DATA) break;
      if (!succeeded(rc)) {
        err = diagnostic(SQL_HANDLE_STMT, st);
        break;
      }
      Row row;
      // ODBC numbers columns from 1, and they are read in rising order, as many drivers demand for
      // SQLGetData.
      for (SQLUSMALLINT c = 1; c <= static_cast<SQLUSMALLINT>(cols); ++c) {
        std::string value;
        bool isNull = false;
        // Long values arrive in pieces; each piece but the last fills the
        // buffer up to its terminating zero.
        for (;;) {
          char buf[4096];
          SQLLEN ind = 0;
          rc = SQLGetData(st, c, SQL_C_CHAR, buf, sizeof buf, &ind);
          if (rc == SQL_NO_DATA) break;
          if (!succeeded(rc)) {
            err = diagnostic(SQL_HANDLE_STMT, st);
            break;
          }
          if (ind == SQL_NULL_DATA) {
            isNull = true;
            break;
          }
          // ind is the length still to come, or SQL_NO_TOTAL when the driver cannot tell. A value
          // of 5000 bytes gives ind 5000, so 4095 bytes are taken; the next call gives ind 905 and
          // the last piece. A value of 4095 bytes fits beside its zero and takes one call.
          if (rc == SQL_SUCCESS_WITH_INFO && (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf))) {
            value.append(buf, sizeof buf - 1);
            continue;
          }
          value.append(buf, static_cast<std::size_t>(ind));
          break;
        }
        // NULL is stored as kNull. After a failed read err is set, so this row may be incomplete
        // and is the last; query() discards the rows in that case.
        row.push_back(isNull ? std::string(kNull) : value);
      }
      rows->push_back(std::move(row));
    }
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return err;
}

// An error marks the test as failed but does not end it, and gives no rows, not those read before
// the error.
Rows Repository::query(const std::string& sql) {
  Rows rows;
  std::string err = execute(sql, &rows);
  if (!err.empty()) {
    ADD_FAILURE() << "query failed: " << err << "\n  " << sql;
    rows.clear();
  }
  return rows;
}

// Marks the test as failed and also returns false, so that a caller can stop with ASSERT_TRUE
// where the following steps depend on the statement.
bool Repository::exec(const std::string& sql) {
  std::string err = execute(sql, nullptr);
  EXPECT_EQ(err, "") << "statement failed: " << sql;
  return err.empty();
}

// For statements that may fail: the error text comes back and the test is not marked as failed.
std::string Repository::tryExec(const std::string& sql) { return execute(sql, nullptr); }

// GTEST_SKIP, FAIL and ASSERT_TRUE return from this function alone. A caller with more setup to do
// must check IsSkipped() and HasFatalFailure() first, as GaleraTest::SetUp does.
void RepositoryAccess::openRepository(Backend b) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The label ends up in the schema name, where schemaNameFor() replaces the "/" that GoogleTest
  // puts into names of parameterized tests. Outside a running test there is no info, hence "e2e".
  std::string label = info != nullptr ? std::string(info->test_suite_name()) + "_" + info->name() : "e2e";
  // An unconfigured server skips the test, unless MR_REQUIRE_PG=1 turns that into a failure;
  // MariaDB and Galera are handled alike below. SQLite needs no server, so a missing driver there
  // fails at the final check.
  if (b == Backend::Postgres && !pgSettings()) {
    if (postgresRequired()) {
      FAIL() << "MR_REQUIRE_PG=1 but no PostgreSQL server is configured (MR_PG_PORT unset)";
    }
    GTEST_SKIP() << "no PostgreSQL server configured (run scripts/test.sh, or source the pg.env "
                    "that scripts/pg-start.sh writes)";
  }
  if (b == Backend::Mariadb && !mariadbSettings()) {
    if (mariadbRequired()) {
      FAIL() << "MR_REQUIRE_MARIADB=1 but no MariaDB server is configured (MR_MARIADB_PORT unset)";
    }
    GTEST_SKIP() << "no MariaDB server configured (run scripts/test.sh, or source the mariadb.env "
                    "that scripts/mariadb-start.sh writes)";
  }
  if (b == Backend::Galera && !galeraSettings()) {
    if (galeraRequired()) {
      FAIL() << "MR_REQUIRE_GALERA=1 but no Galera cluster is configured (MR_GALERA_PORTS unset)";
    }
    GTEST_SKIP() << "no Galera cluster configured (run scripts/test.sh where galera-4 is installed, or source "
                    "the galera.env that scripts/galera-start.sh writes)";
  }
  // The object is kept even when its setup failed, so that problem() can be read for the message.
  repo_ = std::make_unique<Repository>(b, label);
  ASSERT_TRUE(repo_->ok()) << backendName(b) << " repository: " << repo_->problem();
}

// Replaces values that differ between runs with fixed marks, so that output can be compared as
// text. The patterns are compiled once, on the first call.
std::string normalized(const std::string& out) {
  static const std::regex kUuid(kUuidPattern);
  static const std::regex kStamp(kTimestampPattern);
  static const std::regex kDate(kBuildDatePattern);
  std::string s = std::regex_replace(out, kUuid, "<UUID>");
  s = std::regex_replace(s, kStamp, "<TIMESTAMP>");
  return std::regex_replace(s, kDate, "<BUILD_DATE>");
}

std::vector<std::string> lines(const std::string& out) {
  std::vector<std::string> v;
  std::size_t start = 0;
  // A line break ends a line rather than starting another: "a\n" gives one line, "a\n\nb" gives
  // "a", "" and "b", and an empty text gives none. A last line without a break is kept.
  while (start < out.size()) {
    std::size_t nl = out.find('\n', start);
    if (nl == std::string::npos) {
      v.push_back(out.substr(start));
      break;
    }
    v.push_back(out.substr(start, nl - start));
    start = nl + 1;
  }
  return v;
}

bool hasLine(const std::string& out, const std::string& line) {
  // The whole line must be equal; a line that merely contains the text does not count.
  for (const auto& l : lines(out)) {
    if (l == line) return true;
  }
  return false;
}

bool matches(const std::string& text, const std::string& pattern) {
  // The pattern must cover the whole text, and "." does not match a line break in this syntax.
  // Tests that look for one line in the output therefore put [\s\S]* on both sides.
  return std::regex_match(text, std::regex(pattern));
}

}  // namespace e2e
