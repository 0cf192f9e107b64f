// End-to-end harness: a fresh repository per test (an SQLite file, a
// PostgreSQL schema or a MariaDB database), the built programs run against
// it through a private odbc.ini, and its rows read back through ODBC.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace e2e {

// Galera: a database on the three-node cluster of scripts/galera-start.sh.
enum class Backend { Sqlite, Postgres, Mariadb, Galera };

// "Sqlite", "Postgres" or "Mariadb": the suffix of the test names.
const char* backendName(Backend b);
// Lets GoogleTest print a Backend by name.
void PrintTo(Backend b, std::ostream* os);

// The SQLSTATE that a driver's diagnostic gives after SQL_NO_DATA: none on
// SQLite and PostgreSQL, whose drivers keep no record for it, "00000" from
// MariaDB's, which does.
inline const char* noDataState(Backend b) { return b == Backend::Mariadb ? "00000" : ""; }

// Stands for a NULL column in query results.
inline constexpr const char* kNull = "<NULL>";

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// A file to write into the working folder before a run: a name relative to
// that folder (subfolders are made) and its bytes.
struct FileSpec {
  std::string name;
  std::string content;
};

struct RunResult {
  // Exit status as the program returned it. Statuses are 8 bits wide, so the
  // programs' negative statuses (-1, -2, -10 ...) come back as 202..255 and
  // are mapped back: 255 -> -1, 254 -> -2, 246 -> -10. 201 and below stay.
  // A program killed by a signal gets -1000 - signal.
  int status = 0;
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error (sanitizer reports land here)
  int signal = 0;   // the signal that ended it, 0 when it exited
  bool timedOut = false;
  double seconds = 0;  // wall time from start to end
  long maxRssKb = 0;   // peak resident memory of the program, in kB
};

// Settings of the throwaway PostgreSQL server, from the environment that
// scripts/pg-start.sh writes (MR_PG_HOST, MR_PG_PORT, MR_PG_USER,
// MR_PG_PASSWORD, MR_PG_DATABASE; MR_PG_DIR and MR_PG_BIN when started by it).
struct PgSettings {
  std::string host;
  std::string port;
  std::string user;
  std::string password;
  std::string database;
  std::string dir;  // cluster folder, for tests that stop or restart it
  std::string bin;  // server binaries
};
std::optional<PgSettings> pgSettings();

// True when MR_REQUIRE_PG=1: a missing server is then a failure, not a skip.
bool postgresRequired();

// The psqlODBC data source options every data source of the project
// carries, one "key=value" per line: rollback of the whole transaction on an
// error (one round trip per statement, no savepoint around each) and no
// communication or debug log files.
inline constexpr const char* kPgDataSourceOptions = "Protocol=7.4-1\nCommLog=0\nDebug=0\n";

// The MariaDB ODBC data source options every data source of the project
// carries: an UPDATE reports the rows it matched, not only those it changed
// (the found-rows flag, 2), so that setting a value a row already holds
// still counts as reaching the row.
inline constexpr const char* kMariadbDataSourceOptions = "Option=2\n";

// Settings of the throwaway MariaDB server, from the environment that
// scripts/mariadb-start.sh writes (MR_MARIADB_HOST, MR_MARIADB_PORT,
// MR_MARIADB_USER, MR_MARIADB_PASSWORD; MR_MARIADB_SOCKET, MR_MARIADB_DIR).
struct MariadbSettings {
  std::string host;
  std::string port;
  std::string user;
  std::string password;
  std::string socket;
  std::string dir;
};
std::optional<MariadbSettings> mariadbSettings();

// True when MR_REQUIRE_MARIADB=1: a missing server is then a failure.
bool mariadbRequired();

// Settings of the throwaway Galera cluster, from the environment that
// scripts/galera-start.sh writes (MR_GALERA_HOST, MR_GALERA_PORTS: the SQL
// ports of nodes 1 to 3, blank-separated; MR_GALERA_USER,
// MR_GALERA_PASSWORD, MR_GALERA_DIR).
struct GaleraSettings {
  std::string host;
  std::vector<std::string> ports;  // node n at ports[n - 1]
  std::string user;
  std::string password;
  std::string dir;
};
std::optional<GaleraSettings> galeraSettings();
// True when MR_REQUIRE_GALERA=1: a missing cluster is then a failure.
bool galeraRequired();

// The ODBC driver library of a backend as the harness finds it ("" when
// missing).
std::string driverPath(Backend b);

