// The floor of an import's database work: reads back every row that one
// import wrote into a scratch repository, then writes exactly those rows into
// a fresh repository through the same ODBC driver, each statement text
// prepared once and executed in a loop, in one transaction, with the name
// lookups before each element and (optionally) each type insert, as the
// importers do: one statement per name, or the set's names read once
// (--lookups held). The rows of each statement text go one to a statement or
// many (--rows-per-statement), waiting as the importers' rows wait. Prints
// the wall and CPU seconds of the write side (connect to disconnect); the
// CPU time holds the whole work of an in-process driver.
//
// Usage: bench_floor SRC_DSN SRC_USER SRC_PW DST_DSN DST_USER DST_PW MESSAGESET
//                    [--schema S] [--type-lookups yes|no] [--members at-end|after-element]
//                    [--rows-per-statement N] [--lookups per-name|held]
//                    [--lines-from IMPORT_OUTPUT --lines-to FILE]
#include <sql.h>
#include <sqlext.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "odbc/name_columns.h"
#include "odbc/row_conventions.h"

namespace {

// Any failure ends the program: a floor that skipped rows would lie.
[[noreturn]] void die(SQLSMALLINT type, SQLHANDLE h, const char* what) {
  SQLCHAR state[16] = {};
  SQLCHAR text[512] = {};
  SQLINTEGER native = 0;
  SQLSMALLINT len = 0;
  // SQLGetDiagRec needs a live handle, so a null one skips it and the zeroed buffers print as
  // empty strings. Only the first diagnostic record is shown.
  if (h != SQL_NULL_HANDLE) SQLGetDiagRec(type, h, 1, state, &native, text, sizeof text, &len);
  std::fprintf(stderr, "bench_floor: %s failed: %s %s\n", what, reinterpret_cast<char*>(state),
               reinterpret_cast<char*>(text));
  // std::exit does not unwind the stack, so no destructor of a local Connection or Prepared runs
  // and no commit is sent on this path.
  std::exit(2);
}

// SQL_NO_DATA counts as a failure here, so a caller that can expect it, such as readRows at the
// end of its rows, must test for it first. The handle passed is the one that holds the
// diagnostics: for a failed allocation, that is the parent.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const char* what) {
  if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) die(type, h, what);
}

// ODBC takes text as non-const SQLCHAR*, which is why callers hand over a string they own. The
// pointer holds only while that string lives unchanged.
SQLCHAR* sqlText(std::string& s) { return reinterpret_cast<SQLCHAR*>(s.data()); }

// There is no destructor: open and close are explicit calls, and statements made on dbc have to be
// freed before close.
struct Connection {
  SQLHENV env = SQL_NULL_HANDLE;
  SQLHDBC dbc = SQL_NULL_HANDLE;

  void open(const std::string& dsn, const std::string& user, const std::string& pw) {
    check(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env), SQL_HANDLE_ENV, env, "SQLAllocHandle env");
    // ODBC requires the version to be set on the environment before a connection handle is
    // allocated from it.
    check(SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), SQL_IS_INTEGER),
          SQL_HANDLE_ENV, env, "SQLSetEnvAttr");
    check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "SQLAllocHandle dbc");
    // Set before SQLConnect, so the session starts in manual commit and everything up to close
    // belongs to one transaction.
    check(SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF),
                            SQL_IS_INTEGER),
          SQL_HANDLE_DBC, dbc, "autocommit off");
    // Copies, because sqlText needs strings it may point into without const.
    std::string d = dsn, u = user, p = pw;
    check(SQLConnect(dbc, sqlText(d), SQL_NTS, sqlText(u), SQL_NTS, sqlText(p), SQL_NTS), SQL_HANDLE_DBC, dbc,
          "SQLConnect");
  }
  void close(bool commit) {
    // The transaction must end first: SQLDisconnect refuses a connection with one still open. Only
    // this result is checked, as it decides whether the rows were kept.
    check(SQLEndTran(SQL_HANDLE_DBC, dbc, commit ? SQL_COMMIT : SQL_ROLLBACK), SQL_HANDLE_DBC, dbc, "SQLEndTran");
    SQLDisconnect(dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_ENV, env);
  }
};

// Statements the write side ran, for the summary line.
long statementsRun = 0;

// One marker's value, in buffers bound once that stay where they are.
struct Slot {
  SQLINTEGER i = 0;
  SQLSMALLINT s = 0;
  char text[512] = {};
  SQLLEN ind = SQL_NTS;
};

void putText(Slot& p, const std::string& v) {
  const std::size_t len = std::min(v.size(), sizeof p.text - 1);
  std::memcpy(p.text, v.data(), len);
  p.text[len] = '\0';
}

// Binds marker `n` of `stmt` to `p` as a value of `kind` ('i', 's' or 't').
void bindSlot(SQLHSTMT stmt, std::size_t n, char kind, Slot& p) {
  const auto number = static_cast<SQLUSMALLINT>(n);
  SQLRETURN rc = SQL_ERROR;
  if (kind == 'i') {
    rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &p.i, sizeof(SQLINTEGER),
                          nullptr);
  } else if (kind == 's') {
    rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 0, 0, &p.s, sizeof(SQLSMALLINT),
                          nullptr);
  } else {
    p.ind = SQL_NTS;
    rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, 254, 0, p.text, sizeof p.text, &p.ind);
  }
  check(rc, SQL_HANDLE_STMT, stmt, "SQLBindParameter");
}

