// Statement text, parameter binding and the execute-and-close step shared by
// every routine that writes or reads through the run's statement handle.
#include "statement.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>

#include "odbc/row_count.h"

namespace repo::detail {

std::string format(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    out.resize(static_cast<std::size_t>(n));
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
  }
  va_end(args);
  return out;
}

namespace {

// The buffer of marker `number` of the statement in progress, or null when
// the caller's own buffer is bound instead (the run's handle, or a marker
// beyond the buffers).
PreparedStatement::Param* slotFor(RepositoryContext& ctx, SQLUSMALLINT number) {
  if (WaitingRows* w = ctx.statements.row; w != nullptr) {
    if (number == 0 || number > w->markers) return nullptr;
    return &w->values[static_cast<std::size_t>(w->rows * w->markers + number - 1)];
  }
  if (ctx.statements.current == nullptr || number == 0 || number > ctx.statements.current->params.size()) return nullptr;
  return &ctx.statements.current->params[number - 1];
}

// True when `slot` needs no SQLBindParameter now: it was bound with this
// kind before, or it is a waiting row's, whose values are bound when its
// statement is sent.
bool boundAlready(const RepositoryContext& ctx, PreparedStatement::Param& slot, char kind) {
  if (slot.kind == kind) return true;
  if (ctx.statements.row == nullptr) return false;
  slot.kind = kind;
  return true;
}

}  // namespace

namespace {

// Binds `text` (followed by a zero byte) with `indicator` for the run's own
// handle; see bindText.
bool bindTextWith(RepositoryContext& ctx, SQLUSMALLINT number, std::string_view text, SQLLEN* indicator,
                  const char* operation, const char* routine) {
  if (text.size() > kMaxParamChars) {
    ctx.rs.con.print("***** Error - value longer than %d characters not sent to the database (%s) in routine %s\n",
                     static_cast<int>(kMaxParamChars), std::string(text).c_str(), routine);
    ctx.rs.setError();
    return false;
  }
  PreparedStatement::Param* slot = slotFor(ctx, number);
  if (slot != nullptr) {
    std::memcpy(slot->text, text.data(), text.size());
    slot->text[text.size()] = '\0';
    if (boundAlready(ctx, *slot, 't')) return true;
  }
  // An input parameter is only read by the driver.
  char* value = slot != nullptr ? slot->text : const_cast<char*>(text.data());
  if (slot != nullptr) indicator = &slot->indicator;
  const SQLLEN length = slot != nullptr ? static_cast<SQLLEN>(sizeof slot->text) : static_cast<SQLLEN>(text.size() + 1);
  const SQLRETURN rc = SQLBindParameter(ctx.statements.active(), number,
                                        SQL_PARAM_INPUT,  // input only
                                        SQL_C_CHAR,       // C type
                                        SQL_CHAR,         // SQL type
                                        kMaxParamChars,   // column size
                                        0,                // decimal digits
                                        value,            // value
                                        length,           // buffer length
                                        indicator);       // SQL_NTS
  reportStmtError(ctx, rc, operation, routine);
  if (slot != nullptr && rc == SQL_SUCCESS) slot->kind = 't';
  return true;
}

}  // namespace

bool bindText(RepositoryContext& ctx, SQLUSMALLINT number, TextParam& p, const char* operation,
              const char* routine) {
  return bindTextWith(ctx, number, p.value, &p.indicator, operation, routine);
}

bool bindText(RepositoryContext& ctx, SQLUSMALLINT number, std::string_view text, const char* operation,
              const char* routine) {
  // The run's own handle reads the indicator at execution: it must outlive
  // this call, and SQL_NTS is the same for every text.
  return bindTextWith(ctx, number, text, &ctx.statements.ntsIndicator, operation, routine);
}

void bindInt(RepositoryContext& ctx, SQLUSMALLINT number, SQLINTEGER& value, const char* operation,
             const char* routine) {
  PreparedStatement::Param* slot = slotFor(ctx, number);
  if (slot != nullptr) {
    slot->intValue = value;
    if (boundAlready(ctx, *slot, 'i')) return;
  }
  const SQLRETURN rc = SQLBindParameter(ctx.statements.active(), number,
                                        SQL_PARAM_INPUT,                               // input only
                                        SQL_C_SLONG,                                   // C type
                                        SQL_INTEGER,                                   // SQL type
                                        0,                                             // column size
                                        0,                                             // decimal digits
                                        slot != nullptr ? &slot->intValue : &value,    // value
                                        sizeof value,                                  // buffer length (4)
                                        nullptr);                                      // never NULL
  reportStmtError(ctx, rc, operation, routine);
  if (slot != nullptr && rc == SQL_SUCCESS) slot->kind = 'i';
}

void bindShort(RepositoryContext& ctx, SQLUSMALLINT number, SQLSMALLINT& value, const char* operation,
               const char* routine) {
  PreparedStatement::Param* slot = slotFor(ctx, number);
  if (slot != nullptr) {
    slot->shortValue = value;
    if (boundAlready(ctx, *slot, 's')) return;
  }
  const SQLRETURN rc = SQLBindParameter(ctx.statements.active(), number,
                                        SQL_PARAM_INPUT,                                // input only
                                        SQL_C_SSHORT,                                   // C type
                                        SQL_SMALLINT,                                   // SQL type
                                        0,                                              // column size
                                        0,                                              // decimal digits
                                        slot != nullptr ? &slot->shortValue : &value,   // value
                                        sizeof value,                                   // buffer length (2)
                                        nullptr);                                       // never NULL
  reportStmtError(ctx, rc, operation, routine);
  if (slot != nullptr && rc == SQL_SUCCESS) slot->kind = 's';
}