// Absolute path of a built program in build/bin.
std::string programPath(const std::string& program);

// A program started by Repository::start, to be collected by wait().
struct Process {
  pid_t pid = -1;
  std::string outPath;
  std::string errPath;
  std::chrono::steady_clock::time_point started;
};

// One fresh repository: created in the constructor, dropped in the
// destructor (MR_E2E_KEEP=1 keeps the folder and the schema for a look).
// Holds the REPOSITORY row, message set DEMO (key 101, NEXT_ID 1000) and its
// "Parser" attribute (ATTR_ID 1). Check ok() before use.
class Repository {
 public:
  static constexpr const char* kMessageSet = "DEMO";
  static constexpr int kProjectKey = 101;

  // label names the schema and the folder (the test's name is a good one).
  Repository(Backend backend, const std::string& label);
  ~Repository();
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;

  bool ok() const { return ok_; }
  // Why the repository could not be made, when !ok().
  const std::string& problem() const { return problem_; }

  Backend backend() const { return backend_; }
  // Working folder of every run; files of a test go here.
  const std::string& dir() const { return workDir_; }
  const std::string& dsn() const { return dsn_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  // Schema that holds the tables: "main" on SQLite, the test's own schema
  // on PostgreSQL (there the DSN's search_path points at it as well), the
  // test's own database on MariaDB (the DSN's database too).
  const std::string& schema() const { return schema_; }
  std::string prefix() const { return schema_ + "."; }

  // The parameters file lines that reach this repository:
  // KEL_DB, DB_USER, DB_PW, SCHEMA and MESSAGESET=DEMO, each ending in "\n".
  std::string connectionSettings() const;
  // Writes connectionSettings() followed by body into dir()/name and returns
  // name. body carries the rest (ROOTELEMENT=..., [FILELIST], files ...).
  std::string writeParams(const std::string& name, const std::string& body) const;
  // The data source of node 1, 2 or 3 of a Galera repository (node 1's is
  // dsn()); each names the same database.
  std::string nodeDsn(int node) const;
  // writeParams with KEL_DB naming `dsn`.
  std::string writeParamsFor(const std::string& dsn, const std::string& name, const std::string& body) const;
  // Appends "key=value" lines to this repository's data source in odbc.ini
  // (driver options such as FKSupport=1 for the SQLite driver).
  void addDataSourceSettings(const std::string& lines) const;
  // Appends text to the private odbcinst.ini (empty at first), where data
  // sources may find drivers registered by name as on a user's machine.
  void addDriverRegistration(const std::string& text) const;
  // Writes one file into dir() and returns its absolute path.
  std::string writeFile(const std::string& name, const std::string& content) const;
  // Data source, user, password and schema: the tools' command line tail.
  std::vector<std::string> toolArgs() const { return {dsn_, user_, password_, schema_}; }

  // Runs build/bin/<program> (or an absolute path) in dir() with args,
  // stdin from /dev/null and this repository's odbc.ini, after writing
  // files. argv[0] is the name as given. A sanitizer report on standard
  // error, a signal or a timeout is a test failure.
  RunResult run(const std::string& program, const std::vector<std::string>& args,
                const std::vector<FileSpec>& files = {},
                std::chrono::seconds timeout = std::chrono::seconds(120)) const;
  // The same in two steps, for programs that must run at the same time.
  Process start(const std::string& program, const std::vector<std::string>& args,
                const std::vector<FileSpec>& files = {}) const;
  RunResult wait(Process& p, std::chrono::seconds timeout = std::chrono::seconds(120)) const;

  // Rows of a SELECT as text (trailing blanks kept, NULL as kNull).
  // A database error is a test failure and gives no rows.
  Rows query(const std::string& sql);
  // Runs one statement; a database error is a test failure. Returns success.
  bool exec(const std::string& sql);
  // Runs one statement where failure is expected or allowed: "" on success,
  // else "SQLSTATE: message".
  std::string tryExec(const std::string& sql);
  // query() through a connection of its own to node 1, 2 or 3 of a Galera
  // repository.
  Rows queryOn(int node, const std::string& sql);

 private:
  bool createSqlite(const std::string& root);
  bool createPostgres(const std::string& label);
  bool createMariadb(const std::string& label);
  // The connection string of the harness's own connections to a server of
  // the MariaDB kind; `node` counts from 1 (Galera).
  std::string mariadbConnString(int node) const;
  bool connect(const std::string& connString);
  bool runScript(const std::string& path);
  std::string execute(const std::string& sql, Rows* rows);
  std::vector<std::string> childEnvironment() const;

  Backend backend_;
  bool ok_ = false;
  bool keep_ = false;
  std::string problem_;
  std::string root_;
  std::string workDir_;
  std::string dsn_ = "mr_repo";
  std::string user_;
  std::string password_;
  std::string schema_;
  struct Odbc;
  std::unique_ptr<Odbc> odbc_;
  mutable int runs_ = 0;
};

// Gives a fixture a repository and forwards the common calls to it.
class RepositoryAccess {
 public:
  Repository& repo() { return *repo_; }
  RunResult run(const std::string& program, const std::vector<std::string>& args,
                const std::vector<FileSpec>& files = {},
                std::chrono::seconds timeout = std::chrono::seconds(120)) {
    return repo_->run(program, args, files, timeout);
  }
  Rows query(const std::string& sql) { return repo_->query(sql); }
  bool exec(const std::string& sql) { return repo_->exec(sql); }