// One statement prepared once; parameters bound once to buffers it owns.
class Prepared {
 public:
  // slots_ gets its final size here and must never grow, since the bind methods give the driver
  // addresses inside it. text_ stays for the error messages of later calls.
  Prepared(SQLHDBC dbc, std::string text, std::size_t params) : text_(std::move(text)), slots_(params) {
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_), SQL_HANDLE_DBC, dbc, "SQLAllocHandle stmt");
    check(SQLPrepare(stmt_, sqlText(text_), SQL_NTS), SQL_HANDLE_STMT, stmt_, text_.c_str());
  }
  // A copy would free the same statement handle twice, and its bindings would still point into the
  // slots of the first object.
  Prepared(const Prepared&) = delete;
  Prepared& operator=(const Prepared&) = delete;
  ~Prepared() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }

  void bindInt(int n) { bindSlot(stmt_, static_cast<std::size_t>(n), 'i', slot(n)); }
  void bindShort(int n) { bindSlot(stmt_, static_cast<std::size_t>(n), 's', slot(n)); }
  void bindText(int n) { bindSlot(stmt_, static_cast<std::size_t>(n), 't', slot(n)); }
  void setInt(int n, long v) { slot(n).i = static_cast<SQLINTEGER>(v); }
  void setShort(int n, long v) { slot(n).s = static_cast<SQLSMALLINT>(v); }
  void setText(int n, const std::string& v) { putText(slot(n), v); }
  // Executes; returns true when a row came back (fetched, then closed).
  bool run(bool fetch = false) {
    ++statementsRun;
    SQLRETURN rc = SQLExecute(stmt_);
    if (rc == SQL_NO_DATA && !fetch) rc = SQL_SUCCESS;  // an update that touched no row
    check(rc, SQL_HANDLE_STMT, stmt_, text_.c_str());
    bool row = false;
    if (fetch) {
      rc = SQLFetch(stmt_);
      if (rc != SQL_NO_DATA) {
        check(rc, SQL_HANDLE_STMT, stmt_, "SQLFetch");
        row = true;
        SQLINTEGER v = 0;
        SQLLEN ind = 0;
        check(SQLGetData(stmt_, 1, SQL_C_SLONG, &v, sizeof v, &ind), SQL_HANDLE_STMT, stmt_, "SQLGetData");
      }
    }
    check(SQLFreeStmt(stmt_, SQL_CLOSE), SQL_HANDLE_STMT, stmt_, "SQLFreeStmt");
    return row;
  }

 private:
  // Turns the 1-based parameter number into an index; at() throws if the number exceeds the count
  // given to the constructor.
  Slot& slot(int n) { return slots_.at(static_cast<std::size_t>(n - 1)); }

  std::string text_;
  SQLHSTMT stmt_ = SQL_NULL_HANDLE;
  std::vector<Slot> slots_;
};

class RowStatement;

// The statements with rows waiting, in the order of their first row. Every
// other statement sends them all first, and so does the end, as in the
// importers: whatever it reads or changes finds the rows written before it.
class Waiting {
 public:
  explicit Waiting(int rowsPerStatement) : rowsPerStatement_(rowsPerStatement) {}
  int rowsPerStatement() const { return rowsPerStatement_; }
  void add(RowStatement* s) { order_.push_back(s); }
  void sendAll();

 private:
  int rowsPerStatement_;
  std::vector<RowStatement*> order_;
};

// The rows of one one-row INSERT text, sent many to a statement: the text
// with its VALUES tuple repeated, a statement for each row count prepared
// once, its markers bound once to slots that do not move (row r's value n
// in slot r * markers + n - 1). With one row to a statement each row runs by
// itself on the one-row statement, exactly as before.
class RowStatement {
 public:
  RowStatement(SQLHDBC dbc, std::string text, std::size_t params, Waiting& waiting)
      : dbc_(dbc), waiting_(waiting), markers_(params),
        // At most 7000 markers a statement, as the importers send them.
        perStatement_(std::max<std::size_t>(
            1, std::min(static_cast<std::size_t>(waiting.rowsPerStatement()), 7000 / std::max<std::size_t>(1, params)))) {
    if (perStatement_ == 1) {
      single_ = std::make_unique<Prepared>(dbc, std::move(text), params);
      return;
    }
    tuple_ = text.substr(text.rfind(" VALUES (") + 8);
    text_ = std::move(text);
    kinds_.resize(params);
    slots_.resize(perStatement_ * params);
    bySize_.resize(perStatement_ + 1, SQL_NULL_HANDLE);
  }
  RowStatement(const RowStatement&) = delete;
  RowStatement& operator=(const RowStatement&) = delete;
  ~RowStatement() {
    for (SQLHSTMT h : bySize_) {
      if (h != SQL_NULL_HANDLE) SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
  }

  void bindInt(int n) { single_ ? single_->bindInt(n) : kind(n, 'i'); }
  void bindShort(int n) { single_ ? single_->bindShort(n) : kind(n, 's'); }
  void bindText(int n) { single_ ? single_->bindText(n) : kind(n, 't'); }
  void setInt(int n, long v) { single_ ? single_->setInt(n, v) : void(slot(n).i = static_cast<SQLINTEGER>(v)); }
  void setShort(int n, long v) { single_ ? single_->setShort(n, v) : void(slot(n).s = static_cast<SQLSMALLINT>(v)); }
  void setText(int n, const std::string& v) { single_ ? single_->setText(n, v) : putText(slot(n), v); }
  // Value n of every row, for a value that never changes.
  void setFixed(int n, const std::string& v) {
    if (single_) return single_->setText(n, v);
    for (std::size_t r = 0; r < perStatement_; ++r) putText(slots_[r * markers_ + static_cast<std::size_t>(n - 1)], v);
  }
  // The row set so far: executed, or waiting until its statement is full.
  void run() {
    if (single_) {
      single_->run();
      return;
    }
    if (!listed_) waiting_.add(this), listed_ = true;
    if (++rows_ == perStatement_) send();
  }
  void send() {
    if (rows_ == 0) return;
    const SQLHSTMT stmt = statementOf(rows_);
    ++statementsRun;
    check(SQLExecute(stmt), SQL_HANDLE_STMT, stmt, text_.c_str());
    check(SQLFreeStmt(stmt, SQL_CLOSE), SQL_HANDLE_STMT, stmt, "SQLFreeStmt");
    rows_ = 0;
  }

 private:
  void kind(int n, char k) { kinds_.at(static_cast<std::size_t>(n - 1)) = k; }
  Slot& slot(int n) { return slots_[rows_ * markers_ + static_cast<std::size_t>(n - 1)]; }

  SQLHSTMT statementOf(std::size_t rows) {
    SQLHSTMT& stmt = bySize_[rows];
    if (stmt != SQL_NULL_HANDLE) return stmt;
    std::string text = text_;
    text.reserve(text.size() + (rows - 1) * (tuple_.size() + 2));
    for (std::size_t r = 1; r < rows; ++r) text.append(", ").append(tuple_);
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &stmt), SQL_HANDLE_DBC, dbc_, "SQLAllocHandle stmt");
    check(SQLPrepare(stmt, sqlText(text), SQL_NTS), SQL_HANDLE_STMT, stmt, text_.c_str());
    for (std::size_t i = 0; i < rows * markers_; ++i) bindSlot(stmt, i + 1, kinds_[i % markers_], slots_[i]);
    return stmt;
  }

  SQLHDBC dbc_;
  Waiting& waiting_;
  std::size_t markers_;
  std::size_t perStatement_;
  std::unique_ptr<Prepared> single_;
  std::string text_, tuple_;  // the one-row text and its "(...)" after VALUES
  std::vector<char> kinds_;
  std::vector<Slot> slots_;
  std::vector<SQLHSTMT> bySize_;  // by row count; null until first needed
  std::size_t rows_ = 0;
  bool listed_ = false;
};