namespace {

// A statement on a handle of its own; null when the driver has no handle to
// spare, and the statement then runs on the run's own handle.
std::unique_ptr<PreparedStatement> newStatement(RepositoryContext& ctx) {
  auto statement = std::make_unique<PreparedStatement>();
  if (SQLAllocHandle(SQL_HANDLE_STMT, ctx.connection.dbc.get(), statement->handle.out()) != SQL_SUCCESS) return nullptr;
  return statement;
}

// Makes `statement` (null: the run's own handle) the statement in progress
// and prepares `text` on it, reporting the result under `operation`.
SQLRETURN prepareOn(RepositoryContext& ctx, PreparedStatement* statement, const std::string& text,
                    const char* operation, const char* routine) {
  ctx.statements.current = statement;
  std::string copy = text;  // SQLPrepare takes a non-const text
  const SQLRETURN rc = SQLPrepare(ctx.statements.active(), sqlText(copy), SQL_NTS);
  reportStmtError(ctx, rc, operation, routine);
  return rc;
}

}  // namespace

SQLRETURN prepare(RepositoryContext& ctx, const std::string& text, const char* operation, const char* routine) {
  // Whatever this statement reads or changes, the rows written before it
  // are in the database, as when each row was sent by itself.
  sendWaiting(ctx);
  // Every statement text of a run comes back with other values, so each is
  // prepared once and keeps its markers bound: preparing and binding again
  // for every row cost more than the row itself.
  if (auto it = ctx.statements.prepared.find(text); it != ctx.statements.prepared.end()) {
    ctx.statements.current = it->second.get();
    return SQL_SUCCESS;
  }
  std::unique_ptr<PreparedStatement> statement = newStatement(ctx);
  const SQLRETURN rc = prepareOn(ctx, statement.get(), text, operation, routine);
  if (!statement) return rc;
  if (rc == SQL_SUCCESS) {
    ctx.statements.prepared.emplace(text, std::move(statement));
  } else {
    ctx.statements.failedPrepare = std::move(statement);
  }
  return rc;
}

SQLRETURN executeAndClose(RepositoryContext& ctx, bool allBound, const char* execOperation,
                          const char* closeOperation, const char* routine, bool noRowIsNoData,
                          SQLRETURN* executeRc) {
  if (executeRc != nullptr) *executeRc = SQL_ERROR;
  if (WaitingRows* row = ctx.statements.row; row != nullptr) {
    ctx.statements.row = nullptr;
    if (!allBound) return SQL_ERROR;
    addWaitingRow(ctx, *row, execOperation);
    if (executeRc != nullptr) *executeRc = SQL_SUCCESS;
    return SQL_SUCCESS;
  }
  if (ctx.attempt.waitingRowsFailed) allBound = false;
  if (allBound && !ctx.rs.parms.reportOnly) {
    SQLRETURN rc = SQLExecute(ctx.statements.active());
    if (noRowIsNoData) rc = odbc::noRowAsNoData(ctx.statements.active(), rc);
    reportStmtError(ctx, rc, execOperation, routine);
    if (executeRc != nullptr) *executeRc = rc;
  }
  const SQLRETURN closeRc = closeStatement(ctx, closeOperation, routine);
  return allBound ? closeRc : SQL_ERROR;
}

void probeUpdatedRows(RepositoryContext& ctx, std::string probe, const char* execOperation,
                      const char* closeOperation, const char* routine) {
  if (!ctx.rs.parms.reportOnly) return;
  ctx.statements.current = nullptr;
  // The run's handle may still have a marker bound to a dead frame (the
  // duplicate message check closes without unbinding); MariaDB's direct
  // execution would send it along.
  SQLFreeStmt(ctx.statements.stmt.get(), SQL_RESET_PARAMS);
  SQLRETURN rc = SQLExecDirect(ctx.statements.stmt.get(), sqlText(probe), SQL_NTS);
  // No row fetched is the writing run's SQL_NO_DATA from its UPDATE.
  if (rc == SQL_SUCCESS) rc = SQLFetch(ctx.statements.stmt.get());
  reportStmtError(ctx, rc, execOperation, routine);
  closeStatement(ctx, closeOperation, routine);
}

SQLRETURN closeStatement(RepositoryContext& ctx, const char* operation, const char* routine) {
  const SQLRETURN rc = SQLFreeStmt(ctx.statements.active(), SQL_CLOSE);
  reportStmtError(ctx, rc, operation, routine);
  // The shared statement's parameters stay bound across a close to buffers
  // of the caller's frame, which dies; a driver that sends every bound
  // parameter with the next statement (MariaDB's direct execution) would
  // read them. Kept statements bind their own buffers and stay bound.
  if (ctx.statements.current == nullptr) SQLFreeStmt(ctx.statements.stmt.get(), SQL_RESET_PARAMS);
  ctx.statements.current = nullptr;
  return rc;
}

}  // namespace repo::detail