 protected:
  // Makes the repository; skips the test when the backend is not available
  // (a failure instead when MR_REQUIRE_PG=1 or MR_REQUIRE_MARIADB=1).
  void openRepository(Backend b);
  void closeRepository() { repo_.reset(); }

 private:
  std::unique_ptr<Repository> repo_;
};

// Base of TEST_P suites that run on every database; instantiate the suite
// with MR_E2E_ALL_BACKENDS(Suite) (or its older name MR_E2E_BOTH_BACKENDS).
class E2eTest : public ::testing::TestWithParam<Backend>, public RepositoryAccess {
 protected:
  void SetUp() override { openRepository(GetParam()); }
  void TearDown() override { closeRepository(); }
  Backend backend() const { return GetParam(); }
};

// Base of TEST_F suites for one database only.
template <Backend B>
class E2eOnTest : public ::testing::Test, public RepositoryAccess {
 protected:
  void SetUp() override { openRepository(B); }
  void TearDown() override { closeRepository(); }
  static constexpr Backend backend() { return B; }
};
using SqliteTest = E2eOnTest<Backend::Sqlite>;
using PostgresTest = E2eOnTest<Backend::Postgres>;
using MariadbTest = E2eOnTest<Backend::Mariadb>;

struct BackendParamName {
  std::string operator()(const ::testing::TestParamInfo<Backend>& info) const {
    return backendName(info.param);
  }
};

#define MR_E2E_ALL_BACKENDS(Suite)                                                               \
  INSTANTIATE_TEST_SUITE_P(Backends, Suite,                                                      \
                           ::testing::Values(::e2e::Backend::Sqlite, ::e2e::Backend::Postgres,    \
                                             ::e2e::Backend::Mariadb),                            \
                           ::e2e::BackendParamName())
// Every engine, as the suites written when there were two call it.
#define MR_E2E_BOTH_BACKENDS(Suite) MR_E2E_ALL_BACKENDS(Suite)
// The two servers only, for E2eTest suites of server behaviour.
#define MR_E2E_SERVER_BACKENDS(Suite)                                                            \
  INSTANTIATE_TEST_SUITE_P(Servers, Suite,                                                       \
                           ::testing::Values(::e2e::Backend::Postgres, ::e2e::Backend::Mariadb), \
                           ::e2e::BackendParamName())

// Output helpers. The patterns match the varying parts of the programs'
// output: the run timestamp ("%Y-%m-%d-%H.%M.%S"), the build date of the
// banners ("%b %d %Y") and a UUID in lower-case text form.
inline constexpr const char* kTimestampPattern = R"(\d{4}-\d{2}-\d{2}-\d{2}\.\d{2}\.\d{2})";
inline constexpr const char* kBuildDatePattern = R"([A-Z][a-z]{2} [ 0-9]\d \d{4})";
inline constexpr const char* kUuidPattern =
    R"([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})";

// out with every run timestamp, build date and UUID replaced by
// "<TIMESTAMP>", "<BUILD_DATE>" and "<UUID>", so whole outputs compare.
std::string normalized(const std::string& out);
// The lines of out without their "\n".
std::vector<std::string> lines(const std::string& out);
// True when some line of out equals line exactly.
bool hasLine(const std::string& out, const std::string& line);
// True when the whole of text matches the ECMAScript regular expression.
bool matches(const std::string& text, const std::string& pattern);

}  // namespace e2e