void Waiting::sendAll() {
  for (RowStatement* s : order_) s->send();
}

// A table's names in the set, read once at the first lookup and then kept
// up with every row written: what the importers hold instead of asking.
struct HeldNames {
  bool read = false;
  std::unordered_map<std::string, long> ids;

  // Reads `sql` (ID_VALUE, two numbers, NAME) as the importers do.
  void readOnce(SQLHDBC dbc, std::string sql) {
    read = true;
    SQLHSTMT st = SQL_NULL_HANDLE;
    check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
    ++statementsRun;
    check(SQLExecDirect(st, sqlText(sql), SQL_NTS), SQL_HANDLE_STMT, st, sql.c_str());
    SQLINTEGER values[3] = {};
    SQLLEN valueInd[3] = {};
    char name[256] = {};
    SQLLEN nameInd = 0;
    for (SQLUSMALLINT c = 0; c < 3; ++c) {
      check(SQLBindCol(st, c + 1, SQL_C_SLONG, &values[c], sizeof values[c], &valueInd[c]), SQL_HANDLE_STMT, st,
            "SQLBindCol");
    }
    check(SQLBindCol(st, 4, SQL_C_CHAR, name, sizeof name, &nameInd), SQL_HANDLE_STMT, st, "SQLBindCol");
    for (;;) {
      const SQLRETURN rc = SQLFetch(st);
      if (rc == SQL_NO_DATA) break;
      check(rc, SQL_HANDLE_STMT, st, "SQLFetch");
      if (nameInd == SQL_NULL_DATA) continue;
      std::string n(name);
      while (!n.empty() && n.back() == ' ') n.pop_back();
      ids.emplace(std::move(n), values[0]);
    }
    SQLFreeHandle(SQL_HANDLE_STMT, st);
  }
  void note(const std::string& name, long id) {
    if (read) ids.emplace(name, id);
  }
  bool has(const std::string& name) const { return ids.find(name) != ids.end(); }
};

// A row read back as text columns, in the order of the SELECT.
using Row = std::vector<std::string>;

std::vector<Row> readRows(SQLHDBC dbc, std::string sql, std::size_t columns) {
  SQLHSTMT st = SQL_NULL_HANDLE;
  check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &st), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
  ++statementsRun;
  check(SQLExecDirect(st, sqlText(sql), SQL_NTS), SQL_HANDLE_STMT, st, sql.c_str());
  std::vector<Row> rows;
  for (;;) {
    const SQLRETURN rc = SQLFetch(st);
    if (rc == SQL_NO_DATA) break;
    check(rc, SQL_HANDLE_STMT, st, "SQLFetch");
    Row r(columns);
    for (std::size_t c = 0; c < columns; ++c) {
      char buf[512] = {};
      SQLLEN ind = 0;
      check(SQLGetData(st, static_cast<SQLUSMALLINT>(c + 1), SQL_C_CHAR, buf, sizeof buf, &ind), SQL_HANDLE_STMT,
            st, "SQLGetData");
      r[c] = ind == SQL_NULL_DATA ? std::string() : std::string(buf);
      // Fixed-width columns come back blank-padded; the importers pass names without.
      while (!r[c].empty() && r[c].back() == ' ') r[c].pop_back();
    }
    rows.push_back(std::move(r));
  }
  SQLFreeHandle(SQL_HANDLE_STMT, st);
  return rows;
}

