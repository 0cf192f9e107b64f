// Rows sent many to a statement: on a server every statement costs a round
// trip, and SQLite's driver compiles a statement at every execute. The
// messages about waiting rows are held until the rows are in; a statement
// that fails sends the attempt back to be run row by row, which reports the
// failing row exactly as a run of single rows does.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "odbc/dbms.h"
#include "repository.h"
#include "statement.h"

namespace repo {

namespace {

constexpr int kRowsPerStatementInProcess = 100;
constexpr int kRowsPerStatementOnAServer = 1000;
constexpr int kMostRowsPerStatement = 1000;
// Messages held at most, in bytes, before the table whose rows have waited
// longest is sent with fewer rows than a statement takes: a table that gets
// a row now and then would otherwise hold back every message after it.
constexpr std::uint64_t kMostHeldBytes = 1 << 20;
// Markers of one statement at most: PostgreSQL's client library refuses a
// description of more than about 7,500 parameters.
constexpr int kMostMarkers = 7000;

// The table's waiting rows, made at the first row of `text`.
WaitingRows& waitingRowsOf(RepositoryContext& ctx, const std::string& text) {
  StatementCache& s = ctx.statements;
  auto [it, added] = s.waiting.try_emplace(text);
  if (!added) return *it->second;
  it->second = std::make_unique<WaitingRows>();
  WaitingRows& w = *it->second;
  w.rowText = text;
  const std::size_t values = text.rfind(" VALUES (");
  w.tuple = values == std::string::npos ? std::string() : text.substr(values + 8);
  w.markers = static_cast<int>(std::count(w.tuple.begin(), w.tuple.end(), '?'));
  w.most = std::max(1, std::min(ctx.connection.rowsPerStatement, kMostMarkers / std::max(1, w.markers)));
  s.waitingOrder.push_back(&w);
  return w;
}

// Everything about the waiting rows goes; so do the messages held for them.
void failWaiting(RepositoryContext& ctx) {
  ctx.attempt.waitingRowsFailed = true;
  ctx.rs.setError();
  ctx.rs.con.takeBack();
  for (WaitingRows* w : ctx.statements.waitingOrder) w->rows = 0;
  ctx.statements.waitingRows = 0;
}

// Binds every marker of a statement of `rows` rows to the values of `w`,
// the last first: a driver that grows its table of bindings to the marker
// bound then grows it once, not once a marker.
SQLRETURN bindRows(SQLHSTMT stmt, WaitingRows& w, int rows) {
  SQLRETURN rc = SQL_SUCCESS;
  for (int i = rows * w.markers - 1; i >= 0 && rc == SQL_SUCCESS; --i) {
    PreparedStatement::Param& p = w.values[static_cast<std::size_t>(i)];
    const auto number = static_cast<SQLUSMALLINT>(i + 1);
    rc = SQL_ERROR;
    switch (p.kind) {
      case 'i':
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SLONG, SQL_INTEGER, 0, 0, &p.intValue,
                              sizeof p.intValue, nullptr);
        break;
      case 's':
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_SSHORT, SQL_SMALLINT, 0, 0,
                              &p.shortValue, sizeof p.shortValue, nullptr);
        break;
      case 't':
        p.indicator = SQL_NTS;
        rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_CHAR, kMaxParamChars, 0, p.text,
                              sizeof p.text, &p.indicator);
        break;
      default: break;
    }
  }
  return rc;
}

std::string textOf(const WaitingRows& w, int rows) {
  std::string text = w.rowText;
  text.reserve(text.size() + static_cast<std::size_t>(rows - 1) * (w.tuple.size() + 2));
  for (int r = 1; r < rows; ++r) text.append(", ").append(w.tuple);
  return text;
}

// Sends `rows` rows of `w`: a full statement is prepared once and bound
// once, as it comes again and again; a shorter one (the rest of a table)
// is executed directly on a handle of its own, so that no prepared
// statement is left for the server to keep. The handle that failed is left
// in `failed` for its diagnostics.
SQLRETURN execute(RepositoryContext& ctx, WaitingRows& w, int rows, std::unique_ptr<OdbcHandle>& failed) {
  const bool full = rows == w.most;
  std::unique_ptr<OdbcHandle> own;
  std::unique_ptr<OdbcHandle>& handle = full ? w.bySize[rows] : own;
  std::string text;
  SQLRETURN rc = SQL_SUCCESS;
  if (!handle) {
    handle = std::make_unique<OdbcHandle>(SQL_HANDLE_STMT);
    if (SQLAllocHandle(SQL_HANDLE_STMT, ctx.connection.dbc.get(), handle->out()) != SQL_SUCCESS) {
      handle.reset();
      return SQL_ERROR;
    }
    text = textOf(w, rows);
    if (full) rc = SQLPrepare(handle->get(), detail::sqlText(text), SQL_NTS);
    if (rc == SQL_SUCCESS) rc = bindRows(handle->get(), w, rows);
  }
  if (rc == SQL_SUCCESS) {
    rc = full ? SQLExecute(handle->get()) : SQLExecDirect(handle->get(), detail::sqlText(text), SQL_NTS);
  }
  if (rc == SQL_SUCCESS) {
    SQLFreeStmt(handle->get(), SQL_CLOSE);
  } else {
    failed = std::move(handle);
  }
  return rc;
}

// The messages before the oldest row still waiting are about rows that are
// in: they are written.
void releaseSent(RepositoryContext& ctx) {
  console::Console& con = ctx.rs.con;
  if (ctx.statements.waitingRows == 0) {
    con.release();
    return;
  }
  std::uint64_t oldest = con.holdMark();
  for (const WaitingRows* w : ctx.statements.waitingOrder) {
    if (w->rows > 0) oldest = std::min(oldest, w->heldFrom);
  }
  con.releaseTo(oldest);
}