// User plus system time of the whole process since it started, so only the difference of two calls
// is useful. With 2.25 s user and 0.50 s system: (2 + 0) + (250000 + 500000) / 1e6 = 2.75.
double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// An empty string gives 0, so a NULL key column reads as 0. The tests on MAX_LENGTH_ID in
// writeRows depend on this to recognise an element without a length.
long num(const std::string& s) { return std::strtol(s.c_str(), nullptr, 10); }

// The format must hold exactly one %s and then one %ld, in that order; the result is limited to
// 1023 characters.
std::string fmt(const char* f, const std::string& a, long b) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, f, a.c_str(), b);
  return buf;
}

// Filled by readSource and constant from then on. writeRows keeps pointers to rows in these
// vectors, so they must not change while it runs.
struct Source {
  long projectKey = 0;
  std::string timestamp;
  std::vector<Row> types, lengths, elements, members, memberAttrs, attributes, messages;
  // The kinds of M_ATTRIBUTE rows (class and four numbers) in order of first
  // use, and the kind of each row of `attributes`.
  std::vector<Row> attrKinds;
  // Runs parallel to `attributes` and holds indexes into attrKinds. Rows of kinds A, B, A give
  // attrKinds {A, B} and attrKindOf {0, 1, 0}.
  std::vector<std::size_t> attrKindOf;
  // The total that ConsoleReplay spreads its lines over; writeRows calls afterRow once per row it
  // inserts, which has to match this count for an even spread.
  std::size_t rowCount() const {
    return types.size() + lengths.size() + elements.size() + members.size() + memberAttrs.size() +
           attributes.size() + messages.size();
  }
};

// The import's console lines, printed again as the rows are written: the same
// number of lines, each flushed, spread evenly over the rows, so that the
// floor pays for the output the importers must print.
class ConsoleReplay {
 public:
  // No FILE: no lines.
  ConsoleReplay(const char* from, const char* to, std::size_t rows) : rows_(rows == 0 ? 1 : rows) {
    // With either name missing, lines_ stays empty and out_ null. printUpTo then has nothing to
    // loop over, so it never touches out_.
    if (from == nullptr || to == nullptr) return;
    std::FILE* in = std::fopen(from, "rb");
    if (in == nullptr) {
      std::fprintf(stderr, "bench_floor: cannot read %s\n", from);
      std::exit(2);
    }
    std::string line;
    // c is an int so that EOF differs from every byte value. Lines keep their newline, and a last
    // line without one is added after the loop, so the output repeats the input byte for byte.
    for (int c; (c = std::fgetc(in)) != EOF;) {
      line += static_cast<char>(c);
      if (c == '\n') lines_.push_back(std::move(line)), line.clear();
    }
    if (!line.empty()) lines_.push_back(std::move(line));
    std::fclose(in);
    out_ = std::fopen(to, "wb");
    if (out_ == nullptr) {
      std::fprintf(stderr, "bench_floor: cannot write %s\n", to);
      std::exit(2);
    }
  }
  ConsoleReplay(const ConsoleReplay&) = delete;
  ConsoleReplay& operator=(const ConsoleReplay&) = delete;
  ~ConsoleReplay() {
    if (out_ != nullptr) std::fclose(out_);
  }
  void afterRow() {
    ++done_;
    // Multiplies before dividing, so the integer division loses only the fraction. With 10 lines
    // and 4 rows the targets are 2, 5, 7 and 10. The min keeps the target within lines_ if more
    // rows are reported than were announced.
    printUpTo(lines_.size() * std::min(done_, rows_) / rows_);
  }
  // Prints what is left when fewer rows were reported than rows_ says, so the line count is
  // complete either way.
  void finish() { printUpTo(lines_.size()); }
  std::size_t lineCount() const { return lines_.size(); }

 private:
  void printUpTo(std::size_t n) {
    // printed_ only moves forward: a target at or below it prints nothing, and no line is printed
    // twice.
    for (; printed_ < n; ++printed_) {
      std::fputs(lines_[printed_].c_str(), out_);
      std::fflush(out_);
    }
  }
  std::vector<std::string> lines_;
  std::FILE* out_ = nullptr;
  // At least 1, because afterRow divides by it.
  std::size_t rows_;
  std::size_t done_ = 0;
  std::size_t printed_ = 0;
};

Source readSource(SQLHDBC dbc, const std::string& prefix, const std::string& set) {
  Source s;
  std::string q = "SELECT PROJECT_KEY FROM " + prefix + "PROJECT WHERE RTRIM(NAME) = '" + set + "'";
  auto key = readRows(dbc, q, 1);
  if (key.empty()) {
    std::fprintf(stderr, "bench_floor: message set %s not found\n", set.c_str());
    std::exit(2);
  }
  s.projectKey = num(key[0][0]);
  const std::string where = " WHERE PROJECT = " + std::to_string(s.projectKey);
  s.types = readRows(dbc, "SELECT ID_VALUE, NAME, CREATE_DATE FROM " + prefix + "M_TYPE" + where + " ORDER BY ID_VALUE", 3);
  s.lengths = readRows(dbc, "SELECT ID_VALUE, NAME FROM " + prefix + "M_LENGTH" + where + " ORDER BY ID_VALUE", 2);
  s.elements = readRows(
      dbc, "SELECT ID_VALUE, NAME, TYPE_ID, MAX_LENGTH_ID FROM " + prefix + "M_ELEMENT" + where + " ORDER BY ID_VALUE", 4);
  s.members = readRows(dbc,
                       "SELECT TYPE_ID, CHILD_ID, SEQUENCE_NUM, MANDATORY_IND, REPEAT_ITEM_IND, CONTEXT_TAG_HINT FROM " +
                           prefix + "TYPE_MEMBER" + where + " ORDER BY TYPE_ID, SEQUENCE_NUM",
                       6);
  s.memberAttrs = readRows(dbc, "SELECT ATTR_ID, PARENT_ID, CHILD_ID FROM " + prefix + "M_MEMBER_ATTRIBUTE" + where +
                                    " ORDER BY ATTR_ID",
                           3);
  // The set's own rows from before the import (the Parser row) are not the import's.
  s.attributes = readRows(dbc,
                          "SELECT ATTR_ID, COMPONENT_ID, COMPONENT_CLASS, ATTR_NAME, ATTR_GROUP, MIN_LENGTH, MAX_LENGTH, "
                          "PLUGIN_KEY, PLUGIN_ATTR_KEY, ATTR_VALUE FROM " +
                              prefix + "M_ATTRIBUTE" + where + " AND COMPONENT_CLASS IN (" + std::to_string(rows::kMessageClass) + ", " +
                                  std::to_string(rows::kElementClass) + ") ORDER BY ATTR_ID",
                          10);
  s.messages =
      readRows(dbc, "SELECT ID_VALUE, NAME, TYPE_ID, CREATE_DATE FROM " + prefix + "M_MESSAGE" + where + " ORDER BY ID_VALUE", 4);
  if (!s.messages.empty()) s.timestamp = s.messages.back()[3];
  std::map<Row, std::size_t> kinds;
  for (const Row& a : s.attributes) {
    Row kind{a[2], a[5], a[6], a[7], a[8]};
    auto [it, fresh] = kinds.try_emplace(kind, s.attrKinds.size());
    if (fresh) s.attrKinds.push_back(std::move(kind));
    s.attrKindOf.push_back(it->second);
  }
  return s;
}

// The repository written and how.
struct Target {
  const char* dsn;
  const char* user;
  const char* password;
  std::string prefix;
  std::string set;
  bool typeLookups;
  bool membersAfterElement;
  int rowsPerStatement;
  bool heldLookups;
};

struct Counts {
  long rows = 0;
  long lookups = 0;
  long found = 0;  // lookups that found their name
};

void writeRows(SQLHDBC dbc, const Source& s, const Target& t, const odbc::NameColumns& names,
               const std::string& nextIdText, ConsoleReplay& console, Counts& counts);

// Everything the clock measures, from connect to disconnect; a function of
// its own so that an instruction count can be limited to it
// (bench/instructions.sh). False when the target's message set differs.
[[gnu::noinline]] bool timedWork(const Target& t, const Source& s, ConsoleReplay& console, Counts& counts) {
  statementsRun = 0;
  Connection dst;
  dst.open(t.dsn, t.user, t.password);

  // The context reads and the duplicate check an import starts with.
  auto key = readRows(dst.dbc, "SELECT PROJECT_KEY, NEXT_ID FROM " + t.prefix + "PROJECT WHERE RTRIM(NAME) = '" + t.set + "'", 2);
  // The inserts carry the source's project key, so the set must have the same key in the target: a
  // set with key 3 in the source and 5 in the target is refused before anything is written.
  if (key.empty() || num(key[0][0]) != s.projectKey) {
    std::fprintf(stderr, "bench_floor: message set %s differs in the target\n", t.set.c_str());
    return false;
  }
  // Both maxima are read for their cost only. The inserted rows keep the ATTR_ID values of the
  // source.
  readRows(dst.dbc, "SELECT MAX(ATTR_ID) FROM " + t.prefix + "M_ATTRIBUTE AS S WHERE S.PROJECT = " + std::to_string(s.projectKey), 1);
  readRows(dst.dbc, "SELECT MAX(ATTR_ID) FROM " + t.prefix + "M_MEMBER_ATTRIBUTE AS S WHERE S.PROJECT = " +
                        std::to_string(s.projectKey), 1);

  // The importers' name rule, so that the floor looks rows up as they do.
  const odbc::NameColumns names = odbc::findNameColumns(dst.dbc, t.prefix);
  writeRows(dst.dbc, s, t, names, key[0][1], console, counts);
  dst.close(true);
  console.finish();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) {
    std::fprintf(stderr,
                 "usage: bench_floor SRC_DSN SRC_USER SRC_PW DST_DSN DST_USER DST_PW MESSAGESET "
                 "[--schema S] [--type-lookups yes|no] [--members at-end|after-element] "
                 "[--rows-per-statement N] [--lookups per-name|held] "
                 "[--lines-from IMPORT_OUTPUT --lines-to FILE]\n");
    return 2;
  }
  std::string prefix;
  bool typeLookups = true;
  bool membersAfterElement = false;
  int rowsPerStatement = 1;
  bool heldLookups = false;
  const char* linesFrom = nullptr;
  const char* linesTo = nullptr;
  for (int i = 8; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--schema") == 0) {
      prefix = argv[i + 1];
      if (!prefix.empty() && prefix.back() != '.') prefix += '.';
    } else if (std::strcmp(argv[i], "--type-lookups") == 0) {
      typeLookups = std::strcmp(argv[i + 1], "no") != 0;
    } else if (std::strcmp(argv[i], "--members") == 0) {
      membersAfterElement = std::strcmp(argv[i + 1], "after-element") == 0;
    } else if (std::strcmp(argv[i], "--rows-per-statement") == 0) {
      // The importers' range (MR_ROWS_PER_STATEMENT).
      char* end = nullptr;
      const long n = std::strtol(argv[i + 1], &end, 10);
      if (*end != '\0' || n < 1 || n > 1000) {
        std::fprintf(stderr, "bench_floor: --rows-per-statement takes 1 to 1000, not %s\n", argv[i + 1]);
        return 2;
      }
      rowsPerStatement = static_cast<int>(n);
    } else if (std::strcmp(argv[i], "--lookups") == 0) {
      if (std::strcmp(argv[i + 1], "held") != 0 && std::strcmp(argv[i + 1], "per-name") != 0) {
        std::fprintf(stderr, "bench_floor: --lookups takes per-name or held, not %s\n", argv[i + 1]);
        return 2;
      }
      heldLookups = std::strcmp(argv[i + 1], "held") == 0;
    } else if (std::strcmp(argv[i], "--lines-from") == 0) {
      linesFrom = argv[i + 1];
    } else if (std::strcmp(argv[i], "--lines-to") == 0) {
      linesTo = argv[i + 1];
    }
  }
  const std::string set = argv[7];

  Connection src;
  src.open(argv[1], argv[2], argv[3]);
  const Source s = readSource(src.dbc, prefix, set);
  src.close(false);

  ConsoleReplay console(linesFrom, linesTo, s.rowCount());
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = cpuSeconds();
  Counts counts;
  const Target target{argv[4], argv[5],          argv[6],          prefix,     set,
                      typeLookups, membersAfterElement, rowsPerStatement, heldLookups};
  if (!timedWork(target, s, console, counts)) return 2;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("floor_seconds=%.3f cpu_seconds=%.3f rows=%ld lookups=%ld lines=%zu found=%ld statements=%ld\n",
              seconds, cpuSeconds() - cpuStart, counts.rows, counts.lookups, console.lineCount(), counts.found,
              statementsRun);
  return 0;
}