// A failure that is not the rows' own is reported at once, under the rows'
// routine, as a single row's would be: a lost connection (SQLSTATE class
// 08) cannot replay anything, and a transaction conflict is for the retry
// to answer. So is every failure after a database error was reported.
bool reportedAsItComes(RepositoryContext& ctx, SQLHSTMT stmt) {
  if (ctx.attempt.databaseErrorReported) return true;
  if (stmt == SQL_NULL_HSTMT) return false;
  char state[8] = {};
  SQLSMALLINT length = 0;
  if (ctx.connection.api.getDiagField(SQL_HANDLE_STMT, stmt, 1, SQL_DIAG_SQLSTATE, state, sizeof state, &length) !=
      SQL_SUCCESS) {
    return false;
  }
  const std::string_view s(state);
  return s.substr(0, 2) == "08" || s == "40001" || s == "40P01";
}

// Sends the waiting rows of `w` as one statement.
bool sendRows(RepositoryContext& ctx, WaitingRows& w) {
  const int rows = w.rows;
  if (rows == 0) return true;
  if (ctx.attempt.waitingRowsFailed) return false;
  std::unique_ptr<OdbcHandle> failed;
  const SQLRETURN rc = execute(ctx, w, rows, failed);
  w.rows = 0;
  ctx.statements.waitingRows -= rows;
  if (rc == SQL_SUCCESS) {
    releaseSent(ctx);
    return true;
  }
  const SQLHSTMT stmt = failed ? failed->get() : SQL_NULL_HSTMT;
  if (!reportedAsItComes(ctx, stmt)) {
    failWaiting(ctx);
    return false;
  }
  ctx.rs.con.release();
  reportDbError(ctx, rc, SQL_HANDLE_STMT, stmt, w.execOperation, w.routine);
  return false;
}

}  // namespace

namespace detail {

SQLRETURN prepareRow(RepositoryContext& ctx, const std::string& text, const char* operation, const char* routine) {
  if (ctx.connection.rowsPerStatement <= 1 || ctx.rs.parms.reportOnly) return prepare(ctx, text, operation, routine);
  ctx.statements.current = nullptr;
  WaitingRows& w = waitingRowsOf(ctx, text);
  // Room for the row, grown as rows come: a table of a few rows keeps a few
  // rows' room. It stops moving at its full size, before the statement of
  // that size is bound to it.
  const auto needed = static_cast<std::size_t>((w.rows + 1) * w.markers);
  if (w.values.size() < needed) {
    const int room = std::min(w.most, std::max(16, 2 * (w.rows + 1)));
    w.values.resize(static_cast<std::size_t>(room * w.markers));
  }
  ctx.statements.row = &w;
  w.routine = routine;
  return SQL_SUCCESS;
}

void addWaitingRow(RepositoryContext& ctx, WaitingRows& rows, const char* execOperation) {
  if (ctx.attempt.waitingRowsFailed) return;
  rows.execOperation = execOperation;
  StatementCache& s = ctx.statements;
  // From the first waiting row on, the messages wait with the rows.
  if (s.waitingRows == 0) ctx.rs.con.hold();
  if (rows.rows == 0) rows.heldFrom = ctx.rs.con.holdMark();
  ++rows.rows;
  ++s.waitingRows;
  if (rows.rows == rows.most) sendRows(ctx, rows);
  for (;;) {
    WaitingRows* oldest = nullptr;
    for (WaitingRows* w : s.waitingOrder) {
      if (w->rows > 0 && (oldest == nullptr || w->heldFrom < oldest->heldFrom)) oldest = w;
    }
    if (oldest == nullptr || ctx.rs.con.holdMark() - oldest->heldFrom <= kMostHeldBytes) return;
    if (!sendRows(ctx, *oldest)) return;
  }
}

bool sendWaiting(RepositoryContext& ctx) {
  if (ctx.statements.waitingRows == 0) return !ctx.attempt.waitingRowsFailed;
  for (WaitingRows* w : ctx.statements.waitingOrder) {
    if (!sendRows(ctx, *w)) return false;
  }
  return true;
}

}  // namespace detail

void sendWaitingRows(RepositoryContext& ctx) {
  if (ctx.connection.connected) detail::sendWaiting(ctx);
  if (!ctx.attempt.waitingRowsFailed) ctx.rs.con.release();
}

bool replayRowByRow(RepositoryContext& ctx) {
  if (!ctx.attempt.waitingRowsFailed) return false;
  console::Console& con = ctx.rs.con;
  SQLRETURN rc = SQL_ERROR;
  if (ctx.connection.connected) {
    ctx.statements.free();
    rc = SQLEndTran(SQL_HANDLE_DBC, ctx.connection.dbc.get(), SQL_ROLLBACK);
  }
  if (rc != SQL_SUCCESS) {
    // The attempt cannot be run again: what ended it is shown.
    con.repeatSection(false);
    if (ctx.connection.connected) reportConnError(ctx, rc, "SQLEndTran(RollBack)", ctx.rs.rules.mainRoutine);
    return false;
  }
  con.repeatSection();
  ctx.connection.rowsPerStatement = 1;
  ctx.connection.replayUuid = ctx.attempt.messageUuid;
  ctx.startOver();
  return true;
}

int rowsPerStatementSetting(SQLHDBC dbc) {
  const char* text = std::getenv("MR_ROWS_PER_STATEMENT");
  if (text != nullptr && *text != '\0') {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end == '\0' && value >= 1 && value <= kMostRowsPerStatement) return static_cast<int>(value);
  }
  return odbc::isSqlite(dbc) ? kRowsPerStatementInProcess : kRowsPerStatementOnAServer;
}

}  // namespace repo