namespace {

// Every statement lives in this frame, so all are freed before the disconnect.
void writeRows(SQLHDBC dbc, const Source& s, const Target& t, const odbc::NameColumns& names,
               const std::string& nextIdText, ConsoleReplay& console, Counts& counts) {
  const std::string& prefix = t.prefix;
  long& rows = counts.rows;
  const long pk = s.projectKey;
  const std::string& ts = s.timestamp;
  char tail[256];
  std::snprintf(tail, sizeof tail, "'%s', '%s', %ld, %ld", ts.c_str(), ts.c_str(), pk, pk);
  const std::string pks = std::to_string(pk);

  Waiting waiting(t.rowsPerStatement);
  // Held lookups prepare no lookup statement, as the importers prepare none.
  std::unique_ptr<Prepared> findElement, findType;
  HeldNames heldElements, heldTypes;
  if (!t.heldLookups) {
    findElement = std::make_unique<Prepared>(dbc,
                                             "SELECT ID_VALUE, TYPE_ID, MAX_LENGTH_ID FROM " + prefix +
                                                 "M_ELEMENT WHERE PROJECT = " + pks + " AND " + names.element + " = ?",
                                             1);
    findElement->bindText(1);
    if (t.typeLookups) {
      findType = std::make_unique<Prepared>(
          dbc, "SELECT ID_VALUE FROM " + prefix + "M_TYPE WHERE PROJECT = " + pks + " AND " + names.type + " = ?", 1);
      findType->bindText(1);
    }
  }
  Prepared findMessage(dbc,
                       "SELECT ID_VALUE FROM " + prefix + "M_MESSAGE WHERE PROJECT = " + pks + " AND " + names.message + " = ?",
                       1);
  findMessage.bindText(1);

  RowStatement insType(dbc,
                   "INSERT INTO " + prefix +
                       "M_TYPE (PROJECT, ID_VALUE, IDENTIFIER, TYPE_CATEGORY, TYPE_FLAGS, LOGICAL_DATA_TYPE, NAME, "
                       "CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND) VALUES (" +
                       pks + ", ?, ?, 3, 0, 0, ?, " + tail + ", 0, 0)",
                   3, waiting);
  insType.bindInt(1), insType.bindText(2), insType.bindText(3);
  RowStatement insLength(dbc,
                     "INSERT INTO " + prefix +
                         "M_LENGTH (PROJECT, ID_VALUE, IDENTIFIER, MAX_LENGTH, NAME, CREATE_DATE, LAST_MOD_DATE, "
                         "DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND) VALUES (" +
                         pks + ", ?, ?, 254, ?, " + tail + ", 0, 0)",
                     3, waiting);
  insLength.bindInt(1), insLength.bindText(2), insLength.bindText(3);
  RowStatement insElement(dbc,
                      "INSERT INTO " + prefix +
                          "M_ELEMENT (PROJECT, ID_VALUE, IDENTIFIER, TYPE_ID, MAX_LENGTH_ID, CTXT_TAG_HINT_DFLT, NAME, "
                          "CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND) VALUES (" +
                          pks + ", ?, ?, ?, ?, '-', ?, " + tail + ", 0, 0)",
                      5, waiting);
  insElement.bindInt(1), insElement.bindText(2), insElement.bindInt(3), insElement.bindInt(4), insElement.bindText(5);
  RowStatement insMember(dbc,
                     "INSERT INTO " + prefix +
                         "TYPE_MEMBER (PROJECT, TYPE_ID, CHILD_ID, CHILD_CLASS, SEQUENCE_NUM, MANDATORY_IND, "
                         "REPEAT_ITEM_IND, CONTEXT_TAG_HINT,  CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, "
                         "LAST_MOD_PROJECT, STATUS, DESCOPED_IND) VALUES (" +
                         pks + ", ?, ?, " + std::to_string(rows::kElementClass) + ", ?, ?, ?, ?, " + tail + ", 0, 0)",
                     6, waiting);
  insMember.bindInt(1), insMember.bindInt(2), insMember.bindShort(3), insMember.bindShort(4), insMember.bindShort(5),
      insMember.bindText(6);
  RowStatement insMemberAttr(dbc,
                         "INSERT INTO " + prefix +
                             "M_MEMBER_ATTRIBUTE (PROJECT, ATTR_ID, PARENT_ID, PARENT_CLASS, CHILD_ID, CHILD_CLASS, "
                             "ATTR_NAME, ATTR_TYPE, ATTR_GROUP, ATTR_FLAGS, MIN_LENGTH, MAX_LENGTH, PLUGIN_KEY, "
                             "PLUGIN_ATTR_KEY, ATTR_VALUE, ATTR_LVALUE, CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, "
                             "LAST_MOD_PROJECT, STATUS) VALUES (" +
                             pks + ", ?, ?, " + std::to_string(rows::kTypeClass) + ", ?, " + std::to_string(rows::kElementClass) +
                                 ", ?, ?, ?, 1073741824, 0, 8, 4, 7, ?, ?, " + tail + ", 0)",
                         8, waiting);
  for (int n = 1; n <= 3; ++n) insMemberAttr.bindInt(n);
  for (int n = 4; n <= 8; ++n) insMemberAttr.bindText(n);
  insMemberAttr.setFixed(4, "Padding Character"), insMemberAttr.setFixed(5, "string"),
      insMemberAttr.setFixed(6, "Custom Wire Format"), insMemberAttr.setFixed(7, "SPACE"), insMemberAttr.setFixed(8, "-");
  // Each kind of M_ATTRIBUTE row (its class and four numbers, which the
  // importers format into the text) has one statement, prepared the first
  // time a row of that kind comes; the owner is bound like the other values.
  const std::string attrHead = "INSERT INTO " + prefix +
                               "M_ATTRIBUTE (PROJECT, ATTR_ID, COMPONENT_ID, COMPONENT_CLASS, ATTR_NAME, ATTR_TYPE, "
                               "ATTR_GROUP, ATTR_FLAGS, MIN_LENGTH, MAX_LENGTH, PLUGIN_KEY, PLUGIN_ATTR_KEY, "
                               "ATTR_VALUE, ATTR_LVALUE, CREATE_DATE, LAST_MOD_DATE, DEFINED_PROJECT, "
                               "LAST_MOD_PROJECT, STATUS) VALUES (" +
                               pks + ", ?, ?, ";
  const std::string attrTail = std::string(", '-', ") + tail + ", 0)";
  std::vector<std::unique_ptr<RowStatement>> attrStatements(s.attrKinds.size());
  Prepared insMessage(dbc,
                      "INSERT INTO " + prefix +
                          "M_MESSAGE (PROJECT, ID_VALUE, IDENTIFIER, TYPE_ID, MODE, NAME, CREATE_DATE, LAST_MOD_DATE, "
                          "DEFINED_PROJECT, LAST_MOD_PROJECT, STATUS, DESCOPED_IND) VALUES (" +
                          pks + ", ?, ?, ?, 0, ?, " + tail + ", 0, 0)",
                      4);
  insMessage.bindInt(1), insMessage.bindText(2), insMessage.bindInt(3), insMessage.bindText(4);

  auto lookupElement = [&](const std::string& name) {
    ++counts.lookups;
    if (t.heldLookups) {
      if (!heldElements.read) {
        waiting.sendAll();
        heldElements.readOnce(dbc, "SELECT ID_VALUE, TYPE_ID, MAX_LENGTH_ID, NAME FROM " + prefix +
                                       "M_ELEMENT WHERE PROJECT = " + pks);
      }
      counts.found += heldElements.has(name);
      return;
    }
    waiting.sendAll();
    findElement->setText(1, name);
    counts.found += findElement->run(true);
  };
  auto lookupType = [&](const std::string& name) {
    ++counts.lookups;
    if (t.heldLookups) {
      if (!heldTypes.read) {
        waiting.sendAll();
        heldTypes.readOnce(dbc, "SELECT ID_VALUE, 0, 0, NAME FROM " + prefix + "M_TYPE WHERE PROJECT = " + pks);
      }
      counts.found += heldTypes.has(name);
      return;
    }
    waiting.sendAll();
    findType->setText(1, name);
    counts.found += findType->run(true);
  };
  struct AttrRef {
    const Row* row;
    std::size_t kind;  // index in s.attrKinds
  };
  std::multimap<long, AttrRef> attrsOf;  // COMPONENT_ID -> its attribute rows, in ATTR_ID order
  for (std::size_t i = 0; i < s.attributes.size(); ++i) {
    attrsOf.emplace(num(s.attributes[i][1]), AttrRef{&s.attributes[i], s.attrKindOf[i]});
  }
  auto writeAttributes = [&](long owner) {
    auto range = attrsOf.equal_range(owner);
    for (auto it = range.first; it != range.second; ++it) {
      const Row& a = *it->second.row;
      std::unique_ptr<RowStatement>& insAttr = attrStatements[it->second.kind];
      if (!insAttr) {
        const Row& k = s.attrKinds[it->second.kind];
        insAttr = std::make_unique<RowStatement>(
            dbc, attrHead + k[0] + ", ?, ?, ?, 0, " + k[1] + ", " + k[2] + ", " + k[3] + ", " + k[4] + ", ?" + attrTail,
            6, waiting);
        insAttr->bindInt(1), insAttr->bindInt(2), insAttr->bindText(3), insAttr->bindText(4), insAttr->bindText(5);
        insAttr->bindText(6);
        insAttr->setFixed(4, "string");
      }
      insAttr->setInt(1, num(a[0])), insAttr->setInt(2, owner), insAttr->setText(3, a[3]), insAttr->setText(5, a[4]);
      insAttr->setText(6, a[9]);
      insAttr->run();
      ++rows, console.afterRow();
    }
  };

  // Type members in the order the importers write them (types in identifier
  // order, members by sequence), each followed by its member attribute
  // when it has one (member attributes are numbered in that same order).
  std::size_t nextMember = 0, nextMemberAttr = 0;
  std::unordered_map<long, std::pair<std::size_t, std::size_t>> membersOf;  // type -> [first, end) in s.members
  for (std::size_t i = 0; i < s.members.size(); ++i) {
    auto [it, fresh] = membersOf.try_emplace(num(s.members[i][0]), i, i + 1);
    if (!fresh) it->second.second = i + 1;
  }
  // Writes the members of `type` (dtdload: right after its element), or
  // with -1 every member not written yet (xsdload: after all elements).
  auto writeMembers = [&](long type) {
    std::size_t from = nextMember, to = s.members.size();
    if (type != -1) {
      auto range = membersOf.find(type);
      if (range == membersOf.end() || range->second.first != nextMember) return;
      from = range->second.first, to = range->second.second;
    }
    for (std::size_t i = from; i < to; ++i) {
      const Row& m = s.members[i];
      insMember.setInt(1, num(m[0])), insMember.setInt(2, num(m[1])), insMember.setShort(3, num(m[2]));
      insMember.setShort(4, num(m[3])), insMember.setShort(5, num(m[4])), insMember.setText(6, m[5]);
      insMember.run();
      ++rows, console.afterRow();
      if (nextMemberAttr < s.memberAttrs.size() && s.memberAttrs[nextMemberAttr][1] == m[0] &&
          s.memberAttrs[nextMemberAttr][2] == m[1]) {
        const Row& a = s.memberAttrs[nextMemberAttr++];
        insMemberAttr.setInt(1, num(a[0])), insMemberAttr.setInt(2, num(a[1])), insMemberAttr.setInt(3, num(a[2]));
        insMemberAttr.run();
        ++rows, console.afterRow();
      }
    }
    nextMember = to;
  };

  // Rows of the identifier counter in the order the import wrote them: a
  // length directly before its element, whose lookup comes first.
  std::unordered_map<long, const Row*> elementOfLength;
  for (const Row& e : s.elements)
    if (num(e[3]) != 0) elementOfLength.emplace(num(e[3]), &e);
  struct Item {
    long id;
    char kind;  // 'T'ype, 'L'ength, 'E'lement
    const Row* row;
  };
  std::vector<Item> items;
  for (const Row& r : s.types) items.push_back({num(r[0]), 'T', &r});
  for (const Row& r : s.lengths) items.push_back({num(r[0]), 'L', &r});
  for (const Row& r : s.elements) items.push_back({num(r[0]), 'E', &r});
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.id < b.id; });

  for (const Item& it : items) {
    const Row& r = *it.row;
    if (it.kind == 'T') {
      // xsdload looks every type up first; dtdload never does.
      if (t.typeLookups) lookupType(r[1]);
      insType.setInt(1, it.id), insType.setText(2, r[1]), insType.setText(3, r[1]);
      insType.run();
      heldTypes.note(r[1], it.id);
    } else if (it.kind == 'L') {
      auto e = elementOfLength.find(it.id);
      if (e != elementOfLength.end()) lookupElement((*e->second)[1]);
      insLength.setInt(1, it.id), insLength.setText(2, r[1]), insLength.setText(3, r[1]);
      insLength.run();
    } else {
      if (num(r[3]) == 0) lookupElement(r[1]);
      insElement.setInt(1, it.id), insElement.setText(2, r[1]), insElement.setInt(3, num(r[2]));
      insElement.setInt(4, num(r[3])), insElement.setText(5, r[1]);
      insElement.run();
      heldElements.note(r[1], it.id);
      writeAttributes(it.id);
      if (t.membersAfterElement && num(r[3]) == 0) writeMembers(num(r[2]));
    }
    ++rows, console.afterRow();
  }
  if (!t.membersAfterElement) writeMembers(-1);
  long nextId = nextIdText.empty() ? 0 : num(nextIdText);
  for (const Row& m : s.messages) {
    waiting.sendAll();
    findMessage.setText(1, m[1]);
    counts.found += findMessage.run(true);
    ++counts.lookups;
    insMessage.setInt(1, num(m[0])), insMessage.setText(2, m[1]), insMessage.setInt(3, num(m[2]));
    insMessage.setText(4, m[1]);
    insMessage.run();
    writeAttributes(num(m[0]));
    ++rows, console.afterRow();
    writeMembers(-1);
    nextId = std::max(nextId, num(m[0]) + 1);
  }
  waiting.sendAll();
  Prepared updNext(dbc, fmt("UPDATE %sPROJECT SET NEXT_ID=%ld WHERE PROJECT_KEY=", prefix, nextId) + pks, 0);
  updNext.run();
  Prepared updParser(dbc,
                     "UPDATE " + prefix + "M_ATTRIBUTE SET ATTR_VALUE='XML' WHERE PROJECT=" + pks +
                         " AND RTRIM(ATTR_NAME)='Parser' AND RTRIM(ATTR_GROUP)='Run Time'",
                     0);
  updParser.run();
}

}  // namespace
